"""Page counts beside qpdf's: documents whose page trees are damaged, written
object by object, each counted through vellumo-invoke get_pdf_info and by
qpdf. A count answered is the pages qpdf lists (`qpdf --json`), which is what
`qpdf --show-npages` answers wherever the tree's /Count is true; a tree qpdf
will not walk (a loop, a null kid) is counted as the repair lays it out, and
that repaired copy counts the same under `qpdf --show-npages`; a document
with no page to read, or one qpdf cannot open, is refused with the reason,
never answered with 0 pages.

    python3 tests/pdf/page_counts.py build/vellumo-invoke
"""
import json
import os
import subprocess
import sys
import tempfile

CONTENT = b"0 0 1 rg 10 10 50 50 re f"
STREAM = b"<< /Length %d >>\nstream\n" % len(CONTENT) + CONTENT + b"\nendstream"
CATALOG = b"<< /Type /Catalog /Pages 2 0 R >>"


def page(parent=2):
    return b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>" % parent


def pdf(objects):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


SOUND = pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page(), STREAM])

# (what, bytes, our answer: a count or the start of the refusal, how qpdf is compared)
#   "same":   qpdf --show-npages and qpdf's page list both give our count
#   "listed": qpdf's page list gives our count; its /Count (what --show-npages prints) does not
#   "repair": qpdf will not list the pages; the repaired copy gives our count under --show-npages
#   "none":   qpdf lists no page or cannot open the file
CASES = [
    ("a sound tree", SOUND, 1, "same"),
    ("/Count 0 over one page", pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R] /Count 0 >>", page(), STREAM]), 1, "listed"),
    ("/Count 7 over one page", pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R] /Count 7 >>", page(), STREAM]), 1, "listed"),
    ("no /Count", pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R] >>", page(), STREAM]), 1, "listed"),
    ("/Kids with an integer", pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R 5] /Count 2 >>", page(), STREAM]), 2, "same"),
    ("/Kids with a font", pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>", page(), STREAM,
                               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]), 2, "same"),
    ("/Kids with a missing object", pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>", page(), STREAM]),
     2, "same"),
    ("a page without /Type", pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  b"<< /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>", STREAM]), 1, "same"),
    ("a page listed twice", pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", page(), STREAM]), 2, "same"),
    ("/Kids with null", pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R null] /Count 2 >>", page(), STREAM]), 1, "repair"),
    ("the root among its own kids", pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>", page(), STREAM]),
     1, "repair"),
    ("a node among its own kids", pdf([CATALOG, b"<< /Type /Pages /Kids [5 0 R] /Count 1 >>", page(5), STREAM,
                                       b"<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 5 0 R] /Count 1 >>"]), 1, "repair"),
    ("a catalog without /Pages, its page only found by recovery",
     pdf([b"<< /Type /Catalog >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page(), STREAM]),
     "The document has no page that can be read: its catalog names no page tree", "none"),
    ("/Pages naming a missing object", pdf([b"<< /Type /Catalog /Pages 9 0 R >>", b"<< /Foo 1 >>", page(), STREAM]),
     "The document has no page that can be read", "none"),
    ("a tree without /Kids", pdf([CATALOG, b"<< /Type /Pages /Count 1 >>", page(), STREAM]),
     "The document has no page that can be read: its page tree has no list of pages", "none"),
    ("/Kids empty", pdf([CATALOG, b"<< /Type /Pages /Kids [] /Count 0 >>", page(), STREAM]),
     "The document has no page that can be read: its page tree lists no pages", "none"),
    ("/Pages naming a page", pdf([b"<< /Type /Catalog /Pages 3 0 R >>", b"<< /Foo 1 >>",
                                  b"<< /Type /Page /MediaBox [0 0 200 200] /Contents 4 0 R >>", STREAM]),
     "The document has no page that can be read", "none"),
    ("cut before the cross-reference table", SOUND[:SOUND.index(b"xref")], "Failed to load PDF: ", "none"),
    ("cut inside the page", SOUND[:SOUND.index(b"3 0 obj") + 30], "Failed to load PDF: ", "none"),
    ("the header alone", b"%PDF-1.4\n", "Failed to load PDF: ", "none"),
]


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=60)


def qpdf_npages(path):
    r = run(["qpdf", "--show-npages", path])
    return int(r.stdout) if r.returncode in (0, 3) and r.stdout.strip() else None


def qpdf_listed(path):
    r = run(["qpdf", "--json", "--json-key=pages", path])
    try:
        return len(json.loads(r.stdout)["pages"])
    except (ValueError, KeyError):
        return None


def main():
    invoke = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as d:
        for n, (what, data, ours, peer) in enumerate(CASES):
            path = os.path.join(d, "%d.pdf" % n)
            with open(path, "wb") as f:
                f.write(data)
            r = run([invoke, "get_pdf_info", "{}", "--bytes", "data=" + path])
            answer = None
            if r.returncode == 0:
                answer = json.loads(r.stdout)["page_count"]
            npages, listed = qpdf_npages(path), qpdf_listed(path)
            line = "%s: ours %s (%s), qpdf --show-npages %s, qpdf's list %s" % (
                what, answer, (r.stdout + r.stderr).strip()[:120], npages, listed)
            print(line)
            fault = None
            if isinstance(ours, int):
                if answer != ours:
                    fault = "counted %s, not %d" % (answer, ours)
                elif peer == "same" and not (npages == listed == ours):
                    fault = "qpdf disagrees"
                elif peer == "listed" and not (listed == ours and npages != ours):
                    fault = "qpdf's list disagrees"
                elif peer == "repair":
                    out = os.path.join(d, "%d-repaired.pdf" % n)
                    rep = run([invoke, "repair_pdf", "{}", "--bytes", "data=" + path, "--out", out])
                    if rep.returncode != 0 or listed is not None or qpdf_npages(out) != ours or qpdf_listed(out) != ours:
                        fault = "the repaired copy counts otherwise: %s %s" % (rep.stderr.strip(), qpdf_npages(out))
            else:
                if r.returncode == 0 or ours not in (r.stdout + r.stderr):
                    fault = "not refused with %r" % ours
                elif listed not in (None, 0):
                    fault = "qpdf lists %s pages" % listed
            if fault:
                failures.append("%s: %s" % (what, fault))
    for f in failures:
        print("FAULT", f)
    print("%d passed, %d failed" % (len(CASES) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
