"""Page viewer figures of the real window, for a generated 1,000-page document and
a 100 MB document of pictures:

- the time from the open request reaching the window (the event of a second
  launch) to the first page painted, against `pdftoppm -f 1 -l 1 -r 96` of the
  same file;
- the resident memory of the web process after the first page, and after
  scrolling;
- scrolling through every page one view at a time: how long the pages in view
  wait for their pictures, and whether any is left blank.

Prints figures; judges nothing.

    /usr/bin/python3 bench/viewer.py        (after ./scripts/test.sh has built)
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "e2e"))
from webdriver import Session  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

BINARY = ROOT / "build" / "vellumo"


def thousand_pages(path):
    ps = path.with_suffix(".ps")
    ps.write_text("/Helvetica findfont 24 scalefont setfont\n" + "\n".join(
        f"72 700 moveto (Page {n} of 1000) show 72 72 468 400 rectstroke showpage" for n in range(1, 1001)))
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/prepress",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def pictures(path, total=100 * 1000 * 1000, pages=25):
    """A PDF whose pages each carry one uncompressed RGB picture of noise, about `total` bytes in all."""
    side = int(((total // pages) / 3) ** 0.5)
    rnd = random.Random(1)
    objects = []  # bytes of each object, numbered from 1

    def add(body):
        objects.append(body)
        return len(objects)

    kids = []
    pages_ref = 2  # reserved below
    add(b"")  # 1: catalog
    add(b"")  # 2: pages
    for n in range(pages):
        pixels = rnd.randbytes(side * side * 3)
        image = add(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                    b"/BitsPerComponent 8 /Length %d >>\nstream\n" % (side, side, len(pixels)) + pixels + b"\nendstream")
        content = b"q 540 0 0 540 36 126 cm /Im0 Do Q"
        stream = add(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 %d 0 R >> >> "
                        b"/Contents %d 0 R >>" % (pages_ref, image, stream)))
    objects[0] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[1] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, b" ".join(b"%d 0 R" % k for k in kids))
    with open(path, "wb") as f:
        f.write(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(objects, 1):
            offsets.append(f.tell())
            f.write(b"%d 0 obj\n" % i + body + b"\nendobj\n")
        xref = f.tell()
        f.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
        for off in offsets:
            f.write(b"%010d 00000 n \n" % off)
        f.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref))
    return path


def web_process_rss(driver_pid):
    """Resident memory (MiB) of the WebKit web processes below the driver."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                fields = Path(f"/proc/{entry}/stat").read_text().rsplit(")", 1)[1].split()
                parents[int(entry)] = int(fields[1])
            except OSError:
                continue
    total = 0
    for pid in parents:
        p, chain = pid, set()
        while p in parents and p not in chain:
            chain.add(p)
            p = parents[p]
        if driver_pid not in chain:
            continue
        try:
            status = Path(f"/proc/{pid}/status").read_text()
        except OSError:
            continue
        if "Name:\tWebKitWebProces" in status:
            total += int(next(l for l in status.splitlines() if l.startswith("VmRSS:")).split()[1])
    return total / 1024


FIRST_PAGE = (
    "const done = arguments[0];"
    "window.__bench = {};"
    "window.__vellumo.listen('open-pending-files', () => { window.__bench.t0 ??= performance.now(); });"
    # A build whose security scan cannot check the file asks first: answer at once.
    "new MutationObserver(() => document.querySelector('[data-testid=security-proceed]')?.click())"
    "  .observe(document.body, {childList: true, subtree: true});"
    "const tick = () => { const img = document.querySelector('.pdf-page-wrapper[data-page=\"1\"] img.pdf-page-canvas');"
    "  if (img && img.complete && img.naturalWidth) { window.__bench.t1 = performance.now(); return; }"
    "  requestAnimationFrame(tick); };"
    "requestAnimationFrame(tick); done(true);"
)

SCROLL = (
    "const c = document.querySelector('.pdf-viewer-container'); window.__scroll = null;"
    "const done = (r) => { window.__scroll = r; };"
    "const inView = () => [...document.querySelectorAll('.pdf-page-wrapper')].filter(w => {"
    "  const r = w.getBoundingClientRect(), v = c.getBoundingClientRect();"
    "  return r.bottom > v.top && r.top < v.bottom; });"
    "const waits = []; let blank = 0;"
    "const step = async () => {"
    "  const start = performance.now();"
    "  while (inView().some(w => !w.querySelector('img.pdf-page-canvas')?.complete)) {"
    "    if (performance.now() - start > 10000) { blank++; break; }"
    "    await new Promise(r => setTimeout(r, 10)); }"
    "  waits.push(performance.now() - start);"
    "  if (c.scrollTop + c.clientHeight >= c.scrollHeight - 1) return done({waits, blank});"
    "  c.scrollTop += c.clientHeight; await new Promise(r => setTimeout(r, 16)); step(); };"
    "step(); return true;"
)


def measure(label, pdf, env):
    s = Session(str(BINARY), ["--automation"], env)
    try:
        s.wait_for("return !!window.__vellumo")
        s.execute_async(FIRST_PAGE)
        subprocess.run([str(BINARY), str(pdf)], env=env, timeout=60, check=True)
        times = s.wait_for("return window.__bench.t1 ? [window.__bench.t0, window.__bench.t1] : null", 300)
        first = (times[1] - times[0]) / 1000
        rss_first = web_process_rss(s.driver.pid)
        t = time.perf_counter()
        subprocess.run(["pdftoppm", "-f", "1", "-l", "1", "-r", "96", str(pdf), str(pdf.with_suffix(""))], check=True)
        reference = time.perf_counter() - t
        print(f"{label}: first page after {first:.2f} s, pdftoppm {reference:.2f} s, web process {rss_first:.0f} MiB",
              flush=True)
        s.execute(SCROLL)
        result = s.wait_for("return window.__scroll", 3600)
        waits = result["waits"]
        rss_scrolled = web_process_rss(s.driver.pid)
        print(f"{label}: {pdf.stat().st_size / 1e6:.1f} MB")
        print(f"  first page painted after {first:.2f} s; pdftoppm -f 1 -l 1 -r 96: {reference:.2f} s "
              f"(ratio {first / reference:.1f})")
        print(f"  web process: {rss_first:.0f} MiB after the first page, {rss_scrolled:.0f} MiB after scrolling")
        print(f"  scrolling, {len(waits)} views: wait for pictures median {statistics.median(waits):.0f} ms, "
              f"90th percentile {sorted(waits)[int(len(waits) * 0.9)]:.0f} ms, max {max(waits):.0f} ms; "
              f"views left blank: {result['blank']}")
    finally:
        s.close()


def main():
    tmp = Path(tempfile.mkdtemp(prefix="vellumo-bench-"))
    xvfb, display = start_xvfb()
    runtime = tmp / "run"
    runtime.mkdir(mode=0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "WAYLAND"))}
    env.update(DISPLAY=display, HOME=str(tmp), XDG_DATA_HOME=str(tmp / "data"), XDG_RUNTIME_DIR=str(runtime),
               NO_AT_BRIDGE="1", GDK_BACKEND="x11")
    try:
        measure("1,000 pages", thousand_pages(tmp / "thousand.pdf"), env)
        measure("pictures", pictures(tmp / "pictures.pdf"), env)
    finally:
        xvfb.terminate()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
