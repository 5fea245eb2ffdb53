"""vellumo-invoke --bytes hands the command each file's exact bytes, whatever
their sizes, places and however long the argument object: the files are mapped
into the request at page boundaries, so an off-by-one in the layout shows here
as a written copy that differs from its source."""
import os
import subprocess
import sys
import tempfile

invoke = sys.argv[1]
folder = tempfile.mkdtemp()
failures = []
for size, padding in ((0, 0), (1, 0), (4095, 0), (4096, 0), (5000, 9000), (3 << 20, 70000)):
    source = os.path.join(folder, f"in-{size}.bin")
    with open(source, "wb") as f:
        f.write(os.urandom(size))
    # A file before it (an argument the command does not read) puts it further on.
    before = os.path.join(folder, f"before-{size}.bin")
    with open(before, "wb") as f:
        f.write(os.urandom(size * 3 + 7))
    target = os.path.join(folder, f"out-{size}.bin")
    # An unread key makes the argument object longer than a page.
    args = '{"path": "%s", "unused": "%s"}' % (target, "x" * padding)
    r = subprocess.run([invoke, "write_pdf_file", args, "--bytes", f"first={before}",
                        "--bytes", f"data={source}"],
                       capture_output=True, text=True, errors="replace", timeout=60)
    with open(source, "rb") as a:
        wanted = a.read()
    got = open(target, "rb").read() if os.path.exists(target) else None
    if r.returncode != 0 or got != wanted:
        failures.append(f"{size} bytes, {padding} of padding: exit {r.returncode} {r.stderr.strip()!r}, "
                        f"wrote {None if got is None else len(got)} bytes")

# A command that reads only the start and the end of a large document does
# not hold the rest in memory (the file is mapped, not read).
raw, pdf = os.path.join(folder, "raw.pdf"), os.path.join(folder, "large.pdf")
picture = os.urandom(64 << 20)
with open(raw, "wb") as f:
    f.write(b"%%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
            b"2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
            b"3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im 4 0 R >> >> >> endobj\n"
            b"4 0 obj << /Type /XObject /Subtype /Image /Width 4096 /Height %d /ColorSpace /DeviceGray "
            b"/BitsPerComponent 8 /Length %d >> stream\n" % (len(picture) // 4096, len(picture)))
    f.write(picture)
    f.write(b"\nendstream endobj\ntrailer << /Root 1 0 R /Size 5 >>\n%%EOF\n")
subprocess.run(["qpdf", raw, pdf], capture_output=True)
r = subprocess.run(["/usr/bin/time", "-f", "%M", invoke, "is_pdf_encrypted", "--bytes", f"data={pdf}"],
                   capture_output=True, text=True, errors="replace", timeout=60)
peak_mb = int(r.stderr.strip().splitlines()[-1]) / 1024
if r.returncode != 0 or '"encrypted":false' not in r.stdout or peak_mb > 48:
    failures.append(f"checking a 64 MB document: exit {r.returncode}, {r.stdout.strip()!r}, peak {peak_mb:.0f} MB")
subprocess.run(["rm", "-rf", folder])
print("\n".join(failures) or "all copies equal their sources; a large document is not read whole")
sys.exit(1 if failures else 0)
