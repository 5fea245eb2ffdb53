"""Figures for the three inspections that run on every opened document
(is_pdf_encrypted, scan_pdf_security, inspect_pdf_forms), each run through
build/vellumo-invoke with the document as bytes (`--bytes`, as the page sends
it) and, for other callers, as Base64 text, on a generated 2,000-page document
and on a 100 MB image-heavy one, against `qpdf --check` on the same file: time
(median of 3 runs) and peak resident memory (median of the same runs; the
kernel maps a file's pages in groups whose size varies from run to run).
`--bytes` maps the file into the request, as the window's back end holds a
document it read: the figures are the command's own. Prints figures; judges nothing.

    /usr/bin/python3 bench/pdf_inspections.py [--short]   (after ./scripts/test.sh has built)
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
INVOKE = Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build")) / "vellumo-invoke"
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


def median_run(argv):
    """Median seconds and median peak resident memory (MB) of the runs. The
    memory is GNU time's (a fork of this process would start with its size)."""
    times, peaks = [], []
    for _ in range(RUNS):
        start = time.perf_counter()
        r = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        if r.returncode not in (0, 3):
            sys.exit(f"{argv[:2]} failed: {r.stderr.decode()[:500]}")
        peaks.append(int(r.stderr.decode().strip().splitlines()[-1]) / 1024)
    return statistics.median(times), statistics.median(peaks)


def main():
    short = "--short" in sys.argv
    tmp = Path(tempfile.mkdtemp(prefix="vellumo-bench-"))
    try:
        docs = ({"50 pages": many_pages(tmp, 50), "3 MB of pictures": image_heavy(tmp, 3)} if short
                else {"2,000 pages": many_pages(tmp), "100 MB of pictures": image_heavy(tmp)})
        print(f"{'document':<20} {'size':>9} {'command':<20} {'form':<7} {'seconds':>8} {'MB':>7} "
              f"{'qpdf --check s':>14} {'MB':>7} {'ratio s':>7} {'ratio MB':>8}")
        for label, path in docs.items():
            args = tmp / "args.json"
            args.write_text(json.dumps({"data": base64.b64encode(path.read_bytes()).decode()}))
            check, check_mb = median_run(["qpdf", "--check", str(path)])
            size = f"{path.stat().st_size / 1e6:.1f} MB"
            for command in ("is_pdf_encrypted", "scan_pdf_security", "inspect_pdf_forms"):
                for form, argv in (("bytes", [str(INVOKE), command, "--bytes", f"data={path}"]),
                                   ("Base64", [str(INVOKE), command, "@" + str(args)])):
                    t, mb = median_run(argv)
                    print(f"{label:<20} {size:>9} {command:<20} {form:<7} {t:8.3f} {mb:7.0f} "
                          f"{check:14.3f} {check_mb:7.0f} {t / check:7.2f} {mb / check_mb:8.1f}")
    finally:
        subprocess.run(["rm", "-rf", str(tmp)])


if __name__ == "__main__":
    main()
