"""Page viewer figures of the real window, for a generated 1,000-page document, a
100 MB document of pictures and a book of about 350 pages made by LibreOffice:

- the time from the open request reaching the window (the event of a second
  launch) to the first page painted, against pdf.js alone in the same web view
  (open the bytes, draw page 1, show it) and `pdftoppm -f 1 -l 1 -r 96` of the
  same file; and that time split into stages (read and carried, checked,
  parsed, page list shown, page 1 drawn, painted);
- for the 1,000 pages, the time from a jump to page 500 to its picture;
- the resident memory of the web process after the first page;
- scrolling through every page one view at a time: the web process's resident
  memory before, at its peak and after, against pdf.js alone as a viewer in the
  same web view keeping 10 canvases (fresh windows, alternating, medians of five
  runs, the load beside them); how long the pages in view wait for their
  pictures, and whether any is left blank.

Prints figures; judges nothing.

    /usr/bin/python3 bench/viewer.py [--short] [--open-only | --scroll-only] [--runs N]
        [--scale N] [--thousand-only | --pictures-only | --book-only]
        (after ./scripts/test.sh has built; --open-only leaves out the scrolling,
        --scroll-only the opening; --runs: the scrolling's runs, 5 by default;
        --scale: device pixels per CSS pixel, GDK_SCALE's)
    /usr/bin/python3 bench/viewer.py --fair [--short] [--thousand-only | --pictures-only]

    /usr/bin/python3 bench/viewer.py --real [--short] [--launch-only] [--earlier BINARY]

--real: two scanned documents made as an office's scans are (pages of manuals that
came with the system printed to pictures, speckled, img2pdf, OCRmyPDF): the opening's
stages (unless --launch-only), then launch to page 1 painted, the file on the
program's command line, against pdf.js's generic viewer (pdfjs-dist's own viewer
components) opening the same file in MiniBrowser, the same WebKit in the same
compositing mode, drawing the same pixels (its scale set to ours × 72/96, which it
multiplies by 96/72), paint seen on the screen for both (the last change of a box at
the screen's centre, grabbed every 10 ms from the launch, bench/screen.py):
fresh launches alternating after one of each not counted, medians
of five (two with --short), the load and the web processes' memory beside them;
--earlier: another build's binary launched in turn too (before and after a change).

--fair: the opening alone, fairly paired, for the 1,000 pages and for about
100 MB of JPEG photographs (img2pdf, so pdf.js decodes every JPEG): each run
starts a fresh window for pdf.js alone and another for the program, in
alternating order; "cold" is the first thing a fresh window does, "warm" the
same done once more in that window (pdf.js on the same bytes; the program on
a copy of the file, a second document). Medians of at least five runs, the
load average beside them. With --short: two runs of small files (CI).
"""
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import time
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "e2e"))
from webdriver import Session, web_process_rss  # noqa: E402
from xvfb import bench_display  # noqa: E402
from screen import ScreenWatch  # noqa: E402

BINARY = Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build")) / "vellumo"


def thousand_pages(path, count=1000):
    ps = path.with_suffix(".ps")
    ps.write_text("/Helvetica findfont 24 scalefont setfont\n" + "\n".join(
        f"72 700 moveto (Page {n} of {count}) show 72 72 468 400 rectstroke showpage" for n in range(1, count + 1)))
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


def photographs(path, total=100 * 1000 * 1000, size=(3000, 2000)):
    """About `total` bytes of JPEG photographs as img2pdf embeds them (each one's
    JPEG as it is): ImageMagick's plasma fractal, whose smooth gradients and fine
    detail compress as a photograph does, at quality 90."""
    folder = path.parent / (path.stem + "-jpegs")
    folder.mkdir()
    made, n = 0, 0
    while made < total:
        jpeg = folder / f"{n:03d}.jpg"
        subprocess.run(["convert", "-seed", str(n + 1), "-size", f"{size[0]}x{size[1]}", "plasma:fractal",
                        "-blur", "0x0.6", "-quality", "90", str(jpeg)], check=True)
        made += jpeg.stat().st_size
        n += 1
    subprocess.run(["img2pdf", "-o", str(path), *sorted(str(p) for p in folder.iterdir())], check=True)
    shutil.rmtree(folder)
    return path


def png(path, w, h, seed):
    """A PNG picture of `w` by `h` pixels: a colour gradient with noise."""
    rnd = random.Random(seed)
    rows = []
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            row += bytes(((x * 255 // w + rnd.randrange(40)) % 256, (y * 255 // h) % 256, (seed * 37 + rnd.randrange(60)) % 256))
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))

def book(path, chapters=44):
    """A book of about 350 pages (text set by LibreOffice from HTML, a picture every few pages)."""
    work = path.parent / "book"
    work.mkdir(exist_ok=True)
    rnd = random.Random(7)
    words = ("the of and a to in is was that for on with as by at from his her it an were which this be "
             "are have had one all their there been when who will more no if out so said what up its about "
             "into than them can only other new some could time these two may then do first any my now such "
             "like our over man me even most made after also did many before must through back years where "
             "much your way well down should because each just those people how too little state good very "
             "make world still own see men work long get here between both life being under never day same").split()
    parts = ["<html><head><meta charset='utf-8'><style>body{font-family:'DejaVu Serif';font-size:11pt}"
             "img{width:14cm}</style></head><body>"]
    for c in range(1, chapters + 1):
        parts.append(f"<h1 style='page-break-before:always'>Chapter {c}</h1>")
        for p in range(60):
            if p % 20 == 10:
                pic = work / f"pic{c}_{p}.png"
                png(pic, 320, 200, c * 100 + p)
                parts.append(f"<p><img src='{pic.name}'></p>")
            sentence = " ".join(rnd.choice(words) for _ in range(rnd.randrange(60, 140)))
            parts.append(f"<p>{sentence.capitalize()}.</p>")
    parts.append("</body></html>")
    (work / "book.html").write_text("\n".join(parts))
    profile = work / "profile"
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to",
                    "pdf:writer_web_pdf_Export", "--outdir", str(work), str(work / "book.html")],
                   check=True, capture_output=True, timeout=600)
    (work / "book.pdf").rename(path)
    return path


