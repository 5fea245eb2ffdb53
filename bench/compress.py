"""Figures for compress_pdf against the pipeline a user would run by hand
(Ghostscript's pdfwrite with the matching -dPDFSETTINGS, then qpdf
--object-streams=generate --recompress-flate --compression-level=9; for
"lossless", which skips Ghostscript, qpdf alone), on a generated corpus:

  - image-heavy: ~100 MB of distinct JPEG pictures made by ImageMagick, 300 ppi;
  - text-heavy: 500 pages of text typeset by LibreOffice;
  - forms: 300 pages, each with a filled text field, a check box, a comment
    with its pop-up and a link.

compress_pdf runs through build/vellumo-invoke with the document as a byte
array, as the page sends it. Prints, per document and preset, both sizes and
both wall times and their ratios (ours / peer). Judges nothing.

    /usr/bin/python3 bench/compress.py            (after the build)
    /usr/bin/python3 bench/compress.py --short    (a small corpus, one preset: checks it runs)
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
INVOKE = ROOT / "build" / "vellumo-invoke"
SHORT = "--short" in sys.argv
PRESETS = ["screen"] if SHORT else ["screen", "ebook", "printer", "prepress", "lossless"]
RUNS = 1 if SHORT else int(os.environ.get("RUNS", "1"))


def write_pdf(path, objects):
    """Objects numbered from 1, with a cross-reference table."""
    body = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, o in enumerate(objects):
        offsets.append(len(body))
        body += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
    xref = len(body)
    body += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    body += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    body += b"trailer\n<< /Root 1 0 R /Size %d >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    Path(path).write_bytes(bytes(body))


def image_heavy(tmp, target_mb):
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    kids, total, i = [], 0, 0
    while total < target_mb * 1_000_000:
        jpg = tmp / f"p{i}.jpg"
        subprocess.run(["convert", "-seed", str(i + 1), "-size", "2400x1800", "plasma:fractal", "-quality", "97",
                        str(jpg)], check=True)
        data = jpg.read_bytes()
        jpg.unlink()
        total += len(data)
        page = len(objs) + 1
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 576 432] /Resources << /XObject << /Im %d 0 R >> >> "
                    b"/Contents %d 0 R >>" % (page + 1, page + 2))
        objs.append(b"<< /Type /XObject /Subtype /Image /Width 2400 /Height 1800 /ColorSpace /DeviceRGB "
                    b"/BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")
        c = b"q 576 0 0 432 0 0 cm /Im Do Q"
        objs.append(b"<< /Length %d >>\nstream\n" % len(c) + c + b"\nendstream")
        kids.append(b"%d 0 R" % page)
        i += 1
    objs[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), len(kids))
    out = tmp / "images.pdf"
    write_pdf(out, objs)
    return out


def text_heavy(tmp, pages):
    lines = []
    for p in range(pages):
        lines.append(f"Section {p + 1}\n")
        for k in range(9):
            lines.append(f"Paragraph {p + 1}.{k + 1}: an office document of the kind people send every day, with "
                         "sentences long enough to wrap over two or three lines of a printed page and enough of them "
                         "to fill it.\n")
        lines.append("\f")
    src = tmp / "text.txt"
    src.write_text("".join(lines))
    subprocess.run(["soffice", f"-env:UserInstallation=file://{tmp}/lo-profile", "--headless", "--convert-to", "pdf",
                    "--outdir", str(tmp), str(src)], check=True, capture_output=True)
    return tmp / "text.pdf"


def forms(tmp, pages):
    objs = [None, None, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    kids, fields = [], []
    for p in range(pages):
        n = len(objs) + 1  # page, content, field, field AP, box, box AP, square, square AP, popup, link
        text = b"BT /F1 12 Tf 72 720 Td (Form page %d) Tj ET" % (p + 1)
        tx = b"/Tx BMC q BT /Helv 12 Tf 0 g 2 6 Td (Value %d) Tj ET Q EMC" % p
        box = b"0 0 1 rg 2 2 14 14 re f"
        sq = b"1 0 0 RG 2 w 1 1 98 48 re S"
        objs += [
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
            b"/Contents %d 0 R /Annots [%d 0 R %d 0 R %d 0 R %d 0 R %d 0 R] >>" % (n + 1, n + 2, n + 4, n + 6, n + 8, n + 9),
            b"<< /Length %d >>\nstream\n" % len(text) + text + b"\nendstream",
            b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (f%d) /V (Value %d) /DA (/Helv 12 Tf 0 g) /Rect [72 600 272 620] "
            b"/P %d 0 R /F 4 /AP << /N %d 0 R >> >>" % (p, p, n, n + 3),
            b"<< /Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /Helv 3 0 R >> >> /Length %d >>\n"
            b"stream\n" % len(tx) + tx + b"\nendstream",
            b"<< /Type /Annot /Subtype /Widget /FT /Btn /T (c%d) /V /Yes /AS /Yes /Rect [72 560 90 578] /P %d 0 R /F 4 "
            b"/AP << /N << /Yes %d 0 R >> >> >>" % (p, n, n + 5),
            b"<< /Type /XObject /Subtype /Form /BBox [0 0 18 18] /Length %d >>\nstream\n" % len(box) + box + b"\nendstream",
            b"<< /Type /Annot /Subtype /Square /Rect [300 300 400 350] /T (Reviewer) /Contents (Note %d) /P %d 0 R /F 4 "
            b"/Popup %d 0 R /AP << /N %d 0 R >> >>" % (p, n, n + 8, n + 7),
            b"<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length %d >>\nstream\n" % len(sq) + sq + b"\nendstream",
            b"<< /Type /Annot /Subtype /Popup /Rect [400 300 500 400] /Parent %d 0 R >>" % (n + 6),
            b"<< /Type /Annot /Subtype /Link /Rect [72 500 200 520] /A << /S /URI /URI (https://example.invalid/%d) >> >>" % p,
        ]
        kids.append(b"%d 0 R" % n)
        fields += [b"%d 0 R" % (n + 2), b"%d 0 R" % (n + 4)]
    objs[0] = b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] /DR << /Font << /Helv 3 0 R >> >> >> >>" % b" ".join(fields)
    objs[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), pages)
    out = tmp / "forms.pdf"
    write_pdf(out, objs)
    return out


def timed(fn):
    times, result = [], None
    for _ in range(RUNS):
        start = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - start)
    return statistics.median(times), result


def ours(doc, preset, tmp):
    out = tmp / "ours.json"
    r = subprocess.run([str(INVOKE), "compress_pdf", json.dumps({"options": {"preset": preset}}), "--bytes",
                        f"data={doc}"], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"compress_pdf failed: {r.stderr}")
    out.write_text(r.stdout)
    return json.loads(r.stdout)["report"]["compressed_size"]


def peer(doc, preset, tmp):
    src = doc
    if preset != "lossless":
        gs_out = tmp / "peer-gs.pdf"
        subprocess.run(["gs", "-sDEVICE=pdfwrite", f"-dPDFSETTINGS=/{preset}", "-dNOPAUSE", "-dQUIET", "-dBATCH",
                        "-dSAFER", f"-sOutputFile={gs_out}", str(doc)], check=True)
        src = gs_out
    out = tmp / "peer.pdf"
    r = subprocess.run(["qpdf", "--object-streams=generate", "--recompress-flate", "--compression-level=9", str(src),
                        str(out)], capture_output=True)
    if r.returncode not in (0, 3):
        sys.exit(r.stderr.decode())
    return out.stat().st_size


def main():
    if not INVOKE.exists():
        sys.exit(f"{INVOKE} is missing: build first")
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        corpus = [("image-heavy", image_heavy(tmp, 6 if SHORT else 100)),
                  ("forms", forms(tmp, 10 if SHORT else 300))]
        if not SHORT:
            corpus.insert(1, ("text-heavy", text_heavy(tmp, 500)))
        print(f"{'document':12} {'MB in':>7} {'preset':9} {'ours MB':>9} {'peer MB':>9} {'size':>6} "
              f"{'ours s':>7} {'peer s':>7} {'time':>6}")
        for name, doc in corpus:
            size_in = doc.stat().st_size
            for preset in PRESETS:
                t_ours, s_ours = timed(lambda: ours(doc, preset, tmp))
                t_peer, s_peer = timed(lambda: peer(doc, preset, tmp))
                print(f"{name:12} {size_in / 1e6:7.1f} {preset:9} {s_ours / 1e6:9.3f} {s_peer / 1e6:9.3f} "
                      f"{s_ours / s_peer:6.3f} {t_ours:7.2f} {t_peer:7.2f} {t_ours / t_peer:6.2f}", flush=True)


if __name__ == "__main__":
    main()
