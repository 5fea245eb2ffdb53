"""Pages of printed text from two producers, made at test time, and what the
tests read back from saved pages: the words poppler finds and where, the
program's text boxes and covers, and pictures of the page compared outside a
box.

Both pages hold a 16 pt sans-serif heading, a three-line serif paragraph at
12 pt that begins "The climate report", a monospace line at 11 pt ending
"gadgetry again." and a two-line serif paragraph at 12 pt that mentions the
gadgetry again, each paragraph as wide as its longest line."""
import json
import re
import subprocess

from person import annotations

HEADING = "Quarterly weather notes for the valley"
CLIMATE = ("The climate report for this quarter shows a steady rise in rainfall along the northern ridge, while "
           "the southern fields stayed dry enough for an early harvest of barley and rye across the whole valley.")
MONO = "gauge_total = count * 2; // gadgetry again."
VOLUNTEERS = ("Volunteers logged every gauge twice a day and the gadgetry held up well through the storms of "
              "late spring.")

FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
<style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
<style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'"/>
<style:font-face style:name="Liberation Mono" svg:font-family="'Liberation Mono'" style:font-pitch="fixed"/>
</office:font-face-decls>
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in"
 fo:margin-top="1in" fo:margin-bottom="1in" fo:margin-left="1in" fo:margin-right="1in"/></style:page-layout>
<style:style style:name="Body" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.25in"/>
 <style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt"/></style:style>
<style:style style:name="Big" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.25in"/>
 <style:text-properties style:font-name="Liberation Sans" fo:font-size="16pt"/></style:style>
<style:style style:name="Mono" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.25in"/>
 <style:text-properties style:font-name="Liberation Mono" fo:font-size="11pt"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text>
<text:p text:style-name="Big">{heading}</text:p>
<text:p text:style-name="Body">{climate}</text:p>
<text:p text:style-name="Mono">{mono}</text:p>
<text:p text:style-name="Body">{volunteers}</text:p>
</office:text></office:body></office:document>
"""


def libreoffice_page(folder):
    """The page as LibreOffice Writer sets it (Liberation fonts, embedded subsets)."""
    source = folder / "weather.fodt"
    source.write_text(FODT.format(heading=HEADING, climate=CLIMATE, mono=MONO, volunteers=VOLUNTEERS))
    subprocess.run(["libreoffice", f"-env:UserInstallation=file://{folder / 'lo-profile'}", "--headless",
                    "--convert-to", "pdf", "--outdir", str(folder), str(source)],
                   check=True, capture_output=True, timeout=180)
    return folder / "weather.pdf"


def ghostscript_page(folder):
    """The page from PostScript through Ghostscript's pdfwrite (Nimbus fonts,
    embedded subsets): the paragraphs broken where the LibreOffice page breaks
    them, the monospace line shown in pieces as a program listing is."""
    def show(words, x, y):
        return f"{x} {y} moveto ({words}) show "
    climate = ["The climate report for this quarter shows a steady rise in rainfall along the northern ridge, while",
               "the southern fields stayed dry enough for an early harvest of barley and rye across the whole",
               "valley."]
    volunteers = ["Volunteers logged every gauge twice a day and the gadgetry held up well through the storms of",
                  "late spring."]
    assert " ".join(climate) == CLIMATE and " ".join(volunteers) == VOLUNTEERS
    lines = [
        ("/Helvetica", 16, [(HEADING, 72, 705)]),
        ("/Times-Roman", 12, [(line, 72, 672 - 14 * i) for i, line in enumerate(climate)]),
        ("/Courier", 11, [("gauge_total = count * 2; //", 72, 615), ("gadgetry", 256.8, 615),
                          ("again.", 316.2, 615)]),
        ("/Times-Roman", 12, [(line, 72, 582 - 14 * i) for i, line in enumerate(volunteers)]),
    ]
    body = "".join(f"{font} findfont {size} scalefont setfont " + "".join(show(*p) for p in parts)
                   for font, size, parts in lines)
    ps = folder / "weather.ps"
    ps.write_text(f"%!PS\n<< /PageSize [612 792] >> setpagedevice {body} showpage\n")
    pdf = folder / "weather-gs.pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/prepress",
                    f"-sOutputFile={pdf}", str(ps)], check=True)
    return pdf


PRODUCERS = {"libreoffice": libreoffice_page, "ghostscript": ghostscript_page}

LATEX = r"""\documentclass{article}
\begin{document}
\section*{Field notes}
The office staff signified their final approval of the efficient plan on Friday, and the figures were filed
with the valley office before the evening post.
\end{document}
"""


def latex_page(folder, engine="pdflatex"):
    """The page as pdfTeX or LuaTeX sets it (Computer Modern Type 1 subsets,
    the fi and ffi ligatures, kerned TJ arrays)."""
    source = folder / "notes.tex"
    source.write_text(LATEX)
    subprocess.run([engine, "-interaction=batchmode", "-halt-on-error", f"-jobname=notes-{engine}", str(source)],
                   cwd=folder, check=True, capture_output=True, timeout=180)
    return folder / f"notes-{engine}.pdf"


TWO_COLUMNS = ("Left column words run down the page beside the right column, each line set apart, and the "
               "Friday meeting is noted here. ") * 6


def two_column_page(folder):
    """A LibreOffice Writer page in two columns of serif text."""
    source = folder / "columns.fodt"
    section = ('<style:style style:name="Sect1" style:family="section"><style:section-properties>'
               '<style:columns fo:column-count="2" fo:column-gap="0.5in"/></style:section-properties></style:style>')
    body = f'<text:section text:style-name="Sect1" text:name="S"><text:p text:style-name="Body">{TWO_COLUMNS}</text:p></text:section>'
    fodt = FODT.replace("</office:automatic-styles>", section + "</office:automatic-styles>")
    fodt = re.sub(r"<office:text>.*</office:text>", lambda _: f"<office:text>{body}</office:text>", fodt, flags=re.S)
    source.write_text(fodt)
    subprocess.run(["libreoffice", f"-env:UserInstallation=file://{folder / 'lo-profile'}", "--headless",
                    "--convert-to", "pdf", "--outdir", str(folder), str(source)],
                   check=True, capture_output=True, timeout=180)
    return folder / "columns.pdf"


VERTICAL = r"""\documentclass[uplatex]{utarticle}
\pagestyle{empty}
\begin{document}
風の又三郎はあの谷川の岸に立ちました。