FIRST_PAGE = (
    "const done = arguments[0];"
    "window.__bench = {ipc: [], notes: [], ranged: 0, pieces: 0};"
    "window.__vellumo.listen('open-pending-files', () => { window.__bench.t0 ??= performance.now(); });"
    # The document core's own steps (parse), and every IPC request's timing
    # (the page's IPC client posts each request to its window with the port of
    # a new channel; the reply, body read, arrives on that channel's other port).
    "window.__vellumo.documentCore().then(core => core.setDiagnosticsSink((stage, detail) =>"
    "  window.__bench.notes.push([stage, detail, performance.now()])));"
    "const asked = new WeakMap(); let last = null;"
    "const Channel = window.MessageChannel;"
    "window.MessageChannel = function () { last = new Channel(); return last; };"
    "const posted = window.postMessage;"
    "window.postMessage = function (message, ...rest) {"
    "  const request = message && message.__vellumoIpc;"
    "  if (request && last) asked.set(last.port1, [request.name, performance.now()]);"
    # What pdf.js asked for by ranges, and the whole bytes' pieces (4 MiB each, aligned).
    "  if (request && request.name === 'read_document_range') {"
    "    const a = JSON.parse(request.body), n = a.end - a.begin;"
    "    if (a.begin % 4194304 === 0 && (n === 4194304 || a.end === window.__bench.size)) window.__bench.pieces += n;"
    "    else window.__bench.ranged += n; }"
    "  return posted.call(this, message, ...rest); };"
    "const onmessage = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');"
    "Object.defineProperty(MessagePort.prototype, 'onmessage', {...onmessage, set(fn) {"
    "  onmessage.set.call(this, fn && ((e) => { const a = asked.get(this);"
    "    if (a) window.__bench.ipc.push([a[0], a[1], performance.now()]); return fn(e); })); }});"
    # A build whose security scan cannot check the file asks first: answer at once.
    "new MutationObserver(() => document.querySelector('[data-testid=security-proceed]')?.click())"
    "  .observe(document.body, {childList: true, subtree: true});"
    "const tick = () => { const c = document.querySelector('.pdf-page-wrapper[data-page=\"1\"] canvas.pdf-page-canvas');"
    "  window.__bench.shell ??= document.querySelector('.pdf-page-wrapper') ? performance.now() : undefined;"
    "  if (c && c.width) { window.__bench.t1 = performance.now();"
    "    requestAnimationFrame(() => requestAnimationFrame(() => { window.__bench.t2 = performance.now(); })); return; }"
    "  requestAnimationFrame(tick); };"
    "requestAnimationFrame(tick); done(true);"
)

# pdf.js alone in the same web view, through the program's own door to it: the
# bytes (read beforehand, not timed) opened, page 1 drawn on a canvas at the
# viewer's zoom, shown, painted.
PDFJS_ALONE = (
    "const [path, zoom, done] = arguments;"
    "(async () => { const core = await window.__vellumo.documentCore();"
    "  const bytes = await window.__vellumo.invoke('read_pdf_file', {path});"
    "  const a = performance.now();"
    "  const doc = await core.openPdfJs(bytes); const page = await doc.getPage(1);"
    "  const vp = page.getViewport({scale: zoom * devicePixelRatio});"
    "  const c = document.createElement('canvas'); c.width = vp.width; c.height = vp.height;"
    "  c.style.cssText = 'position:fixed;left:0;top:0;width:' + vp.width / devicePixelRatio + 'px';"
    "  await page.render({canvas: c, viewport: vp}).promise; document.body.appendChild(c);"
    "  await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
    "  const t = performance.now() - a; c.remove(); c.width = 0; await core.closePdfJs(doc); done(t); })()"
    "  .catch(e => done(String(e)));"
)

# The same through pdf.js's range loading: the bytes are not read beforehand;
# pdf.js asks the back end for the pieces it needs (timed from the start), as a
# document URL with range requests would serve them.
PDFJS_RANGES = (
    "const [path, size, zoom, done] = arguments;"
    "(async () => { const a = performance.now(); let asked = 0;"
    "  const doc = await window.__vellumo.pdfjsByRanges(size, (begin, end) => {"
    "    asked += end - begin; return window.__vellumo.invoke('automation_file_range', {path, begin, length: end - begin}); });"
    "  const page = await doc.getPage(1);"
    "  const vp = page.getViewport({scale: zoom * devicePixelRatio});"
    "  const c = document.createElement('canvas'); c.width = vp.width; c.height = vp.height;"
    "  c.style.cssText = 'position:fixed;left:0;top:0;width:' + vp.width / devicePixelRatio + 'px';"
    "  await page.render({canvas: c, viewport: vp}).promise; document.body.appendChild(c);"
    "  await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
    "  const t = performance.now() - a; c.remove(); c.width = 0; await (await window.__vellumo.documentCore()).closePdfJs(doc); done([t, asked]); })()"
    "  .catch(e => done(String(e)));"
)

# The viewer's zoom on opening (the default preference).
ZOOM = 1.25

