"""Sidebar thumbnails in the real window, for a 1,000-page document made by
Ghostscript (a heading, a frame and thirty lines of text a page), beside
`pdftoppm -scale-to 150 -jpeg` of the same pages in the same run:

- first screen: from the open request reaching the window (the event of a
  second launch) to every thumbnail entry in the sidebar's view showing its
  picture, painted (two frames later), against pdftoppm, as a whole process,
  of as many pages as that screen showed;
- full scroll: from the first screen drawn, the sidebar scrolled one view at
  a time, each step waiting for the entries in view to show their pictures,
  to the last page's, against pdftoppm of every page.

The sidebar shows by default (a fresh profile). The window and the peer
alternate (the peer first in every other run); each window is fresh, so
neither side starts warm. Medians of five runs, with the load. Prints figures;
judges nothing.

    /usr/bin/python3 bench/thumbnails.py [--short] [--runs N]   (after the build; five runs by default)

--short: one run of a 40-page document, only to show that the benchmark runs (CI).
"""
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


def pages_pdf(path, count):
    ps = path.with_suffix(".ps")
    ps.write_text(
        "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
        f"1 1 {count} {{ /n exch def /Helvetica findfont 24 scalefont setfont 72 700 moveto (Page ) show n 5 string cvs show\n"
        "/Helvetica findfont 11 scalefont setfont 1 1 30 { 14 mul 100 add 72 exch moveto (A line of body text on the page.) show } for\n"
        "72 72 468 400 rectstroke showpage } for\n")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


# Shared by the scripts below: the sidebar's entries in its view, and whether
# each of them shows its picture (decoded).
VIEW = """
const list = () => document.querySelector('.page-sidebar-content');
const inView = () => {
  const el = list();
  if (!el) return [];
  const box = el.getBoundingClientRect();
  return [...el.querySelectorAll('.page-thumbnail')].filter((e) => {
    const r = e.getBoundingClientRect();
    return r.bottom > box.top && r.top < box.bottom;
  });
};
const drawn = (entries) => entries.length > 0 && entries.every((e) => {
  const img = e.querySelector('img');
  return img && img.complete && img.naturalWidth > 0;
});
"""

# Armed before the hand-over: t0 when the open request reaches the window,
# tp when page 1's canvas is drawn, t1 when every entry in the sidebar's view
# shows its picture, t2 two frames later (painted); `screen`: how many.
ARM = VIEW + """
const [done] = arguments;
window.__bench = {};
window.__vellumo.listen('open-pending-files', () => { window.__bench.t0 ??= performance.now(); });
new MutationObserver(() => document.querySelector('[data-testid=security-proceed]')?.click())
  .observe(document.body, {childList: true, subtree: true});
const tick = () => {
  const c = document.querySelector('.pdf-page-wrapper[data-page="1"] canvas.pdf-page-canvas');
  if (c && c.width) window.__bench.tp ??= performance.now();
  const entries = inView();
  if (drawn(entries)) {
    window.__bench.t1 = performance.now();
    window.__bench.screen = entries.length;
    requestAnimationFrame(() => requestAnimationFrame(() => { window.__bench.t2 = performance.now(); }));
    return;
  }
  requestAnimationFrame(tick);
};
requestAnimationFrame(tick); done(true);
"""

# The sidebar scrolled one view at a time, each step once the entries in
# view show their pictures, to the end; answers the seconds from the first
# step to the last screen painted, and the pages seen drawn.
SCROLL = VIEW + """
const [done] = arguments;
(async () => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const el = list();
  const seen = new Set();
  let steps = 0, waits = 0, frames = 0;
  const t0 = performance.now();
  for (;;) {
    let entries = inView();
    steps++;
    for (let i = 0; !drawn(entries); i++) {
      if (i > 6000) return done('stuck at ' + el.scrollTop);
      await frame();
      waits++;
      entries = inView();
    }
    for (const e of entries) seen.add(e.dataset.pageNumber);
    if (el.scrollTop + el.clientHeight >= el.scrollHeight - 1) break;
    el.scrollTop += el.clientHeight;
    await frame();
    frames++;
  }
  await frame(); await frame();
  done({seconds: (performance.now() - t0) / 1000, pages: seen.size, steps, waits: waits, frames: frames + waits});
})().catch((e) => done(String(e)));
"""


def timed(command):
    t = time.perf_counter()
    subprocess.run(command, check=True, capture_output=True)
    return time.perf_counter() - t


def ours(env, pdf):
    s = Session(str(BINARY), ["--automation"], env)
    try:
        s.wait_for("return !!window.__vellumo")
        s.execute_async(ARM)
        subprocess.run([str(BINARY), str(pdf)], env=env, timeout=60, check=True)
        s.wait_for("return window.__bench.t2 ? true : null", 120)
        b = s.execute("return window.__bench")
        scrolled = s.execute_async(SCROLL)
        if not isinstance(scrolled, dict):
            raise SystemExit(f"could not scroll the sidebar: {scrolled}")
        return {"first": (b["t2"] - b["t0"]) / 1000, "page": (b["tp"] - b["t0"]) / 1000,
                "screen": b["screen"], "scroll": scrolled["seconds"], "pages": scrolled["pages"],
                "steps": scrolled["steps"], "waits": scrolled["waits"], "frames": scrolled["frames"]}
    finally:
        s.close()


def main():
    short = "--short" in sys.argv
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 1 if short else 5
    count = 40 if short else 1000
    tmp, xvfb, env = bench_display()
    try:
        pdf = pages_pdf(tmp / "pages.pdf", count)
        out = str(tmp / "p")

        def peer(last):
            return timed(["pdftoppm", "-f", "1", "-l", str(last), "-scale-to", "150", "-jpeg", str(pdf), out])
        mine, first, every = [], [], []
        screen = None

        def run_peer():
            # As many pages as our first screen showed (measured in the first run).
            first.append(peer(screen or 4))
            every.append(peer(count))
        for run in range(runs):
            if run % 2:
                run_peer()
            mine.append(ours(env, pdf))
            screen = mine[-1]["screen"]
            if run % 2 == 0:
                run_peer()
        med = lambda key: statistics.median(m[key] for m in mine)  # noqa: E731
        o_first, o_page, o_scroll = med("first"), med("page"), med("scroll")
        p_first, p_all = statistics.median(first), statistics.median(every)
        print(f"document: {count} pages; first screen: {screen} thumbnails; thumbnails drawn in the full scroll: "
              f"{mine[-1]['pages']}; median of {runs}, the window and pdftoppm alternating; "
              f"load average {os.getloadavg()[0]:.1f}")
        print(f"first screen (open request to painted): ours {1000 * o_first:.0f} ms "
              f"(page 1's canvas at {1000 * o_page:.0f} ms, the thumbnails {1000 * (o_first - o_page):.0f} ms after it), pdftoppm -scale-to 150 of {screen} pages "
              f"{1000 * p_first:.0f} ms; ratio {o_first / p_first:.2f}x")
        print(f"full scroll (every page's thumbnail): ours {o_scroll:.2f} s, pdftoppm -scale-to 150 of every page "
              f"{p_all:.2f} s; ratio {o_scroll / p_all:.2f}x", flush=True)
        last = mine[-1]
        print(f"full scroll, last run: {last['steps']} views of {screen} entries, {last['frames']} frames "
              f"({last['waits']} of them waiting for pictures), {1000 * last['scroll'] / max(1, last['frames']):.1f} ms a frame: "
              f"the scroll cannot be quicker than one frame a view", flush=True)
    finally:
        xvfb.terminate()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
