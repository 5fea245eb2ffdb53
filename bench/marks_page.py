"""A page holding 1,000 marks of the kinds the annotation tools make (text
marks, boxes, arrows, freehand strokes, text boxes, sticky notes, redaction
marks, pictures, distances and areas), saved by the program's own writer:
the time from the open request reaching the window (the event of a second
launch) to page 1 painted with every mark in the annotation layer, against
`mutool draw` of the same page (annotations drawn) in the same run, as a
ratio; `pdftoppm` of the page beside it. The peers run between the
window's runs (first in every other run), on the same file. And the save itself: the
program's writer in the window putting the marks on the page (at half and at
the full count, which shows whether the time per mark stays level) against
`qpdf` rewriting the saved file. The page is made in a window of its own,
then opened in a fresh one (no warm-up the peers lack). It is opened twice a run:
with compositing as the program chooses it on this machine and with it
forced on (the preference), the pair side by side. Prints figures; judges
nothing.

    /usr/bin/python3 bench/marks_page.py [--short] [--objects] [--per-kind]   (after ./scripts/test.sh has built)

--objects: only the page objects' overlay.

The page's own objects too: a page of 15,000 path marks with the object
tool chosen: the time from the read's answer (the client's performance mark)
to the overlay of every mark painted, and the time per pointer move while the
whole selection is dragged (each move until the next frame is painted),
beside `mutool draw` of the same page.

--short: one run of a page with 100 marks instead of five of 1,000 (and 1,500
page objects instead of 15,000), only to show that the benchmark runs (CI).
--per-kind: a page of marks of one kind at a time, each kind's time to the
canvas and then to every mark in the layer (medians of three runs).
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "e2e"))
from webdriver import Session  # noqa: E402
from xvfb import bench_display  # noqa: E402

BINARY = Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build")) / "vellumo"
MARKS = 1000


def base_page(path):
    ps = path.with_suffix(".ps")
    ps.write_text("<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 10 scalefont setfont "
                  + " ".join(f"36 {760 - 14 * i} moveto (Line {i} of a page that carries a thousand marks) show"
                             for i in range(52)) + " showpage")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


# In the program's web view: the base page read, 1,000 records laid out on a
# grid of page 1, written by the program's own writer to `out`; answers how
# many marks the saved file holds when read back.
MAKE = """
const KINDS = __KINDS__;
const [base, out, count, only, done] = arguments;
(async () => {
  const core = await window.__vellumo.documentCore();
  const invoke = window.__vellumo.invoke;
  const doc = await core.loadPDFDocument(await invoke('read_pdf_file', {path: base}), 'base.pdf', base);
  const c = document.createElement('canvas'); c.width = 32; c.height = 16;
  const g = c.getContext('2d'); g.fillStyle = '#2050a0'; g.fillRect(0, 0, 32, 16);
  g.fillStyle = '#e0a020'; g.fillRect(0, 0, 8, 8);
  const picture = c.toDataURL('image/png');
  const kinds = only ? [only] : KINDS;
  const scale = {paper: 1, paperUnit: 'mm', real: 0.1, realUnit: 'm'};
  const now = new Date();
  const records = [];
  for (let i = 0; i < count; i++) {
    const kind = kinds[i % kinds.length];
    const x = 12 + (i % 25) * 23.5, y = 12 + Math.floor(i / 25) * 19.2;
    const r = {id: 'mark-' + i, type: kind, pageNumber: 1, x, y, width: 20, height: 14,
               color: ['#F44336', '#2196F3', '#4CAF50', '#000000'][i % 4], opacity: 0.8, strokeWidth: 1.5,
               content: '', fontSize: 8, fontFamily: 'Helvetica', createdAt: now, updatedAt: now};
    if (kind === 'highlight') r.color = '#FFEB3B';
    if (kind === 'text') r.content = 'Note ' + i;
    if (kind === 'comment') { r.width = 12; r.height = 12; r.content = 'Comment ' + i; }
    if (kind === 'redaction') { r.color = '#000000'; r.opacity = 1; }
    if (kind === 'image') r.imageData = picture;
    if (kind === 'freehand')
      r.points = Array.from({length: 30}, (_, k) => ({x: x + k * 20 / 29, y: y + 7 + 5 * Math.sin(k / 3)}));
    if (kind === 'distance' || kind === 'area') {
      r.type = 'measure';
      r.points = kind === 'distance' ? [{x, y: y + 7}, {x: x + 20, y: y + 7}]
                                     : [{x, y}, {x: x + 20, y}, {x: x + 20, y: y + 14}];
      r.measure = {kind, scale};
      r.content = kind === 'distance' ? '0.71 m' : '0.12 m²';
      r.color = '#1A5FD6';
    }
    records.push(r);
  }
  const started = performance.now();
  const bytes = await core.savePDF(doc.data, doc.pages, {1: records}, []);
  window.__saveSeconds = (performance.now() - started) / 1000;
  await invoke('write_pdf_file', {path: out, data: bytes});
  const back = await core.loadPDFDocument(bytes, 'marks.pdf', out);
  done(back.pages[0].annotations.length);
})().catch(e => done(String(e)));
"""

KINDS = ['highlight', 'underline', 'strikethrough', 'rectangle', 'circle', 'arrow', 'freehand',
         'text', 'comment', 'redaction', 'image', 'distance', 'area']
MAKE = MAKE.replace("__KINDS__", json.dumps(KINDS))


# Armed before the hand-over: t0 when the open request reaches the window,
# tc when page 1's canvas is drawn, t1 when page 1 is drawn and its
# annotation layer holds every mark, t2 two
# frames later (painted).
ARM = """
const [marks, done] = arguments;
window.__bench = {};
window.__vellumo.listen('open-pending-files', () => { window.__bench.t0 ??= performance.now(); });
// The opening's stages as the program notes them (parse, page 1's annotations read, drawn).
window.__bench.notes = [];
window.__vellumo.documentCore().then((core) => core.setDiagnosticsSink((stage, detail) =>
  window.__bench.notes.push([stage, detail, performance.now()])));
