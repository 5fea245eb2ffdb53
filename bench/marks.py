"""Figures for the page marks listing: read_page_marks through build/vellumo-invoke
--script (one process, one session) on a generated page of 100,000 path
operations and on every page of a 200-page text document made by Ghostscript,
against `mutool trace` (Debian mupdf-tools) on the same pages; and the peak
memory of a process holding an open session against the file's size. Median of
3 runs. Prints figures (ratios); judges nothing.

    /usr/bin/python3 bench/marks.py [--short]      (after the build)

--short runs each measurement once on smaller inputs, to check the benchmark runs.
"""
import base64
import json
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
INVOKE = ROOT / "build" / "vellumo-invoke"
SHORT = "--short" in sys.argv
RUNS = 1 if SHORT else 3


def normalise(raw, out):
    r = subprocess.run(["qpdf", str(raw), str(out)], capture_output=True)
    if r.returncode not in (0, 3):
        sys.exit(r.stderr.decode())


def heavy_page(tmp, operations, name="heavy"):
    """One page of `operations` path operations: m, l, S triples."""
    parts = []
    for i in range(operations // 3):
        x, y = i % 600, (i * 7) % 800
        parts.append(f"{x} {y} m {x + 5} {y + 3} l S")
    content = "\n".join(parts).encode()
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
               b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"]
    raw = tmp / f"{name}-raw.pdf"
    with open(raw, "wb") as f:
        f.write(b"%PDF-1.7\n")
        for i, o in enumerate(objects):
            f.write(b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n")
        f.write(b"trailer\n<< /Root 1 0 R /Size 5 >>\n%%EOF\n")
    out = tmp / f"{name}.pdf"
    normalise(raw, out)
    return out


def picture_document(tmp, megabytes):
    """One page painting a picture of random samples (it does not compress)."""
    import os
    width = 1000
    height = megabytes * 1024 * 1024 // (3 * width)
    samples = os.urandom(width * height * 3)
    content = b"q 500 0 0 300 50 50 cm /Im0 Do Q"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
               b"/Resources << /XObject << /Im0 5 0 R >> >> >>",
               b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
               b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
               b"/Length %d >>\nstream\n" % (width, height, len(samples)) + samples + b"\nendstream"]
    raw = tmp / "picture-raw.pdf"
    with open(raw, "wb") as f:
        f.write(b"%PDF-1.7\n")
        for i, o in enumerate(objects):
            f.write(b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n")
        f.write(b"trailer\n<< /Root 1 0 R /Size 6 >>\n%%EOF\n")
    out = tmp / "picture.pdf"
    normalise(raw, out)
    return out


def text_document(tmp, pages):
    ps = tmp / "text.ps"
    ps.write_text("%!PS\n/Times-Roman findfont 10 scalefont setfont\n"
                  f"1 1 {pages} {{ /p exch def 0 1 59 {{ /l exch def 50 750 l 12 mul sub moveto "
                  "(Line of text on a page of the benchmark, with words enough to fill it) show } for showpage } for\n")
    out = tmp / "text.pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", f"-sOutputFile={out}", str(ps)],
                   check=True)
    return out


def script(tmp, pdf, reads, as_bytes=False):
    """A script that opens the file (as Base64 text, or as a byte array the way
    the page sends a Uint8Array) and lists `reads` (page indices)."""
    args = tmp / f"{pdf.stem}.json"
    args.write_text(json.dumps({"data": base64.b64encode(pdf.read_bytes()).decode()}))
    path = tmp / f"{pdf.stem}-{len(reads)}{'-bytes' if as_bytes else ''}.txt"
    lines = [f"open_mark_session {{}} --bytes data={pdf}" if as_bytes else f"open_mark_session @{args}"]
    lines += [json.dumps({"session": "$LAST", "pageIndex": p}).join(["read_page_marks ", ""]) for p in reads]
    path.write_text("\n".join(lines) + "\n")
    return path


def timed(command):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def peak_kib(command):
    r = subprocess.run(["/usr/bin/time", "-f", "%M", *command], capture_output=True, text=True, check=True)
    return int(r.stderr.strip().splitlines()[-1])


def compare(title, tmp, pdf, pages):
    listing = timed([str(INVOKE), "--script", str(script(tmp, pdf, pages))])
    opening = timed([str(INVOKE), "--script", str(script(tmp, pdf, []))])
    trace = timed(["mutool", "trace", str(pdf), ",".join(str(p + 1) for p in pages)])
    print(f"{title}: open + read_page_marks {listing:.3f} s (reading alone {listing - opening:.3f} s); "
          f"mutool trace {trace:.3f} s; ratio (open + read) / trace = {listing / trace:.2f}")


def main():
    with tempfile.TemporaryDirectory(prefix="vellumo-bench-marks-") as t:
        tmp = Path(t)
        heavy = heavy_page(tmp, 3000 if SHORT else 100_000)
        text = text_document(tmp, 10 if SHORT else 200)
        pages = 10 if SHORT else 200
        compare(f"heavy page ({heavy.stat().st_size} bytes, {3000 if SHORT else 100_000} path operations)", tmp,
                heavy, [0])
        compare(f"{pages}-page text document ({text.stat().st_size} bytes), every page", tmp, text,
                list(range(pages)))
        empty = heavy_page(tmp, 0, "empty")
        base = peak_kib([str(INVOKE), "--script", str(script(tmp, empty, []))])
        for pdf in (heavy, text, picture_document(tmp, 2 if SHORT else 30)):
            size = pdf.stat().st_size
            for as_bytes in (False, True):
                peak = peak_kib([str(INVOKE), "--script", str(script(tmp, pdf, [], as_bytes))])
                print(f"open session on {pdf.name} ({size} bytes, sent as {'bytes' if as_bytes else 'Base64'}): "
                      f"peak {peak} KiB, {peak - base} KiB above an empty document; "
                      f"{(peak - base) * 1024 / size:.1f} x the file size")


if __name__ == "__main__":
    main()
