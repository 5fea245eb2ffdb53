"""The words under the text editors' covers leave the file when it is
written (`remove_covered_text`, run by the test tool as the save runs it):
on pages of several producers made here, the covered words are gone from
poppler's text, every other word stays where it was, and a picture of the
page differs only inside the covers; on a page written object by object,
each way of showing text is taken apart, and what cannot be taken out (a
font without widths, a picture inside the content) is told and left."""
import json
import shutil
import subprocess
import zlib

import pytest

from conftest import BUILD
from text_pages import (PRODUCERS, changes_outside, ghostscript_page, latex_page, libreoffice_page, picture, placed,
                        two_column_page, word_boxes)


def invoke(name, args, data, out=None):
    command = [str(BUILD / "vellumo-invoke"), name, json.dumps(args), "--bytes", f"data={data}"]
    if out:
        command += ["--out", str(out)]
    done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    return done.stdout


def remove(pdf, rects, out):
    """Takes the text under `rects` (x, y, width, height from the top-left) out of page 1:
    the report the check gives first, then the written file."""
    covers = [{"pageIndex": 0, "rects": rects}]
    report = json.loads(invoke("remove_covered_text", {"covers": covers, "write": False}, pdf))
    invoke("remove_covered_text", {"covers": covers, "write": True}, pdf, out)
    subprocess.run(["qpdf", "--check", str(out)], check=True, capture_output=True)
    return report[0]


def cover_of(word, grow=1.0):
    _, x0, y0, x1, y1 = word
    return [x0 - grow, y0, x1 - x0 + 2 * grow, y1 - y0]


def line_box(words, word):
    """The box of the words on `word`'s line (the same column: none more than 30 points apart)."""
    line = sorted((w for w in words if abs(w[4] - word[4]) < 0.5 and abs(w[2] - word[2]) < 0.5), key=lambda w: w[1])
    at = line.index(word)
    first = last = at
    while first > 0 and line[first][1] - line[first - 1][3] < 30:
        first -= 1
    while last + 1 < len(line) and line[last + 1][1] - line[last][3] < 30:
        last += 1
    return (line[first][1] - 1, word[2], line[last][3] + 1, word[4])


def latex(engine):
    def make(folder):
        if not shutil.which(engine):
            pytest.skip(f"{engine} is not installed")
        return latex_page(folder, engine)
    return make


# Each page with the words to cover: (text, index among the words reading so; -1 the last).
PAGES = {
    "ghostscript": (ghostscript_page, [("northern", 0), ("gadgetry", 0), ("valley", -1)]),
    "libreoffice": (libreoffice_page, [("northern", 0), ("gadgetry", 0), ("Quarterly", 0)]),
    "pdftex": (latex("pdflatex"), [("Friday,", 0), ("signified", 0), ("efficient", 0)]),
    "luatex": (latex("lualatex"), [("Friday,", 0), ("signified", 0), ("efficient", 0)]),
    "libreoffice-columns": (two_column_page, [("Friday", 1), ("Friday", 4), ("beside", 0)]),
}
assert set(PRODUCERS) <= set(PAGES)


@pytest.mark.parametrize("producer", sorted(PAGES))
def test_covered_words_leave_the_page_and_nothing_else_moves(tmp_path, producer):
    make, targets = PAGES[producer]
    pdf = make(tmp_path)
    before = word_boxes(pdf)
    covered = []
    for text, n in targets:
        same = [w for w in before if w[0] == text]
        covered.append(same[n])
    out = tmp_path / "written.pdf"
    report = remove(pdf, [cover_of(w) for w in covered], out)
    assert report["removed"] == sum(len(w[0]) for w in covered) or producer.startswith(("pdftex", "luatex")), report
    assert (report["unknownFonts"], report["inlineImages"], report["formsWithText"]) == (0, 0, 0), report

    after = word_boxes(out)
    kept = [w for w in before if w not in covered]
    # The others are where they were (poppler's boxes to a hundredth of a
    # point; its reading order may change where a line is broken in two)...
    assert placed(after) == placed(kept), (producer, set(placed(after)) ^ set(placed(kept)))
    # ... and the page changed only on the covered words' lines (the glyphs
    # after a covered word may land a rounding away on another pixel).
    boxes = [line_box(before, w) for w in covered]
    assert changes_outside(picture(pdf, 144), picture(out, 144), boxes, dpi=144, grow=2) == []
    assert changes_outside(picture(pdf, 144), picture(out, 144), [], dpi=144), "nothing was taken out"