JUMP = (
    "const [n, done] = arguments; const c = document.querySelector('.pdf-viewer-container');"
    "const page = () => document.querySelector(`.pdf-page-wrapper[data-page='${n}']`);"
    "const a = performance.now(); window.__bench.jump = a; c.scrollTop = page().offsetTop - 20;"
    # The page becomes a component as it comes near the view: look it up anew.
    "const tick = () => { window.__bench.jumpMounted ??= page().classList.contains('pdf-page-far') ? undefined : performance.now();"
    "  if (page().querySelector('canvas.pdf-page-canvas')?.width) return done(performance.now() - a);"
    "  if (performance.now() - a > 30000) return done(null); requestAnimationFrame(tick); };"
    "requestAnimationFrame(tick);"
)


def jump_stages(bench, n):
    """The jump's stages, in seconds from the scroll: the page a component of its
    own (seen in a frame), its render asked, its canvas drawn."""
    a = bench["jump"]
    asked = [t for s, d, t in bench["notes"] if s == "render/page" and d == str(n) and t >= a]
    drawn = [t for s, d, t in bench["notes"] if s == f"render/canvas {n}" and d.startswith("finished") and t >= a]
    def since(t):
        return f"{(t - a) / 1000:.2f}" if t is not None else "-"
    return (f"page mounted {since(bench.get('jumpMounted'))}, render asked {since(asked[0] if asked else None)}, "
            f"drawn {since(drawn[0] if drawn else None)}")

# Scrolls a container through every page one view at a time: at each view,
# waits until every page in view has a drawn canvas (10 s at most: a view left
# blank), then scrolls on by the view's height. The same for both viewers.
SCROLL = (
    "const [container, pages, canvas] = arguments;"
    "const c = document.querySelector(container); window.__scroll = null;"
    "const done = (r) => { window.__scroll = r; };"
    "c.scrollTop = 0;"
    "const inView = () => [...c.querySelectorAll(pages)].filter(w => {"
    "  const r = w.getBoundingClientRect(), v = c.getBoundingClientRect();"
    "  return r.bottom > v.top && r.top < v.bottom; });"
    "const waits = []; let blank = 0;"
    "const step = async () => {"
    "  const start = performance.now();"
    "  while (inView().some(w => !w.querySelector(canvas)?.width)) {"
    "    if (performance.now() - start > 10000) { blank++; break; }"
    "    await new Promise(r => setTimeout(r, 10)); }"
    "  waits.push(performance.now() - start);"
    "  if (c.scrollTop + c.clientHeight >= c.scrollHeight - 1) return done({waits, blank});"
    "  c.scrollTop += c.clientHeight; await new Promise(r => setTimeout(r, 16)); step(); };"
    "step(); return true;"
)
OUR_PAGES = (".pdf-viewer-container", ".pdf-page-wrapper", "canvas.pdf-page-canvas")

# pdf.js alone as a viewer in the same web view, through the program's own door
# to it: a scrolling box where the program's page view stands (same place and
# size), one place per page at page 1's size, the pages in view and the next
# one drawn at the viewer's zoom (two at a time), the 10 canvases drawn last
# kept; a canvas dropped is zeroed and its page cleaned up. With `text`, each
# page drawn also has its text and annotations read and a layer of one span
# per text run, dropped with its canvas.
PDFJS_VIEWER = (
    "const [path, zoom, box, text, done] = arguments;"
    "(async () => { const core = await window.__vellumo.documentCore();"
    "  const bytes = await window.__vellumo.invoke('read_pdf_file', {path});"
    "  const doc = await core.openPdfJs(bytes);"
    "  const size = (await doc.getPage(1)).getViewport({scale: zoom});"
    "  const c = document.createElement('div'); c.className = 'bench-pdfjs';"
    "  c.style.cssText = `position:fixed;left:${box[0]}px;top:${box[1]}px;width:${box[2]}px;"
    "    height:${box[3]}px;overflow:auto;z-index:10000;background:#777`;"
    "  const places = [];"
    "  for (let n = 1; n <= doc.numPages; n++) { const w = document.createElement('div'); w.className = 'bench-page';"
    "    w.style.cssText = `width:${size.width}px;height:${size.height}px;margin:0 auto 8px;background:#fff;position:relative`;"
    "    c.appendChild(w); places.push(w); }"
    "  document.body.appendChild(c);"
    "  const kept = [], busy = new Set();"
    "  const drawn = (n) => kept.some(k => k[0] === n);"
    "  const draw = async (n) => { busy.add(n);"
    "    try { const page = await doc.getPage(n); const vp = page.getViewport({scale: zoom * devicePixelRatio});"
    "      const cv = document.createElement('canvas'); cv.width = vp.width; cv.height = vp.height;"
    "      cv.style.cssText = 'width:100%;height:100%;display:block';"
    "      await page.render({canvas: cv, viewport: vp}).promise;"
    "      places[n - 1].appendChild(cv);"
    "      let layer = null;"
    "      if (text) { const [content] = await Promise.all([page.getTextContent(), page.getAnnotations()]);"
    "        const t = page.getViewport({scale: zoom}); layer = document.createElement('div');"
    "        layer.style.cssText = 'position:absolute;inset:0;color:transparent';"
    "        for (const item of content.items) { if (!item.str) continue; const span = document.createElement('span');"
    "          const [x, y] = t.convertToViewportPoint(item.transform[4], item.transform[5]);"
    "          span.textContent = item.str; span.style.cssText = `position:absolute;left:${x}px;top:${y - item.height * zoom}px;"
    "            font-size:${item.height * zoom}px;white-space:pre`; layer.appendChild(span); }"
    "        places[n - 1].appendChild(layer); }"
    "      kept.push([n, cv, page, layer]);"
    "      while (kept.length > 10) { const [, old, p, l] = kept.shift(); old.remove(); l?.remove(); old.width = 0; old.height = 0; p.cleanup(); }"
    "    } finally { busy.delete(n); update(); } };"
    "  const update = () => { const pitch = size.height + 8;"
    "    const first = Math.floor(c.scrollTop / pitch), last = Math.floor((c.scrollTop + c.clientHeight) / pitch) + 1;"
    "    for (let n = first + 1; n <= Math.min(last + 1, doc.numPages) && busy.size < 2; n++)"
    "      if (!drawn(n) && !busy.has(n)) void draw(n); };"
    "  c.addEventListener('scroll', update); update(); done(true); })().catch(e => done(String(e)));"
)
PDFJS_PAGES = (".bench-pdfjs", ".bench-page", "canvas")


