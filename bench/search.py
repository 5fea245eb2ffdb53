"""The header's search in the real window against `pdftotext` piped to `grep`:
a word typed with real keys into the search field of a fresh window that has
just opened the document, then Enter, timed from the Enter to the final count
shown, and when the first hit showed; beside it, alternating with ours (ours
first, then theirs first), `pdftotext file - | grep -o -i word | wc -l` as
one process (what a person would run), and the same over six ranges of pages
at once (as the back end reads the text); both ratios printed, medians of five
runs with the load average. The web process's resident memory after opening
and at its peak while searching. Documents: a book of about 350 pages set by
LibreOffice (real text and pictures, bench/viewer.py's); Ghostscript's pages
of thirty lines each, the word on every 37th page, 1,000 and 10,000 pages, and
50,000 with --fifty (one run each); 40 pages of some 2.9 MB of text each (two
runs, the peer's pdftotext with -raw as the back end reads).

Prints figures; judges nothing.

    /usr/bin/python3 bench/search.py [--short] [--fifty | --fifty-only] [--runs N]
        (after ./scripts/test.sh has built; --short: 50 pages, two runs, for CI; LibreOffice for the book)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "e2e"))
from person import Person, open_through_prompts, wait_for_picture  # noqa: E402
from text_pages import long_document, megatext_document  # noqa: E402
from webdriver import Session  # noqa: E402
from xvfb import bench_display  # noqa: E402
from viewer import web_process_rss  # noqa: E402

BINARY = Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build")) / "vellumo"
WORD = "ledger"

# Watches the field and the counter from the page: the time of each change of
# the field, of the first hit shown, and of the final count with no progress left.
WATCH = """
const expected = arguments[0];
const s = window.__search = {inputs: [], enter: null, first: null, done: null};
document.querySelector('.search-input').addEventListener('input', () => s.inputs.push(performance.now()));
document.querySelector('.search-input').addEventListener('keydown', (e) => {
  if (e.key === 'Enter') s.enter ??= performance.now(); });