def handmade_page(path):
    """One page written object by object: text shown by Tj, by a kerned TJ,
    by ' and ", invisible text (an OCR layer's render mode 3), a vertical run
    of an Identity-V font, a standard font named without widths (measured by
    the standard ones), text in another font without widths, and an inline
    picture."""
    widths = "[" + " ".join(["556"] * 95) + "]"
    def stream(d, data):
        return f"<< {d} /Length {len(data)} >>\nstream\n{data}\nendstream"
    content = "\n".join([
        "BT /F1 12 Tf 72 700 Td (Keep one) Tj ( Gone) Tj ( keep two) Tj ET",
        "BT /F1 12 Tf 72 680 Td [(Alpha) -250 (Secret) 120 ( Omega)] TJ ET",
        "BT /F1 12 Tf 14 TL 72 660 Td (first) Tj (quoted Hidden word) ' ET",
        "BT /F1 12 Tf 14 TL 72 620 Td 3 0.5 (spaced Masked text) \" ET",
        "BT 3 Tr /F1 12 Tf 72 580 Td (invisible OCRword here) Tj ET",
        "BT /F2 12 Tf 72 560 Td (Unknown) Tj ET",
        "BT /F4 12 Tf 72 520 Td (plain Standard words) Tj ET",
        "BT /F3 12 Tf 400 500 Td <00410042004300440045> Tj ET",
        "q 20 0 0 20 300 540 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI Q",
    ])
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R /F4 9 0 R >> >> >>",
        stream("", content),
        f"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 126 /Widths {widths} "
        "/Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Frutiger-Roman >>",
        "<< /Type /Font /Subtype /Type0 /BaseFont /Courier /Encoding /Identity-V /DescendantFonts [8 0 R] >>",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Courier /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /DW 600 /DW2 [880 -1000] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    text = "%PDF-1.7\n" + "".join(f"{i + 1} 0 obj\n{o}\nendobj\n" for i, o in enumerate(objects))
    text += f"trailer\n<< /Root 1 0 R /Size {len(objects) + 1} >>\n%%EOF\n"
    raw = path.with_suffix(".raw.pdf")
    raw.write_text(text, encoding="latin-1")
    assert subprocess.run(["qpdf", str(raw), str(path)], capture_output=True).returncode in (0, 3)
    return path


def test_every_way_of_showing_text_is_taken_apart(tmp_path):
    pdf = handmade_page(tmp_path / "handmade.pdf")
    before = word_boxes(pdf)
    gone = ["Gone", "Secret", "Hidden", "Masked", "OCRword", "Standard"]
    words = {w[0]: w for w in before}
    rects = [cover_of(words[t], grow=0.5) for t in gone + ["Unknown"]]
    # The vertical run's C and D (the middles of its glyphs lie half a size
    # below where each begins, 12 points apart from 500 down), and the
    # inline picture's middle.
    rects += [[395, 316, 10, 24], [305, 237, 10, 10]]
    out = tmp_path / "written.pdf"
    report = remove(pdf, rects, out)
    assert report == {"pageIndex": 0, "removed": sum(map(len, gone)) + 2, "unknownFonts": 1, "inlineImages": 1,
                      "formsWithText": 0}
    after = word_boxes(out)
    assert not {w[0] for w in after} & set(gone)
    kept = [w for w in before if w[0] not in gone and w[0] != "ABCDE"]
    assert placed(w for w in after if w[0] not in ("A", "DE", "AB", "E")) == placed(kept)
    # The vertical run keeps A, B and E where they were; C and D are gone.
    vertical = subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite", "-dTextFormat=0",
                               "-sOutputFile=-", str(out)], capture_output=True, text=True, check=True).stdout
    assert 'c="C"' not in vertical and 'c="D"' not in vertical and 'c="E"' in vertical, vertical
    # What could not be taken out is left as it was.
    plain = tmp_path / "plain.pdf"
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", str(out), str(plain)], check=True)
    content = plain.read_bytes()
    assert b" ID \x80 EI" in content and b"(Unknown) Tj" in content


def oversized_content_page(path):
    """A page whose content inflates to 300 MB of spaces: too large to edit."""
    squeeze = zlib.compressobj(9)
    body = b"".join(squeeze.compress(b" " * (1 << 20)) for _ in range(300)) + squeeze.compress(b"0 0 m 1 1 l S")
    body += squeeze.flush()
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
               b"<< /Filter /FlateDecode /Length %d >>\nstream\n" % len(body) + body + b"\nendstream"]
    data = b"%PDF-1.7\n" + b"".join(b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n" for i, o in enumerate(objects))
    path.write_bytes(data + b"trailer\n<< /Root 1 0 R /Size 5 >>\n%%EOF\n")
    return path


# The saving command takes the words out as it writes (the document sent once):
# what it cannot take out leaves the file at the path as it was.
WRITES = {
    "words taken out": lambda words: [{"pageIndex": 0, "rects": [cover_of(words["northern"])]}],
    "a page the file lacks": lambda words: [{"pageIndex": 3, "rects": [[0, 0, 10, 10]]}],
    "content that does not read": lambda words: [{"pageIndex": 0, "rects": [[0, 0, 612, 792]]}],
}


@pytest.mark.parametrize("case", sorted(WRITES))
def test_the_file_is_written_without_the_words_or_not_at_all(tmp_path, case):
    if case == "content that does not read":
        pdf, before = oversized_content_page(tmp_path / "oversized.pdf"), []
    else:
        pdf = ghostscript_page(tmp_path)
        before = word_boxes(pdf)
    covers = WRITES[case]({w[0]: w for w in before})
    target = tmp_path / "saved.pdf"
    target.write_bytes(b"%PDF-1.4 the earlier save\n")
    done = subprocess.run([str(BUILD / "vellumo-invoke"), "write_pdf_file",
                           json.dumps({"path": str(target), "covers": covers}), "--bytes", f"data={pdf}"],
                          capture_output=True, text=True, timeout=120)
    if case != "words taken out":
        assert done.returncode != 0
        assert "Could not take the replaced words out: " in done.stdout + done.stderr, done.stdout + done.stderr
        assert target.read_bytes() == b"%PDF-1.4 the earlier save\n"
        assert [p.name for p in tmp_path.iterdir() if p.name.startswith("saved")] == ["saved.pdf"]
        return
    assert done.returncode == 0, done.stdout + done.stderr
    subprocess.run(["qpdf", "--check", str(target)], check=True, capture_output=True)
    after = word_boxes(target)
    assert "northern" not in {w[0] for w in after}
    assert placed(after) == placed(w for w in before if w[0] != "northern")