def scroll_through(s, pages):
    """Scrolls through every page; (peak and after resident memory of the web
    process in MiB, the scroll's result)."""
    s.execute(SCROLL, *pages)
    peak = web_process_rss(s.driver.pid)
    while True:
        result = s.execute("return window.__scroll")
        peak = max(peak, web_process_rss(s.driver.pid))
        if result:
            return peak, web_process_rss(s.driver.pid), result
        time.sleep(0.2)


def alternating(steps, runs, env):
    """Runs each step in a fresh window, `runs` times, the order reversed every
    other run; answers the one-minute load average as each window started."""
    loads = []
    for run in range(runs):
        for step in (steps if run % 2 == 0 else steps[::-1]):
            loads.append(os.getloadavg()[0])
            s = Session(str(BINARY), ["--automation"], env)
            try:
                s.wait_for("return !!window.__vellumo")
                step(s)
            finally:
                s.close()
    return loads


def scroll_memory(label, pdf, env, runs):
    """The web process's memory while scrolling through every page, ours against
    pdf.js alone as a viewer keeping 10 canvases, without a text layer and with
    one (its pages' text and annotations read, one span per text run, as the
    program's own page does): each run a fresh window for each, in alternating
    order (ours first in the first run, which measures the page view's box the
    peers stand in)."""
    figures = {"ours": [], "pdf.js": [], "pdf.js with text": []}
    loads, box = [], None

    def ours(s):
        nonlocal box
        s.execute_async(ARM_OPEN)
        subprocess.run([str(BINARY), str(pdf)], env=env, timeout=60, check=True)
        s.wait_for("return window.__open.t2 ? true : null", 300)
        time.sleep(1)
        box = s.execute("const r = document.querySelector('.pdf-viewer-container').getBoundingClientRect();"
                        "return [r.left, r.top, r.width, r.height]")
        first = web_process_rss(s.driver.pid)
        figures["ours"].append((first, *scroll_through(s, OUR_PAGES)))

    def alone(text):
        def step(s):
            r = s.execute_async(PDFJS_VIEWER, str(pdf), ZOOM, box, text)
            if r is not True:
                raise RuntimeError(f"pdf.js alone failed: {r}")
            s.wait_for("return document.querySelector('.bench-pdfjs canvas')?.width ? true : null", 60)
            time.sleep(1)
            first = web_process_rss(s.driver.pid)
            figures["pdf.js with text" if text else "pdf.js"].append((first, *scroll_through(s, PDFJS_PAGES)))
        return step

    loads += alternating([ours, alone(False), alone(True)], runs, env)
    print(f"{label}, scrolling through every page one view at a time: web process resident memory, "
          f"medians of {runs} alternating runs (load average {min(loads):.1f}-{max(loads):.1f}):")
    med = {k: [statistics.median(r[i] for r in v) for i in range(3)] for k, v in figures.items()}
    for i, what in ((0, "before scrolling"), (1, "peak"), (2, "after")):
        a, b, c = med["ours"][i], med["pdf.js"][i], med["pdf.js with text"][i]
        print(f"  {what}: ours {a:.0f} MiB; pdf.js alone keeping 10 canvases {b:.0f} MiB (ratio {a / b:.2f}), "
              f"with their text layers {c:.0f} MiB (ratio {a / c:.2f})")
    for name, v in figures.items():
        waits = [w for r in v for w in r[3]["waits"]]
        print(f"  {name}: peaks {[round(r[1]) for r in v]}; {len(waits) // runs} views a run, wait for pictures "
              f"median {statistics.median(waits):.0f} ms, 90th percentile {sorted(waits)[int(len(waits) * 0.9)]:.0f} ms, "
              f"max {max(waits):.0f} ms; views left blank {[r[3]['blank'] for r in v]}", flush=True)


READS = frozenset({"get_pending_file_data", "read_pdf_file"})
# A large file read in parts: its ranges, pdf.js's and the whole bytes' pieces.
RANGES = frozenset({"read_document_range"})


def seconds(ms):
    return ms / 1000 if ms is not None else None