new MutationObserver(() => document.querySelector('[data-testid=security-proceed]')?.click())
  .observe(document.body, {childList: true, subtree: true});
const tick = () => {
  const w = document.querySelector('.pdf-page-wrapper[data-page="1"]');
  const c = w?.querySelector('canvas.pdf-page-canvas');
  // Marks shown as elements and those drawn in the layer's one pass.
  const pass = w?.querySelector('.annotation-layer canvas.marks-pass')?.dataset.painted;
  const shown = w ? w.querySelectorAll('.annotation-layer .annotation').length
                    + (pass ? pass.split(' ').length : 0) : 0;
  window.__bench.shown = shown;
  if (c && c.width) window.__bench.tc ??= performance.now();
  if (c && c.width && shown >= marks) {
    window.__bench.t1 = performance.now();
    requestAnimationFrame(() => requestAnimationFrame(() => { window.__bench.t2 = performance.now(); }));
    return;
  }
  requestAnimationFrame(tick);
};
requestAnimationFrame(tick); done(true);
"""


# With the object tool chosen on an open page: t0 the read's answer, t1 the
# overlay holding every mark, t2 two frames later (painted).
OVERLAY = """
const [marks, done] = arguments;
window.__overlay = {};
performance.clearMarks('vellumo:marks-read');
const tick = () => {
  const shown = document.querySelectorAll('.pdf-page-wrapper[data-page="1"] .page-marks-layer .page-mark').length;
  if (shown >= marks) {
    window.__overlay.t1 = performance.now();
    window.__overlay.t0 = performance.getEntriesByName('vellumo:marks-read').at(-1)?.startTime;
    requestAnimationFrame(() => requestAnimationFrame(() => { window.__overlay.t2 = performance.now(); }));
    return;
  }
  requestAnimationFrame(tick);
};
requestAnimationFrame(tick);
window.__vellumo.setTool('edit-object');
done(true);
"""

# Every mark selected (Ctrl+A), then a drag of the selection: `moves` pointer
# moves, each timed until the next frame; released where it began, so nothing
# is sent. Answers the milliseconds of each move.
DRAG = """
const [moves, done] = arguments;
(async () => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  // A question the window asked on its own (the default application, say)
  // is put away first: no key reaches the page behind a modal dialog.
  for (let i = 0; i < 5 && document.querySelector('[role=dialog][aria-modal=true]'); i++) {
    document.activeElement?.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));
    await frame(); await frame();
  }
  document.dispatchEvent(new KeyboardEvent('keydown', {key: 'a', ctrlKey: true, bubbles: true}));
  await frame(); await frame();
  const path = document.querySelector('.page-mark.selected');
  if (!path) return done('nothing selected');
  const box = path.getBoundingClientRect();
  const x = box.left + box.width / 2, y = box.top + box.height / 2;
  path.dispatchEvent(new MouseEvent('mousedown', {clientX: x, clientY: y, button: 0, bubbles: true}));
  const times = [];
  for (let i = 1; i <= moves; i++) {
    const t = performance.now();
    window.dispatchEvent(new MouseEvent('mousemove', {clientX: x + i, clientY: y + i / 2, bubbles: true}));
    await frame();
    times.push(performance.now() - t);
  }
  window.dispatchEvent(new MouseEvent('mouseup', {clientX: x, clientY: y, bubbles: true}));
  done(times);
})().catch((e) => done(String(e)));
"""


def object_overlay(env, tmp, short, runs):
    """The object tool's overlay on a page of 15,000 path marks (1,500 with
    --short): read's answer to overlay painted, and per pointer move of a
    drag of all of them; mutool draw of the page beside them."""
    sys.path.insert(0, str(ROOT / "bench"))
    from marks import heavy_page  # noqa: E402
    count = 1500 if short else 15000
    pdf = heavy_page(tmp, 3 * count, "objects")
    drawn, moves, mutool = [], [], []
    draw = ["mutool", "draw", "-q", "-r", "96", "-o", str(tmp / "objects.png"), str(pdf), "1"]
    for run in range(runs):
        if run % 2:
            mutool.append(timed(draw))
        s = Session(str(BINARY), ["--automation"], env)
        try:
            s.wait_for("return !!window.__vellumo")
            s.execute_async(ARM, 0)
            subprocess.run([str(BINARY), str(pdf)], env=env, timeout=60, check=True)
            s.wait_for("return window.__bench.t2 ? true : null", 120)
            s.execute_async(OVERLAY, count)
            s.wait_for("return window.__overlay.t2 ? true : null", 300)
            o = s.execute("return window.__overlay")
            drawn.append((o["t2"] - o["t0"]) / 1000)
            times = s.execute_async(DRAG, 30)
            if not isinstance(times, list):
                raise SystemExit(f"could not drag the marks: {times}")
            moves.append(statistics.median(times))
        finally:
            s.close()
        if run % 2 == 0:
            mutool.append(timed(draw))
    d, m, mu = statistics.median(drawn), statistics.median(moves), statistics.median(mutool)
    print(f"page of {count} path marks, object tool, median of {runs} (ours and mutool alternating):")
    print(f"  read's answer to the overlay painted {d:.3f} s; mutool draw -r 96 of the page {mu:.3f} s "
          f"(ratio {d / mu:.1f})")
    print(f"  dragging all {count} selected: {m:.1f} ms per pointer move to the next frame "
          f"({1000 * mu / m:.1f} moves in the time mutool draws the page); "
          f"load average {os.getloadavg()[0]:.1f}", flush=True)


def timed(command):
    t = time.perf_counter()
    subprocess.run(command, check=True, capture_output=True)
    return time.perf_counter() - t


def open_marked(env, pdf, marks, make=None):
    """Opens `pdf` as a second launch hands it over in a fresh window (after
    `make`, a call that writes it in that window, if given); answers the
    window's times in seconds: to page 1's canvas drawn, to every mark in
    the layer, to painted; and how many marks it waited for."""
    s = Session(str(BINARY), ["--automation"], env)
    try:
        s.wait_for("return !!window.__vellumo")
        if make:
            marks = make(s)
        s.execute_async(ARM, marks)
        subprocess.run([str(BINARY), str(pdf)], env=env, timeout=60, check=True)
        s.wait_for("return window.__bench.t2 ? true : null", 120)
        b = s.execute("return window.__bench")
        return {**{k: (b[k] - b["t0"]) / 1000 for k in ("tc", "t1", "t2")}, "marks": marks,
                **stages(b)}
    finally:
        s.close()


def stages(b):
    """Seconds from the hand-over to the opening's noted stages: the parse
    finished, page 1's annotations read (the own annotations the records stand
    for found in the bytes), page 1 drawn on its canvas."""
    def at(stage, detail):
        found = [t for s, d, t in b.get("notes", []) if s == stage and d.startswith(detail) and t >= b["t0"]]
        return (found[0] - b["t0"]) / 1000 if found else None
    return {"parsed": at("open/parse", "finished"),
            "annotations read": at("view/first-page/step", "annotations read"),
            "drawn": at("view/first-page/step", "drawn")}


def per_kind(env, tmp, base, runs, count):
    """A page of `count` marks of one kind at a time: where the page's time
    goes, kind by kind (canvas, then the marks' layer)."""
    bare = [open_marked(env, base, 0)["t2"] for _ in range(runs)]
    print(f"page without marks: painted {statistics.median(bare):.2f} s (median of {runs})", flush=True)
    print(f"{'kind':<14} {'canvas':>7} {'marks':>7} {'painted':>8}  (s, median of {runs}, {count} marks)")
    for kind in KINDS:
        pdf = tmp / f"{kind}.pdf"

        def make(s):
            n = s.execute_async(MAKE, str(base), str(pdf), count, kind)
            if not isinstance(n, int):
                raise SystemExit(f"could not make the page: {n}")
            return n
        held = make_only(env, make)
        times = [open_marked(env, pdf, held) for _ in range(runs)]
        c, t1, t2 = (statistics.median(t[k] for t in times) for k in ("tc", "t1", "t2"))
        print(f"{kind:<14} {c:7.2f} {t1 - c:7.2f} {t2:8.2f}", flush=True)
    print(f"load average {os.getloadavg()[0]:.1f}")


def make_only(env, make):
    s = Session(str(BINARY), ["--automation"], env)
    try:
        s.wait_for("return !!window.__vellumo")
        return make(s)
    finally:
        s.close()


def main():
    short = "--short" in sys.argv
    runs = 1 if short else 5
    count = 100 if short else MARKS
    tmp, xvfb, env = bench_display()
    try:
        if "--objects" in sys.argv:
            object_overlay(env, tmp, short, runs)
            return
        base = base_page(tmp / "base.pdf")
        if "--per-kind" in sys.argv:
            per_kind(env, tmp, base, 1 if short else 3, count)
            return
        marked = tmp / "marks.pdf"
        viewer, bare, forced = [], [], []
        parts = []
        preference = tmp / ".config" / "vellumo" / "graphics.ini"
        preference.parent.mkdir(parents=True)
        saves = {count // 2: [], count: []}
        held = None

        def make(s):
            # Half the marks first, then all of them, which the page then shows.
            for n in saves:
                made = s.execute_async(MAKE, str(base), str(marked), n, None)
                if not isinstance(made, int):
                    raise SystemExit(f"could not make the page: {made}")
                saves[n].append(s.execute("return window.__saveSeconds"))
            return made
        out = tmp / "drawn"
        peers = {"mutool": ["mutool", "draw", "-q", "-r", "96", "-o", f"{out}-mu.png", str(marked), "1"],
                 "poppler": ["pdftoppm", "-f", "1", "-l", "1", "-r", "96", "-png", str(marked), f"{out}-pp"],
                 "plain": ["mutool", "draw", "-q", "-r", "96", "-o", f"{out}-base.png", str(base), "1"],
                 "rewrite": ["qpdf", str(marked), f"{out}-qpdf.pdf"]}
        peer_times = {k: [] for k in peers}

        def run_peers():
            for k, command in peers.items():
                peer_times[k].append(timed(command))
        # The marked page made once before the runs, so that the peers can go
        # first in every other run (each run's window makes it again, the same).
        make_only(env, make)
        for n in saves:
            saves[n].clear()
        for run in range(runs):
            if run % 2:
                run_peers()
            for pdf, marks, times in ((marked, count, viewer), (base, 0, bare), (marked, count, forced)):
                if times is forced:
                    preference.write_text("[graphics]\nacceleration=on\n")
                else:
                    preference.unlink(missing_ok=True)
                if times is viewer:
                    # Made (and its save timed) in a window of its own: the timed
                    # window has no warm-up (pdf-lib, pdf.js's worker) the peers lack.
                    held = make_only(env, make)
                    t = open_marked(env, marked, held)
                    parts.append(t)
                else:
                    t = open_marked(env, pdf, held if marks else 0)
                times.append(t["t2"])
            if run % 2 == 0:
                run_peers()
        mutool, poppler, plain, rewrite = (peer_times[k] for k in ("mutool", "poppler", "plain", "rewrite"))
        v, b, m, mb, p, f = (statistics.median(x) for x in (viewer, bare, mutool, plain, poppler, forced))
        q = statistics.median(rewrite)
        half, full = (statistics.median(saves[n]) for n in saves)
        print(f"page with {held} marks ({marked.stat().st_size / 1e6:.2f} MB), median of {runs} "
              f"(the window and the peers alternating):")
        print(f"  viewer: open request to page 1 painted with every mark {v:.2f} s; "
              f"mutool draw -r 96 {m:.3f} s (ratio {v / m:.1f}); pdftoppm -r 96 {p:.3f} s (ratio {v / p:.1f})")
        print(f"  the same page without marks: viewer {b:.2f} s, mutool draw {mb:.3f} s; "
              f"the marks add {v - b:.2f} s in the viewer, {m - mb:.3f} s in mutool", flush=True)
        c = statistics.median(t["tc"] for t in parts)
        print(f"  of which page 1's canvas {c:.2f} s, the marks' layer after it "
              f"{statistics.median(t['t1'] for t in parts) - c:.2f} s", flush=True)
        noted = {k: [t[k] for t in parts if t.get(k) is not None] for k in ("parsed", "annotations read", "drawn")}
        if all(noted.values()):
            p_, a_, d_ = (statistics.median(noted[k]) for k in ("parsed", "annotations read", "drawn"))
            print(f"  stages (s from the hand-over): parsed {p_:.2f}, page 1's annotations read {a_:.2f}, "
                  f"drawn on its canvas {d_:.2f}, the canvas and every mark on screen {c:.2f}, "
                  f"painted {v:.2f}", flush=True)
        print(f"  compositing as chosen here {v:.2f} s, forced on {f:.2f} s (ratio {f / v:.2f})", flush=True)
        print(f"  saving the marks in the window: {count} marks {full:.3f} s, qpdf rewriting the saved file "
              f"{q:.3f} s (ratio {full / q:.1f}); {count // 2} marks {half:.3f} s "
              f"(time per mark {1000 * full / count:.2f} ms against {1000 * half / (count // 2):.2f} ms); "
              f"load average {os.getloadavg()[0]:.1f}", flush=True)
        object_overlay(env, tmp, short, runs)
    finally:
        xvfb.terminate()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
