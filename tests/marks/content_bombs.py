"""Small files that ask the page content editor for much memory or time: a page
of millions of operations, a Flate stream that inflates a thousandfold, form
XObjects that paint each other many times over (deep and fanned out), and a
page whose forms hold many operations each, painted often. Each page is read,
edited and copied from through vellumo-invoke --script (one process, one
session): every command ends within seconds, under 256 MB at its peak, with
the editor's message about the page's size; a page just inside the bounds is
still read and edited.

    python3 tests/marks/content_bombs.py build/vellumo-invoke [--keep FOLDER]

--keep writes the files and scripts to FOLDER and leaves them there.
"""
import json
import os
import subprocess
import sys
import tempfile
import time
import zlib

PEAK_MB = 256
SECONDS = 20


def stream(dictionary, data, flate=False):
    if flate:
        data = zlib.compress(data, 9)
        dictionary += b" /Filter /FlateDecode"
    return b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def pdf(objects):
    """Objects 1 (catalog), 2 (pages), 3 (page), 4 (its content), then the rest,
    and an empty second page (the destination of copies) last."""
    last = len(objects) + 1
    objects = [objects[0], b"<< /Type /Pages /Kids [3 0 R %d 0 R] /Count 2 >>" % last, *objects[2:],
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"]
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for i, o in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Root 1 0 R /Size %d >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def page(content, resources=b"<< >>", more=(), flate=True):
    return pdf([b"<< /Type /Catalog /Pages 2 0 R >>",
                b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources +
                b" /Contents 4 0 R >>",
                stream(b"", content, flate), *more])


def form(content, resources=b""):
    return stream(b"/Type /XObject /Subtype /Form /BBox [0 0 10 10]" + resources, content, True)


def many_operations(count):
    """A page of `count` operations (m, l, S triples)."""
    return page(b"0 0 m 1 1 l S\n" * (count // 3))


def flate_bomb(megabytes):
    """One content stream of spaces and one path that inflates to `megabytes`."""
    squeeze = zlib.compressobj(9)
    chunk = b" " * (1 << 20)
    body = b"".join(squeeze.compress(chunk) for _ in range(megabytes)) + squeeze.compress(b"0 0 m 1 1 l S")
    body += squeeze.flush()
    return pdf([b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                b"<< /Filter /FlateDecode /Length %d >>\nstream\n" % len(body) + body + b"\nendstream"])


def fanned_forms(levels, fan):
    """Form n paints form n + 1 `fan` times; the last one draws a path. The page
    paints form 0 `fan` times."""
    objects = []
    for n in range(levels):
        if n + 1 < levels:
            content = b"/F Do\n" * fan
            resources = b" /Resources << /XObject << /F %d 0 R >> >>" % (6 + n)
        else:
            content, resources = b"0 0 m 1 1 l S\n", b""
        objects.append(form(content, resources))
    return page(b"/F Do\n" * fan, b"<< /XObject << /F 5 0 R >> >>", objects)


def heavy_form(operations, uses):
    """One form of `operations` operations, painted `uses` times."""
    return page(b"/F Do\n" * uses, b"<< /XObject << /F 5 0 R >> >>", [form(b"0 0 m 1 1 l S\n" * (operations // 3))])


def long_curves(uses):
    """One form of a path of 124 curves (some 1,000 outline points), painted `uses` times."""
    curves = b"0 0 m " + b"1 2 3 4 5 6 c " * 124 + b"S\n"
    return page(b"/F Do\n" * uses, b"<< /XObject << /F 5 0 R >> >>", [form(curves)])


def script(folder, name, data, commands):
    path = os.path.join(folder, name + ".pdf")
    with open(path, "wb") as f:
        f.write(data)
    lines = [f"open_mark_session {{}} --bytes data={path}"]
    for command, args in commands:
        lines.append(f"{command} " + json.dumps(dict({"session": "$LAST"}, **args)))
    text = os.path.join(folder, name + ".txt")
    with open(text, "w") as f:
        f.write("\n".join(lines) + "\n")
    return text


READ = ("read_page_marks", {"pageIndex": 0})
EDIT = ("edit_page_marks", {"pageIndex": 0, "edits": [{"kind": "delete", "op_end": 2}]})
COPY = ("copy_marks_to_page", {"sourcePageIndex": 0, "marks": [[0, 2]], "destinationPageIndex": 1,
                               "offset": [1, 0, 0, 1, 0, 0]})


def run(invoke, text):
    start = time.monotonic()
    r = subprocess.run(["/usr/bin/time", "-f", "%M", invoke, "--script", text], capture_output=True, text=True,
                       errors="replace", timeout=120)
    seconds = time.monotonic() - start
    peak_mb = int(r.stderr.strip().splitlines()[-1]) / 1024
    return r.stdout.splitlines(), peak_mb, seconds


def main():
    invoke = sys.argv[1]
    keep = sys.argv[sys.argv.index("--keep") + 1] if "--keep" in sys.argv else None
    folder = keep or tempfile.mkdtemp(prefix="vellumo-bombs-")
    os.makedirs(folder, exist_ok=True)
    too_big = "This page's content is too large to edit"
    cases = [
        # name, file, answers wanted after the opening (a prefix of each line)
        ("operations", many_operations(3_000_000), [too_big] * 3),
        ("flate", flate_bomb(300), [too_big] * 3),
        ("deep", fanned_forms(8, 10), [too_big]),
        ("fanned", fanned_forms(3, 1200), [too_big]),
        ("heavy_form", heavy_form(30_000, 200), [too_big]),
        # Within the bounds, but 7,800 outlines of 1,000 points each would answer 150 MB.
        ("outlines", long_curves(7800), ['{"objects":']),
        ("inside", many_operations(300_000), ['{"objects":', "binary reply:", "binary reply:"]),
    ]
    failures = []
    for name, data, wanted in cases:
        commands = [READ, EDIT, COPY][: len(wanted)]
        lines, peak, seconds = run(invoke, script(folder, name, data, commands))
        answers = lines[1:]
        ok = len(answers) == len(wanted) and all(a.startswith(w) or a.startswith("error: " + w)
                                                  for a, w in zip(answers, wanted))
        print(f"{name} ({len(data)} bytes): peak {peak:.0f} MB, {seconds:.1f} s: "
              + "; ".join(a[:140] for a in answers))
        if not ok or peak > PEAK_MB or seconds > SECONDS:
            failures.append(name)
    if not keep:
        subprocess.run(["rm", "-rf", folder])
    print("failed: " + ", ".join(failures) if failures else "every page ended in time, within memory")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