def stages(bench):
    """The open's stages, in seconds from the hand-over: the document read and
    carried into the page, the back end's checks, pdf.js's parse in the document
    core, the viewer made and mounted, the page list shown, page 1 asked of the
    viewer, its pdf.js page read, drawn on its canvas, the canvas in the page
    ("first render"), page 1 painted; for a large file read in parts also the
    whole bytes arrived (after page 1, as a rule)."""
    t0 = bench["t0"]
    parse = [t for stage, detail, t in bench["notes"] if stage == "open/parse" and detail.startswith("finished")]
    parsed = parse[0] if parse else bench["t1"]
    # The requests of this opening: from the hand-over to the parse's end (the
    # queue is asked again afterwards, and answers that it is empty).
    ipc = [(n, a, e) for n, a, e in bench["ipc"] if a >= t0 and a <= parsed]
    ranges = [e for n, a, e in bench["ipc"] if n in RANGES and a >= t0]
    def end_of(names):
        ends = [e for n, _, e in ipc if n in names]
        return (min(ends) if names == READS else max(ends)) - t0 if ends else None
    def note(stage, prefix):
        at = [t for s, detail, t in bench["notes"] if s == stage and detail.startswith(prefix)]
        return (at[0] - t0) / 1000 if at else None
    def step(detail):
        at = [t for s, d, t in bench["notes"] if s == "view/first-page/step" and d == detail]
        return (at[0] - t0) / 1000 if at else None
    return {
        "read+transfer": seconds(end_of(READS)),
        "checks": seconds(end_of({"is_pdf_encrypted", "scan_pdf_security", "inspect_pdf_forms", "decrypt_pdf"})),
        "parse": (parse[0] - t0) / 1000 if parse else None,
        "page 1 drawing ahead": note("view/drawn-ahead", "started"),
        "drawn ahead": note("view/drawn-ahead", "drawn"),
        "viewer made": note("view/created", ""),
        "viewer mounted": note("view/mounted", ""),
        "pages shown": (bench["shell"] - t0) / 1000 if bench.get("shell") else None,
        "page 1 asked": note("view/first-page", "started"),
        "page 1 read": step("page read"),
        "page 1 taken drawn": step("drawn ahead"),
        "page 1 drawn": step("drawn"),
        "first render": (bench["t1"] - t0) / 1000,
        "painted": (bench["t2"] - t0) / 1000,
        "whole bytes arrived": (max(ranges) - t0) / 1000 if ranges else None,
    }


def serial_left(split):
    """What of the open still waits for the checks: from their last answer to
    page 1 painted, and whether page 1 was drawn (ahead) before they answered."""
    checks, painted, ahead = split["checks"], split["painted"], split["drawn ahead"]
    if checks is None:
        return "after the checks: - (no check seen)"
    drawn = ("page 1 drawn ahead before the checks answered" if ahead is not None and ahead <= checks
             else "page 1 drawn ahead after the checks answered" if ahead is not None else "page 1 not drawn ahead")
    return (f"after the checks: {painted - checks:.2f} s of {painted:.2f} s left serial (the checks' answer to "
            f"page 1 painted); {drawn}")


def measure(label, pdf, env, jump_to=None):
    s = Session(str(BINARY), ["--automation"], env)
    try:
        s.wait_for("return !!window.__vellumo")
        # pdf.js alone first, warm (its worker started, its data files fetched),
        # then the program's open in the same warm window.
        s.execute_async(PDFJS_ALONE, str(pdf), ZOOM)
        alone = statistics.median(s.execute_async(PDFJS_ALONE, str(pdf), ZOOM) for _ in range(3)) / 1000
        by_ranges = [s.execute_async(PDFJS_RANGES, str(pdf), pdf.stat().st_size, ZOOM) for _ in range(3)]
        if any(isinstance(r, str) for r in by_ranges):
            raise RuntimeError(f"pdf.js by ranges failed: {by_ranges}")
        ranges = statistics.median(r[0] for r in by_ranges) / 1000
        ranges_read = max(r[1] for r in by_ranges) / 1e6
        s.execute_async(FIRST_PAGE)
        s.execute(f"window.__bench.size = {pdf.stat().st_size}")
        subprocess.run([str(BINARY), str(pdf)], env=env, timeout=60, check=True)
        s.wait_for("return window.__bench.t2 ? true : null", 300)
        # Read in parts: the whole bytes' pieces until the last.
        s.wait_for(f"return window.__bench.pieces >= {pdf.stat().st_size} || !window.__bench.ipc.some("
                   "r => r[0] === 'read_document_range') ? true : null", 300)
        bench = s.execute("return window.__bench")
        split = stages(bench)
        first = split["painted"]
        rss_first = web_process_rss(s.driver.pid)
        t = time.perf_counter()
        subprocess.run(["pdftoppm", "-f", "1", "-l", "1", "-r", "96", str(pdf), str(pdf.with_suffix(""))], check=True)
        reference = time.perf_counter() - t
        jump = s.execute_async(JUMP, jump_to) if jump_to else None
        print(f"{label}: {pdf.stat().st_size / 1e6:.1f} MB")
        print(f"  first page painted {first:.2f} s after the hand-over; pdf.js alone in the same web view "
              f"{alone:.2f} s (ratio {first / alone:.1f}); pdftoppm -f 1 -l 1 -r 96 {reference:.3f} s "
              f"(ratio {first / reference:.0f})")
        print(f"  pdf.js by ranges through the IPC, nothing read beforehand: page 1 shown in {ranges:.2f} s, "
              f"{ranges_read:.1f} MB asked (ratio to pdf.js alone {ranges / alone:.1f})")
        size = pdf.stat().st_size
        road = (f"read in parts: {bench['ranged'] / 1e6:.1f} MB asked by pdf.js's ranges, the whole "
                f"{bench['pieces'] / 1e6:.1f} MB once in pieces"
                if split["whole bytes arrived"] is not None
                else f"read whole: {pdf.stat().st_size / 1e6:.1f} MB in one reply")
        print(f"  crossed the IPC for the open: {road}")
        print("  stages (s from the hand-over): " + ", ".join(
            f"{k} {v:.2f}" if v is not None else f"{k} -" for k, v in split.items()))
        print("  " + serial_left(split))
        if jump_to:
            print(f"  page {jump_to} drawn {jump / 1000:.2f} s after the jump "
                  f"({jump_stages(s.execute('return window.__bench'), jump_to)})" if jump is not None
                  else f"  page {jump_to} not drawn within 30 s of the jump")
        print(f"  web process: {rss_first:.0f} MiB after the first page", flush=True)
    finally:
        s.close()