どっどど どどうど どどうど どどう、青いくるみも吹きとばせ。
\end{document}
"""


def vertical_japanese_page(folder):
    """A page of vertical Japanese as upLaTeX and dvipdfmx set it: two columns
    down the page in an embedded Harano Aji Mincho subset, Identity-V."""
    source = folder / "tate.tex"
    source.write_text(VERTICAL)
    subprocess.run(["uplatex", "-interaction=batchmode", "-halt-on-error", str(source)], cwd=folder, check=True,
                   capture_output=True, timeout=180)
    subprocess.run(["dvipdfmx", "-q", "-f", "uptex-haranoaji.map", "tate.dvi"], cwd=folder, check=True,
                   capture_output=True, timeout=180)
    return folder / "tate.pdf"


def word_boxes(pdf, page=1):
    """Poppler's words of a page in reading order: (text, xMin, yMin, xMax, yMax), top-left origin."""
    html = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-bbox", str(pdf), "-"],
                          capture_output=True, text=True, check=True).stdout
    return [(m.group(5), *map(float, m.group(1, 2, 3, 4))) for m in re.finditer(
        r'<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]+)</word>', html)]


def annotation_words(pdf, page=1):
    """Poppler's words of what a page's annotations draw, the page's own
    content left out (poppler drops a word drawn twice in one place, so the
    words of a box set over the old ones are read apart from them)."""
    qdf = pdf.with_name(pdf.stem + "-annotations.pdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", str(pdf), str(qdf)], check=True)
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=pages", str(qdf)],
                                     capture_output=True, text=True, check=True).stdout)
    raw = qdf.read_bytes()
    for ref in data["pages"][page - 1]["contents"]:
        number = int(ref.split()[0])
        raw = re.sub(rb"(\n%d 0 obj\n.*?stream\n).*?(\nendstream)" % number, rb"\1\2", raw, count=1, flags=re.S)
    qdf.write_bytes(raw)
    fixed = qdf.with_name(qdf.stem + "-fixed.pdf")
    with open(qdf, "rb") as source, open(fixed, "wb") as out:
        subprocess.run(["fix-qdf"], stdin=source, stdout=out, check=True)
    return word_boxes(fixed, page)


def content_words(pdf, page=1):
    """Poppler's words of a page's own content, what its annotations draw left
    out (the page's /Annots key renamed in a copy, every offset kept)."""
    qdf = pdf.with_name(pdf.stem + "-content.pdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", str(pdf), str(qdf)], check=True)
    qdf.write_bytes(qdf.read_bytes().replace(b"/Annots", b"/Xnnots"))
    return word_boxes(qdf, page)


def placed(words):
    """Words with their boxes to a hundredth of a point, in order of text and place."""
    return sorted((w[0], *(round(v, 2) for v in w[1:])) for w in words)


def under(word, boxes):
    """Whether the middle of a word's box lies inside one of the boxes (x0, y0, x1, y1)."""
    _, x0, y0, x1, y1 = word
    x, y = (x0 + x1) / 2, (y0 + y1) / 2
    return any(b[0] <= x <= b[2] and b[1] <= y <= b[3] for b in boxes)


def same_line(a, b):
    """Whether two words' boxes share most of their height (fonts' ascents differ)."""
    overlap = min(a[4], b[4]) - max(a[2], b[2])
    return overlap >= 0.8 * min(a[4] - a[2], b[4] - b[2])