const tick = () => {
  const c = document.querySelector('.search-group .counter')?.textContent.trim();
  const reading = !!document.querySelector('[data-testid=search-progress]');
  if (s.first === null && c && /^1\\/\\d+$/.test(c)) s.first = [performance.now(), c, reading];
  if (c === expected && !reading) { s.done = performance.now(); return; }
  requestAnimationFrame(tick);
};
requestAnimationFrame(tick);
"""


def peer(pdf, word=WORD, mode=""):
    t = time.perf_counter()
    out = subprocess.run(f"pdftotext {mode} '{pdf}' - | grep -o -i {word} | wc -l", shell=True, capture_output=True,
                         text=True, check=True).stdout
    return time.perf_counter() - t, int(out)


def parallel_peer(pdf, word=WORD, ranges=6, mode=""):
    """The same count by `ranges` pdftotext over consecutive ranges of pages at once."""
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    pages = int(next(l.split()[-1] for l in info.splitlines() if l.startswith("Pages:")))
    step = -(-pages // ranges)
    t = time.perf_counter()
    runs = [subprocess.Popen(f"pdftotext {mode} -f {a} -l {min(pages, a + step - 1)} '{pdf}' - | grep -o -i {word} | wc -l",
                             shell=True, stdout=subprocess.PIPE, text=True)
            for a in range(1, pages + 1, step)]
    count = sum(int(r.communicate()[0]) for r in runs)
    return time.perf_counter() - t, count


def ours(pdf, env, expected, timeout, word=WORD):
    s = Session(str(BINARY), ["--automation", str(pdf)], env)
    try:
        s.wait_for("return !!(window.__vellumo && document.querySelector('#root').children.length)")
        open_through_prompts(s, timeout=120)
        wait_for_picture(s, timeout=120)
        time.sleep(1)
        opened = web_process_rss(s.driver.pid)
        peak = [opened]
        stop = threading.Event()

        def sample():
            while not stop.is_set():
                peak[0] = max(peak[0], web_process_rss(s.driver.pid))
                time.sleep(0.2)

        watcher = threading.Thread(target=sample, daemon=True)
        watcher.start()
        person = Person(s, env)
        s.execute(WATCH, f"1/{expected}")
        person.press(".search-input")
        person.type(word)
        person.keys("Return")
        try:
            s.wait_for("return window.__search.done !== null", timeout)
        finally:
            stop.set()
            watcher.join()
        w = s.execute("return window.__search")
        last_key = w["enter"] if w["enter"] is not None else w["inputs"][-1]
        first = (w["first"][0] - last_key) / 1000 if w["first"] else None
        return (w["done"] - last_key) / 1000, first, opened, peak[0]
    finally:
        s.close()


def fresh_ours(pdf, expected, timeout, word=WORD):
    """`ours` on a display and home folder of its own: on one display shared by
    the runs, the third window now and then never receives the typed word."""
    home, xvfb, env = bench_display()
    try:
        return ours(pdf, env, expected, timeout, word)
    finally:
        xvfb.terminate()
        shutil.rmtree(home, ignore_errors=True)


def compare(label, pdf, runs, timeout=900, word=WORD, mode=""):
    """`mode`: pdftotext's, for the peer (the back end reads with -raw)."""
    expected = peer(pdf, word, mode)[1]
    mine, first, theirs, parallel, loads, opened, peaks = [], [], [], [], [], [], []
    for run in range(runs):
        loads.append(os.getloadavg()[0])
        steps = ["ours", "theirs"] if run % 2 == 0 else ["theirs", "ours"]
        for step in steps:
            if step == "theirs":
                t, count = peer(pdf, word, mode)
                assert count == expected
                theirs.append(t)
                t, count = parallel_peer(pdf, word, mode=mode)
                assert count == expected, (count, expected)
                parallel.append(t)
            else:
                done, shown, rss, peak = fresh_ours(pdf, expected, timeout, word)
                mine.append(done)
                first.append(shown)
                opened.append(rss)
                peaks.append(peak)
    m, p, q = statistics.median(mine), statistics.median(theirs), statistics.median(parallel)
    shown = [f for f in first if f is not None]
    print(f"{label}: {expected} hits of \"{word}\", {runs} runs, load {statistics.median(loads):.1f}")
    print(f"  ours, Enter to the count shown {m:.2f} s (first hit shown {statistics.median(shown):.2f} s); "
          f"pdftotext{' ' + mode if mode else ''} | grep {p:.2f} s (ratio {m / p:.2f}); the same over 6 ranges at once {q:.2f} s "
          f"(ratio {m / q:.2f})")
    print(f"  web process after opening {statistics.median(opened):.0f} MiB, peak while searching "
          f"{statistics.median(peaks):.0f} MiB")


def main():
    tmp = Path(tempfile.mkdtemp(prefix="vellumo-bench-"))
    short = "--short" in sys.argv
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 2 if short else 5
    try:
        if short:
            compare("50 pages", long_document(tmp / "fifty.pdf", 50), runs)
            return
        if "--fifty-only" not in sys.argv:
            from viewer import book
            compare("book, about 350 pages", book(tmp / "book.pdf"), runs, word="people")
            compare("1,000 pages", long_document(tmp / "thousand.pdf", 1000), runs)
            compare("10,000 pages", long_document(tmp / "ten-thousand.pdf", 10_000), runs)
            # Pages of megabytes of text: searched in the back end, not sent whole.
            # The peer reads in content order too (-raw): pdftotext's layout
            # reading of these pages takes minutes.
            compare("40 pages of 2.9 MB of text each", megatext_document(tmp / "megatext.pdf", 40, 750),
                    min(runs, 2), word="zebra", mode="-raw")
        if "--fifty" in sys.argv or "--fifty-only" in sys.argv:
            compare("50,000 pages", long_document(tmp / "fifty-thousand.pdf", 50_000), 1)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