# Armed before a hand-over in the program's window: t0 when the open request
# arrives, t2 two frames after a page-1 picture that was not there before has
# been drawn (painted).
ARM_OPEN = (
    "const done = arguments[0]; window.__open = {};"
    "document.querySelectorAll('canvas.pdf-page-canvas').forEach(c => c.dataset.before = '1');"
    "window.__openListened ??= window.__vellumo.listen('open-pending-files', () => {"
    "  window.__open.t0 ??= performance.now(); });"
    "new MutationObserver(() => document.querySelector('[data-testid=security-proceed]')?.click())"
    "  .observe(document.body, {childList: true, subtree: true});"
    "const tick = () => { const c = document.querySelector("
    "  '.pdf-page-wrapper[data-page=\"1\"] canvas.pdf-page-canvas:not([data-before])');"
    "  if (c && c.width) { requestAnimationFrame(() => requestAnimationFrame(() => {"
    "    window.__open.t2 = performance.now(); })); return; }"
    "  requestAnimationFrame(tick); };"
    "requestAnimationFrame(tick); done(true);"
)


def fair(label, pdf, env, runs):
    """Cold against cold and warm against warm, fresh windows in alternating order."""
    second = pdf.with_name(pdf.stem + "-again.pdf")
    shutil.copyfile(pdf, second)
    figures = {"ours cold": [], "ours warm": [], "alone cold": [], "alone warm": []}
    loads = []

    def ours(s):
        for path, key in ((pdf, "ours cold"), (second, "ours warm")):
            s.execute_async(ARM_OPEN)
            subprocess.run([str(BINARY), str(path)], env=env, timeout=60, check=True)
            s.wait_for("return window.__open.t2 ? true : null", 300)
            o = s.execute("return window.__open")
            figures[key].append((o["t2"] - o["t0"]) / 1000)

    def alone(s):
        for key in ("alone cold", "alone warm"):
            t = s.execute_async(PDFJS_ALONE, str(pdf), ZOOM)
            if isinstance(t, str):
                raise RuntimeError(f"pdf.js alone failed: {t}")
            figures[key].append(t / 1000)

    loads += alternating([ours, alone], runs, env)
    m = {k: statistics.median(v) for k, v in figures.items()}
    print(f"{label}: {pdf.stat().st_size / 1e6:.1f} MB, page 1 painted, medians of {runs} alternating runs "
          f"(load average {min(loads):.1f}-{max(loads):.1f}):")
    for state in ("cold", "warm"):
        a, b = m[f"ours {state}"], m[f"alone {state}"]
        print(f"  {state}: ours {a:.2f} s, pdf.js alone in the same web view {b:.2f} s (ratio {a / b:.1f}); "
              f"ours {[round(x, 2) for x in figures[f'ours {state}']]}, "
              f"pdf.js {[round(x, 2) for x in figures[f'alone {state}']]}", flush=True)