def own_boxes(pdf, page=1):
    """The program's text boxes (/FreeText) and covers (/Square) of a saved
    page, each as (subtype, x0, y0, x1, y1) in points from the top-left."""
    height = page_height(pdf, page)
    out = []
    for a in annotations(pdf, page):
        if a.get("/Subtype") in ("/FreeText", "/Square"):
            x0, y0, x1, y1 = a["/Rect"]
            out.append((a["/Subtype"], min(x0, x1), height - max(y0, y1), max(x0, x1), height - min(y0, y1)))
    return out


def page_height(pdf, page=1):
    info = subprocess.run(["pdfinfo", "-f", str(page), "-l", str(page), str(pdf)],
                          capture_output=True, text=True, check=True).stdout
    return float(re.search(r"Page\s+\d+ size:\s+[\d.]+ x ([\d.]+)", info).group(1))


def inside(word, box, slack=0.5):
    """Whether a word's box lies inside a box (x0, y0, x1, y1)."""
    _, x0, y0, x1, y1 = word
    return x0 >= box[0] - slack and y0 >= box[1] - slack and x1 <= box[2] + slack and y1 <= box[3] + slack


def picture(pdf, dpi=72, page=1):
    """The page drawn by poppler: (width, height, RGB bytes)."""
    out = subprocess.run(["pdftoppm", "-r", str(dpi), "-f", str(page), "-l", str(page), "-singlefile", str(pdf)],
                         capture_output=True, check=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", out)
    return int(header.group(1)), int(header.group(2)), out[header.end():]


def changes_outside(before, after, boxes, dpi=72, grow=1):
    """The pixels of two pictures of a page that differ outside every box
    (x0, y0, x1, y1 in points, grown by `grow` pixels): a list of (x, y)."""
    w, h, a = before
    w2, h2, b = after
    assert (w, h) == (w2, h2)
    s = dpi / 72
    areas = [(b0[0] * s - grow, b0[1] * s - grow, b0[2] * s + grow, b0[3] * s + grow) for b0 in boxes]
    changed = []
    for y in range(h):
        row = y * w * 3
        if a[row:row + w * 3] == b[row:row + w * 3]:
            continue
        for x in range(w):
            i = row + x * 3
            if a[i:i + 3] != b[i:i + 3] and not any(x0 <= x + 0.5 <= x1 and y0 <= y + 0.5 <= y1
                                                    for x0, y0, x1, y1 in areas):
                changed.append((x, y))
    return changed


def long_document(path, count):
    """`count` pages of thirty lines of words each, Ghostscript's; every 37th page also
    says "The quarterly ledger is here." near its foot (the search's long document)."""
    ps = path.with_suffix(".ps")
    ps.write_text(
        "/Helvetica findfont 11 scalefont setfont\n"
        f"1 1 {count} {{ /n exch def\n"
        "  0 1 29 { /k exch def 72 740 k 22 mul sub moveto (Line of ordinary words on a long page, number ) show"
        " n 10 string cvs show } for\n"
        "  n 37 mod 0 eq { 72 60 moveto (The quarterly ledger is here.) show } if\n"
        "  showpage } for\n")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def megatext_document(path, pages, draws):
    """`pages` pages, each drawing a form of fifty 14-point lines (invisible text, as
    a scan's recognised layer is) `draws` times, and three visible lines saying
    "zebra": some 4 KB of text a draw, from a file of a few KB. Written object by
    object (no producer repeats a form so); qpdf rebuilds its cross-reference table."""
    import zlib
    filler = "(quiet filler words quiet filler words quiet filler words quiet filler words ) '\n"
    forms = {"X": "BT 3 Tr /F 14 Tf 15 TL 10 770 Td\n" + filler * 50 + "ET",
             "Z": "BT /F 24 Tf 30 TL 72 500 Td (The zebra one) ' (A zebra two) ' (Zebra three) ' ET"}
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % (7 + p) for p in range(pages)), pages),
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]

    def stream(head, text):
        data = zlib.compress(text.encode(), 9)
        return b"<< %s /Length %d /Filter /FlateDecode >>\nstream\n%s\nendstream" % (head, len(data), data)
    for name in ("X", "Z"):
        objects.append(stream(b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F 3 0 R >> >>",
                              forms[name]))
    objects.append(stream(b"", "/X Do\n" * draws + "/Z Do\n"))
    objects += [b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X 4 0 R /Z 5 0 R >> >>"
                b" /Contents 6 0 R >>"] * pages
    raw = b"%PDF-1.7\n" + b"".join(b"%d 0 obj\n%s\nendobj\n" % (i + 1, o) for i, o in enumerate(objects))
    raw += b"trailer\n<< /Root 1 0 R /Size %d >>\n%%%%EOF\n" % (len(objects) + 1)
    source = path.with_suffix(".raw.pdf")
    source.write_bytes(raw)
    subprocess.run(["qpdf", str(source), str(path)], capture_output=True)
    return path
