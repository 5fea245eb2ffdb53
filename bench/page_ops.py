"""Page operations of the back end on long documents, beside qpdf doing the same
with `--pages`: extracting page 1, extracting every other page and deleting
page 1 of a generated document of 1,000, 10,000 and 50,000 pages (one text
page repeated, each with a content stream of its own). Each is run through
build/vellumo-invoke with the document as bytes (as the page sends it), the
peer as `qpdf --empty --pages IN RANGE -- OUT` (qpdf 11's `qpdf IN --pages .
RANGE` removes the other pages one by one, quadratic itself: 14 s for one page
of 10,000); time is the median of 3 runs of the
whole program (start, reading, writing). The ratio and the growth from one
size to the next (seconds per 1,000 pages) show whether the work is linear in
the document's size. Prints figures; judges nothing.

    /usr/bin/python3 bench/page_ops.py [--short]   (after ./scripts/test.sh has built)
"""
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


def write_pages(path, count):
    """`count` pages with a line of text each, written with a cross-reference table."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for p in range(count):
        page, content = len(objects) + 1, len(objects) + 2
        data = b"BT /F1 12 Tf 72 720 Td (Page %d of a long document) Tj ET" % (p + 1)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                       b"/Contents %d 0 R >>" % content)
        objects.append(b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")
        kids.append(b"%d 0 R" % page)
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), count)
    body = bytearray(b"%PDF-1.7\n")
    offsets = []
    for i, o in enumerate(objects, 1):
        offsets.append(len(body))
        body += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    xref = len(body)
    body += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    body += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    body += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    path.write_bytes(body)


def median_seconds(argv):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        r = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        if r.returncode not in (0, 3):
            sys.exit(f"{argv[:2]} failed: {r.stderr.decode()[:500]}")
    return statistics.median(times)


def page_count(path):
    return int(subprocess.run(["qpdf", "--show-npages", str(path)], capture_output=True, text=True).stdout)


def main():
    short = "--short" in sys.argv
    sizes = (200, 2000) if short else (1000, 10000, 50000)
    tmp = Path(tempfile.mkdtemp(prefix="vellumo-bench-"))
    try:
        print(f"{'pages':>7} {'operation':<22} {'seconds':>8} {'qpdf s':>8} {'ratio':>6} "
              f"{'s / 1,000 pages':>15} {'qpdf':>6}")
        for count in sizes:
            doc = tmp / f"pages-{count}.pdf"
            write_pages(doc, count)
            odd = ",".join(str(n) for n in range(1, count + 1, 2))
            operations = (
                ("extract page 1", ["extract_pdf_pages", '{"pageNumbers":[1]}'], "1", 1),
                ("extract odd pages", ["extract_pdf_pages", '{"pageNumbers":[%s]}' % odd], "1-z:odd", (count + 1) // 2),
                ("delete page 1", ["delete_pdf_page", '{"pageNumber":1}'], "2-z", count - 1),
            )
            for label, command, qpdf_range, pages_left in operations:
                out, peer_out, args = tmp / "out.pdf", tmp / "peer.pdf", tmp / "args.json"
                args.write_text(command[1])  # (a list of 25,000 pages is longer than one argument may be)
                ours = median_seconds([str(INVOKE), command[0], "@" + str(args), "--bytes", f"data={doc}",
                                       "--out", str(out)])
                peer = median_seconds(["qpdf", "--empty", "--pages", str(doc), qpdf_range, "--", str(peer_out)])
                if page_count(out) != pages_left or page_count(peer_out) != pages_left:
                    sys.exit(f"{label} of {count} pages: {page_count(out)} pages left, qpdf {page_count(peer_out)}, "
                             f"not {pages_left}")
                per, peer_per = ours / count * 1000, peer / count * 1000
                print(f"{count:>7} {label:<22} {ours:8.3f} {peer:8.3f} {ours / peer:6.2f} {per:15.4f} {peer_per:6.4f}")
    finally:
        subprocess.run(["rm", "-rf", str(tmp)])


if __name__ == "__main__":
    main()