MINIBROWSER = Path("/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
PDFJS_DIST = ROOT / "web" / "node_modules" / "pdfjs-dist"


def scanned(path, source, pages, dpi, colour):
    """A scanned document as a scanner's software makes one: each page of
    `source` (a document that came with the system, or a Ghostscript page when
    it is missing) printed to a picture at `dpi`, turned a little, speckled and
    kept as a JPEG, the pictures put in a PDF by img2pdf, then given a text
    layer by OCRmyPDF (Tesseract), as an office's scans are."""
    work = path.parent / (path.stem + "-scan")
    work.mkdir()
    if not Path(source).exists():
        source = thousand_pages(work / "source.pdf", pages)
    subprocess.run(["pdftoppm", "-f", "1", "-l", str(pages), "-r", str(dpi), *([] if colour else ["-gray"]),
                    str(source), str(work / "p")], check=True)
    shots = sorted(work.glob("p-*"))
    for i, shot in enumerate(shots):
        subprocess.run(["convert", str(shot), "-background", "white", "-rotate", f"{(i % 5 - 2) * 0.3:.1f}",
                        "-attenuate", "0.4", "+noise", "Gaussian", "-quality", "85", str(shot.with_suffix(".jpg"))],
                       check=True)
    raw = work / "raw.pdf"
    subprocess.run(["img2pdf", "--pagesize", "A4", "-o", str(raw), *sorted(str(p) for p in work.glob("p-*.jpg"))],
                   check=True)
    made = subprocess.run(["ocrmypdf", "-q", "--output-type", "pdf", "--optimize", "0", "--jobs", "4",
                           str(raw), str(path)], capture_output=True)
    if made.returncode != 0:  # OCRmyPDF missing or failing: the scans without their text.
        shutil.copyfile(raw, path)
    shutil.rmtree(work)
    return path


# pdf.js's generic viewer as its package ships it (pdfjs-dist's web/pdf_viewer
# components: the viewer, its event bus and link service, the page views),
# opening one file by its URL at the program's opening zoom, and noting when
# page 1 is painted (two frames after pdf.js says it rendered it).
PDFJS_VIEWER_PAGE = """<!doctype html><meta charset=utf-8><title>pdf.js viewer</title>
<link rel=stylesheet href="/pdfjs/web/pdf_viewer.css">
<style>body{margin:0} #viewerContainer{position:absolute;inset:0;overflow:auto}</style>
<div id=viewerContainer><div id=viewer class=pdfViewer></div></div>
<script type=module>
import * as pdfjsLib from "/pdfjs/build/pdf.mjs";
pdfjsLib.GlobalWorkerOptions.workerSrc = "/pdfjs/build/pdf.worker.mjs";
const { EventBus, PDFLinkService, PDFViewer } = await import("/pdfjs/web/pdf_viewer.mjs");
const eventBus = new EventBus();
const linkService = new PDFLinkService({ eventBus });
const container = document.getElementById("viewerContainer");
const viewer = new PDFViewer({ container, eventBus, linkService });
linkService.setViewer(viewer);
eventBus.on("pagesinit", () => { viewer.currentScaleValue = "%(zoom)s"; });
eventBus.on("pagerendered", (e) => {
  if (e.pageNumber !== 1 || window.__painted) return;
  requestAnimationFrame(() => requestAnimationFrame(() => {
    window.__painted = performance.timeOrigin + performance.now(); }));
});
const doc = await pdfjsLib.getDocument({ url: "/file.pdf", cMapUrl: "/pdfjs/cmaps/", cMapPacked: true,
  standardFontDataUrl: "/pdfjs/standard_fonts/" }).promise;
viewer.setDocument(doc);
linkService.setDocument(doc, null);
</script>
"""

# Armed in the program's window as soon as a script can run there: the time
# (ms since the epoch) two frames after page 1's picture first has a size;
# `early` says whether it was armed before that picture was there.
LAUNCH_PAINTED = (
    "if (!window.__launch) { const c0 = document.querySelector('.pdf-page-wrapper[data-page=\"1\"] canvas.pdf-page-canvas');"
    "  window.__launch = {early: !(c0 && c0.width)};"
    "  document.querySelector('[data-testid=security-proceed]')?.click();"
    "  const tick = () => { document.querySelector('[data-testid=security-proceed]')?.click();"
    "    const c = document.querySelector('.pdf-page-wrapper[data-page=\"1\"] canvas.pdf-page-canvas');"
    "    if (c && c.width) { requestAnimationFrame(() => requestAnimationFrame(() => {"
    "      window.__launch.t2 = performance.timeOrigin + performance.now(); })); return; }"
    "    requestAnimationFrame(tick); };"
    "  requestAnimationFrame(tick); }"
    "return window.__launch.t2 ? window.__launch : null;"
)


def serve_viewer(folder, zoom):
    """A loopback HTTP server of pdf.js's viewer page, the package and /file.pdf
    (a link to the file shown); answers (server, the page's URL)."""
    import functools
    import http.server
    import threading
    (folder / "index.html").write_text(PDFJS_VIEWER_PAGE % {"zoom": zoom})
    if not (folder / "pdfjs").exists():
        (folder / "pdfjs").symlink_to(PDFJS_DIST)

    class Quiet(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".mjs": "text/javascript"}

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=str(folder)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/index.html"


def launched(label, files, env, runs, earlier=None):
    """Launch to page 1 painted, ours (the file on the command line) against
    pdf.js's generic viewer in MiniBrowser (its page's URL on the command line
    of the driver's session), each a fresh launch through WebKitWebDriver, in
    the same compositing mode, alternating, after one launch of each not
    counted; medians with the load. `earlier`: another build of the program
    (its binary), launched in turn with the two (a before-and-after figure)."""
    folder = files[0].parent / "pdfjs-viewer"
    folder.mkdir(exist_ok=True)
    # pdf.js's viewer multiplies its scale by 96/72 (CSS pixels per point):
    # the same pixels as ours at ZOOM.
    server, url = serve_viewer(folder, ZOOM * 72 / 96)
    watch = None
    grabs = {"seen": 0, "unseen": 0}
    log = files[0].parent / "first-launch"
    log.mkdir(exist_ok=True)
    try:
        # The program's own compositing choice, given to MiniBrowser (as bench/startup.py does).
        s = Session(str(BINARY), ["--automation"], env, folder=str(log))
        s.wait_for("return !!window.__vellumo")
        s.close()
        compositing = "on" if "vellumo: compositing on" in (log / "output.log").read_text(errors="replace") else "off"
        peer_env = {k: v for k, v in env.items() if k not in ("WEBKIT_FORCE_COMPOSITING_MODE",
                                                                "WEBKIT_DISABLE_COMPOSITING_MODE")}
        peer_env["WEBKIT_FORCE_COMPOSITING_MODE" if compositing == "on" else "WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"

        # Paint is seen on the screen for both sides: the last change of a box at
        # the screen's centre (the page's pixels), grabbed every 10 ms from the
        # launch; the page's own signal only says when to stop looking.
        def on_screen(started, signalled):
            time.sleep(0.4)
            seen = watch.stop()
            grabs["seen" if seen.last_change else "unseen"] += 1
            return (seen.last_change if seen.last_change else signalled) - started

        def ours(pdf, binary=BINARY):
            nonlocal watch
            watch = ScreenWatch(env["DISPLAY"]).start()
            started = time.time()
            s = Session(str(binary), ["--automation", str(pdf)], env)
            try:
                o = s.wait_for(LAUNCH_PAINTED, 120)
                return (on_screen(started, o["t2"] / 1000), web_process_rss(s.driver.pid), o["early"])
            finally:
                s.close()

        def peer(pdf):
            nonlocal watch
            link = folder / "file.pdf"
            link.unlink(missing_ok=True)
            link.symlink_to(pdf)
            watch = ScreenWatch(env["DISPLAY"]).start()
            started = time.time()
            s = Session(str(MINIBROWSER), ["--automation"], peer_env)
            try:
                s._call("POST", f"/session/{s.id}/url", {"url": url})
                painted = s.wait_for("return window.__painted || null", 120)
                return (on_screen(started, painted / 1000), web_process_rss(s.driver.pid), True)
            finally:
                s.close()

        for pdf in files:
            peer(pdf)
            ours(pdf)  # one launch of each, not counted: the same warm file cache and fonts
            figures, loads = {"ours": [], "pdf.js": [], "earlier": []}, []
            if earlier:
                ours(pdf, earlier)
            for run in range(runs):
                sides = [("ours", ours), ("pdf.js", peer)]
                if earlier:
                    sides.insert(1, ("earlier", lambda pdf: ours(pdf, earlier)))
                for name, side in (sides if run % 2 == 0 else sides[::-1]):
                    loads.append(os.getloadavg()[0])
                    figures[name].append(side(pdf))
            reference = []
            for _ in range(runs):
                t = time.perf_counter()
                subprocess.run(["pdftoppm", "-f", "1", "-l", "1", "-r", "96", str(pdf), str(pdf.with_suffix(""))],
                               check=True)
                reference.append(time.perf_counter() - t)
            a, b = (statistics.median(x[0] for x in figures[k]) for k in ("ours", "pdf.js"))
            ma, mb = (statistics.median(x[1] for x in figures[k]) for k in ("ours", "pdf.js"))
            pages = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True).stdout
            count = next((l.split()[-1] for l in pages.splitlines() if l.startswith("Pages:")), "?")
            print(f"{label} {pdf.name}: {pdf.stat().st_size / 1e6:.1f} MB, {count} pages; launch to page 1 painted, "
                  f"medians of {runs} alternating launches, compositing {compositing} on both sides "
                  f"(load average {min(loads):.1f}-{max(loads):.1f}):")
            print(f"  ours {a:.2f} s, pdf.js's generic viewer in MiniBrowser {b:.2f} s (ratio {a / b:.2f}); "
                  f"pdftoppm -f 1 -l 1 -r 96 {statistics.median(reference):.3f} s; "
                  f"web process {ma:.0f} MiB against {mb:.0f} MiB; "
                  f"ours {[round(x[0], 2) for x in figures['ours']]}, pdf.js {[round(x[0], 2) for x in figures['pdf.js']]}"
                  + ("" if all(x[2] for x in figures["ours"]) else " (some of ours armed late)")
                  + f"; paint seen on the screen in {grabs['seen']} launches, by the page's own signal in "
                  f"{grabs['unseen']}", flush=True)
            if earlier:
                e = statistics.median(x[0] for x in figures["earlier"])
                print(f"  the earlier build {earlier}: {e:.2f} s (ratio {e / b:.2f}); "
                      f"{[round(x[0], 2) for x in figures['earlier']]}", flush=True)
    finally:
        server.shutdown()


def main():
    tmp, xvfb, env = bench_display()
    # --scale N: the window at N device pixels per CSS pixel (GDK_SCALE).
    if "--scale" in sys.argv:
        env["GDK_SCALE"] = sys.argv[sys.argv.index("--scale") + 1]
    # --short: small documents, only to show that the benchmark runs (CI).
    short = "--short" in sys.argv
    try:
        if "--real" in sys.argv:
            # Two scanned documents: a long grey one at 300 dpi and a short colour one at 200 dpi.
            runs = 2 if short else 5
            files = [scanned(tmp / "scan-grey.pdf", "/usr/share/doc/libtasn1-doc/libtasn1.pdf",
                             4 if short else 36, 150 if short else 300, False),
                     scanned(tmp / "scan-colour.pdf", "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf",
                             2 if short else 6, 100 if short else 200, True)]
            if "--launch-only" not in sys.argv:
                for pdf in files:
                    measure(f"scanned {pdf.name}", pdf, env)
            launched("scanned", files, env, runs,
                     sys.argv[sys.argv.index("--earlier") + 1] if "--earlier" in sys.argv else None)
        elif "--fair" in sys.argv:
            runs = 2 if short else 5
            if "--pictures-only" not in sys.argv:
                fair("1,000 pages" if not short else "20 pages",
                     thousand_pages(tmp / "thousand.pdf", 20 if short else 1000), env, runs)
            if "--thousand-only" not in sys.argv:
                fair("JPEG photographs", photographs(tmp / "photographs.pdf", 4e6 if short else 100e6), env, runs)
        else:
            # --open-only: the opening and the jump; --scroll-only: the scrolling
            # through; --runs N: the scrolling's runs (5; 1 with --short).
            opening = "--scroll-only" not in sys.argv
            scroll = "--open-only" not in sys.argv
            runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 1 if short else 5

            def both(label, pdf, jump_to=None, scrolled=True):
                if opening:
                    measure(label, pdf, env, jump_to=jump_to)
                if scroll and scrolled:
                    scroll_memory(label, pdf, env, runs)

            if short:
                both("20 pages", thousand_pages(tmp / "twenty.pdf", 20), jump_to=15)
                both("pictures", pictures(tmp / "pictures.pdf", 4 * 1000 * 1000, 4))
                # Large enough to be read in parts.
                both("pictures read in parts", pictures(tmp / "parts.pdf", 12 * 1000 * 1000, 4), scrolled=False)
                return
            # --pictures-only: the 100 MB file of pictures alone.
            if "--pictures-only" not in sys.argv and "--book-only" not in sys.argv:
                both("1,000 pages", thousand_pages(tmp / "thousand.pdf"), jump_to=500)
            if "--thousand-only" not in sys.argv and "--book-only" not in sys.argv:
                both("pictures", pictures(tmp / "pictures.pdf"))
            if "--thousand-only" not in sys.argv and "--pictures-only" not in sys.argv:
                both("book", book(tmp / "book.pdf"), jump_to=175)
    finally:
        xvfb.terminate()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
