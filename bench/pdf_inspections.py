"""Figures for the three inspections that run on every opened document
(is_pdf_encrypted, scan_pdf_security, inspect_pdf_forms), each run through
build/vellumo-invoke with the document as Base64 as the page sends it, on a
generated 2,000-page document and on a 100 MB image-heavy one, against
`qpdf --check` on the same file. Median of 3 runs. Prints figures; judges
nothing.

    /usr/bin/python3 bench/pdf_inspections.py        (after ./scripts/test.sh has built)
"""
import base64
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
RUNS = 3


def normalise(text_path, out_path, *extra):
    r = subprocess.run(["qpdf", *extra, str(text_path), str(out_path)], capture_output=True)
    if r.returncode not in (0, 3):
        sys.exit(r.stderr.decode())


def write_pdf(path, objects):
    with open(path, "wb") as f:
        f.write(b"%PDF-1.7\n")
        for i, o in enumerate(objects):
            f.write(b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n")
        f.write(b"trailer\n<< /Root 1 0 R /Size %d >>\n%%%%EOF\n" % (len(objects) + 1))


def many_pages(tmp, count=2000):
    """Pages with text, a link annotation and a form field each."""
    objs = [b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] >> >>", None, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids, fields = [], []
    for p in range(count):
        page, content, link, field = len(objs) + 1, len(objs) + 2, len(objs) + 3, len(objs) + 4
        data = b"BT /F1 12 Tf 72 720 Td (Page %d of a long generated document) Tj ET" % (p + 1)
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                    b"/Contents %d 0 R /Annots [%d 0 R %d 0 R] >>" % (content, link, field))
        objs.append(b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")
        objs.append(b"<< /Type /Annot /Subtype /Link /Rect [72 700 200 712] /A << /S /URI /URI (https://example.invalid/%d) >> >>" % p)
        objs.append(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (field%d) /Rect [72 600 200 620] /P %d 0 R "
                    b"/AA << /K << /S /JavaScript /JS (AFNumber_Keystroke(2, 0, 0, 0, \"\", true);) >> >> >>" % (p, page))
        kids.append(b"%d 0 R" % page)
        fields.append(b"%d 0 R" % field)
    objs[0] = objs[0] % b" ".join(fields)
    objs[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), count)
    raw, out = tmp / "pages-raw.pdf", tmp / "pages.pdf"
    write_pdf(raw, objs)
    normalise(raw, out, "--object-streams=generate")
    return out


def image_heavy(tmp, megabytes=100):
    """One page per 1 MB picture of noise, stored without compression."""
    width, height = 640, 546  # 1,048,320 bytes of RGB
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for p in range(megabytes):
        page, content, image = len(objs) + 1, len(objs) + 2, len(objs) + 3
        data = b"q 612 0 0 522 0 135 cm /Im0 Do Q"
        pixels = os.urandom(width * height * 3)
        objs.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 %d 0 R >> >> "
                    b"/Contents %d 0 R >>" % (image, content))
        objs.append(b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")
        objs.append(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                    b"/Length %d >>\nstream\n" % (width, height, len(pixels)) + pixels + b"\nendstream")
        kids.append(b"%d 0 R" % page)
    objs[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), megabytes)
    raw, out = tmp / "images-raw.pdf", tmp / "images.pdf"
    write_pdf(raw, objs)
    normalise(raw, out, "--compress-streams=n")
    return out


def median_seconds(argv):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        r = subprocess.run(argv, capture_output=True)
        times.append(time.perf_counter() - start)
        if r.returncode not in (0, 3):
            sys.exit(f"{argv[:2]} failed: {r.stderr.decode()[:500]}")
    return statistics.median(times)


def main():
    tmp = Path(tempfile.mkdtemp(prefix="vellumo-bench-"))
    try:
        docs = {"2,000 pages": many_pages(tmp), "100 MB of pictures": image_heavy(tmp)}
        print(f"{'document':<20} {'size':>9} {'command':<20} {'seconds':>8} {'qpdf --check':>12} {'ratio':>6}")
        for label, path in docs.items():
            args = tmp / "args.json"
            args.write_text(json.dumps({"data": base64.b64encode(path.read_bytes()).decode()}))
            check = median_seconds(["qpdf", "--check", str(path)])
            size = f"{path.stat().st_size / 1e6:.1f} MB"
            for command in ("is_pdf_encrypted", "scan_pdf_security", "inspect_pdf_forms"):
                t = median_seconds([str(INVOKE), command, "@" + str(args)])
                print(f"{label:<20} {size:>9} {command:<20} {t:8.3f} {check:12.3f} {t / check:6.2f}")
    finally:
        subprocess.run(["rm", "-rf", str(tmp)])


if __name__ == "__main__":
    main()
