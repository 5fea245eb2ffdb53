"""Pages that draw one image over and over, made here: Ghostscript's pdfwrite
takes in each drawing's samples again, so a page of 100,000 drawings of a
256 x 256 image keeps it busy for minutes. compress_pdf and convert_to_pdfa
refuse such pages (drawn directly, or through a form drawn many times) at
once, before Ghostscript starts; ordinary pages (a page-sized scan drawn once
on each page, a logo on every page) are still converted by the real
Ghostscript.

    python3 tests/compress/image_draw_bombs.py build/vellumo-invoke
"""
import json
import os
import subprocess
import sys
import tempfile
import time
import zlib

REFUSED_WITHIN = 20  # seconds, far above the measure's time and far below Ghostscript's


def stream(dictionary, data):
    data = zlib.compress(data, 9)
    return b"<< " + dictionary + b" /Filter /FlateDecode /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def image(side):
    samples = bytes((x * 7 + y * 13) % 256 for y in range(side) for x in range(side))
    return stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
                  b"/BitsPerComponent 8" % (side, side), samples)


def pdf(pages, extra):
    """`pages`: the content of each page, whose resources name /Im (object 3)
    and /F (object 4); `extra`: objects 3 and 4."""
    first = 5
    kids = b" ".join(b"%d 0 R" % (first + 2 * i) for i in range(len(pages)))
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, len(pages)),
               *extra]
    for i, content in enumerate(pages):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject "
                       b"<< /Im 3 0 R /F 4 0 R >> >> /Contents %d 0 R >>" % (first + 2 * i + 1))
        objects.append(stream(b"", content))
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


DRAW = b"q 612 0 0 792 0 0 cm /Im Do Q\n"
SMALL_DRAW = b"q 1 0 0 1 0 0 cm /Im Do Q\n"  # the same samples on a point of the page
FORM_OF_DRAWS = lambda n: stream(b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources "
                                 b"<< /XObject << /Im 3 0 R >> >>", DRAW * n)
UNUSED_FORM = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 1 1]", b"")

BOMBS = [
    ("100,000 drawings of a 256 x 256 image", pdf([DRAW * 100_000], [image(256), UNUSED_FORM])),
    ("the same, each on one point", pdf([SMALL_DRAW * 100_000], [image(256), UNUSED_FORM])),
    ("a form of 1,000 drawings drawn 100 times", pdf([b"/F Do\n" * 100], [image(256), FORM_OF_DRAWS(1000)])),
    ("20 pages of 5,000 drawings each", pdf([DRAW * 5000] * 20, [image(256), UNUSED_FORM])),
]
ORDINARY = [
    ("a scan of 2,500 x 3,300 drawn once", pdf([DRAW], [image(2500), UNUSED_FORM])),
    ("a 300 x 300 logo on each of 60 pages", pdf([DRAW] * 60, [image(300), UNUSED_FORM])),
]
COMMANDS = [("compress_pdf", {"options": {"preset": "screen"}}, "Compression refused: "),
            ("convert_to_pdfa", {"options": {"conformance": "2b"}}, "PDF/A conversion refused: ")]
WORDS = "the pages draw their images over and over"


def main():
    invoke = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as d:
        for kind, cases in (("bomb", BOMBS), ("ordinary", ORDINARY)):
            for what, data in cases:
                path = os.path.join(d, "in.pdf")
                with open(path, "wb") as f:
                    f.write(data)
                for command, args, refused in COMMANDS:
                    out = os.path.join(d, "out.pdf")
                    if os.path.exists(out):
                        os.remove(out)
                    start = time.monotonic()
                    r = subprocess.run([invoke, command, json.dumps(args), "--bytes", "data=" + path, "--out", out],
                                       capture_output=True, text=True, timeout=900)
                    took = time.monotonic() - start
                    said = (r.stdout + r.stderr).strip()
                    print("%s (%d KB), %s: %.1f s, %s" % (what, len(data) // 1024, command, took, said[:200]))
                    if kind == "bomb":
                        if not said.startswith(refused + WORDS) or r.returncode == 0:
                            failures.append("%s, %s: not refused" % (what, command))
                        elif took > REFUSED_WITHIN:
                            failures.append("%s, %s: refused only after %.0f s" % (what, command, took))
                    else:
                        pages = subprocess.run(["qpdf", "--show-npages", out], capture_output=True, text=True)
                        expected = data.count(b"/Type /Page ")
                        if r.returncode != 0 or pages.stdout.strip() != str(expected):
                            failures.append("%s, %s: not converted (%s, %s pages)" % (
                                what, command, said[:200], pages.stdout.strip()))
    for f in failures:
        print("FAULT", f)
    total = (len(BOMBS) + len(ORDINARY)) * len(COMMANDS)
    print("%d passed, %d failed" % (total - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
