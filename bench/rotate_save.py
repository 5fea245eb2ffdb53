"""Ctrl+S after one Ctrl+R, in the real window, for a generated 1,000-page
document: the time from the Ctrl+S key to the file replaced on disk (its inode
changed, watched from here), beside `qpdf --rotate=+90:1 in.pdf out.pdf` of
the same file in the same run, alternating, medians of five runs with the
load average beside them. Each run opens a fresh copy of the file in a fresh
window, as a person starts: the file opened, page 1 looked at, Ctrl+R, the
turned page looked at, Ctrl+S. "Again" is a second Ctrl+R and Ctrl+S in the
same window straight after.

Ours is split into stages, each from the one before:
  key         xdotool's key press (its process started) to the key reaching
              the page (keydown);
  page        the page's thread: from the keydown to the request that writes
              the file being posted;
  ipc+made    that request carried over the IPC to the back end and what the
              back end does before writing, up to the moment its temporary
              file appears beside the document (for write_turned_pdf_file the
              pages turned in the bytes it holds: libqpdf reads and writes the
              document in memory);
  write       the back end's write: from the temporary file to the file
              replaced (renamed over the document);
  reply       the reply back in the page;
and the saved state shown (the modified dot gone) after the file was replaced.
Beside them, the same write_turned_pdf_file run by vellumo-invoke on the same
file, less vellumo-invoke's own start (get_app_version timed the same way):
the back end's part of "ipc+made" without the IPC.

Prints figures; judges nothing.

    /usr/bin/python3 bench/rotate_save.py [--short]   (after ./scripts/test.sh has built)

--short: a 20-page file, two runs, only to show that the benchmark runs (CI).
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
sys.path.insert(0, str(ROOT / "bench"))
from person import open_through_prompts, wait_for_picture, window_of  # noqa: E402
from viewer import thousand_pages  # noqa: E402
from webdriver import Session  # noqa: E402
from xvfb import bench_display  # noqa: E402

BUILD = Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build"))
BINARY = BUILD / "vellumo"

# Armed before the Ctrl+S: when the keydown reached the page (the first
# listener, on the window, capturing) and every IPC request posted
# after it, with the time its reply arrived (the page's IPC client posts each
# request to its window with one port of a new channel, and the reply arrives
# on that port). Times are the epoch's, in milliseconds, to set beside the
# benchmark's own clock.
ARM = """
const epoch = (t) => performance.timeOrigin + t;
window.__save = {requests: []};
if (!window.__saveHooked) {
  window.__saveHooked = true;
  window.addEventListener('keydown', (e) => {
    if (e.ctrlKey && e.key.toLowerCase() === 's') window.__save.key ??= epoch(performance.now());
  }, true);
  const asked = new WeakMap(); let last = null;
  const Channel = window.MessageChannel;
  window.MessageChannel = function () { last = new Channel(); return last; };
  const posted = window.postMessage;
  window.postMessage = function (message, ...rest) {
    const request = message && message.__vellumoIpc;
    if (request && last && window.__save.key) {
      const entry = {name: request.name, posted: epoch(performance.now()), bytes: 0};
      const body = request.body;
      entry.bytes = body && body.byteLength !== undefined ? body.byteLength : String(body ?? '').length;
      window.__save.requests.push(entry); asked.set(last.port1, entry);
    }
    return posted.call(this, message, ...rest);
  };
  const onmessage = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
  Object.defineProperty(MessagePort.prototype, 'onmessage', {...onmessage, set(fn) {
    onmessage.set.call(this, fn && ((e) => { const a = asked.get(this);
      if (a) a.answered = epoch(performance.now()); return fn(e); })); }});
  new MutationObserver(() => {
    if (window.__save.key && !window.__save.shown && !document.querySelector('[data-testid=modified-dot]'))
      window.__save.shown = epoch(performance.now());
  }).observe(document.body, {childList: true, subtree: true, attributes: true});
}
"""


def watch_replacement(pdf, deadline=60):
    """Watches the document's folder until the file at `pdf` is another file
    (a new inode): answers (first sight of a temporary file beside it, the
    replacement), epoch seconds."""
    before = pdf.stat().st_ino
    folder, stem = pdf.parent, "." + pdf.name + "."
    temporary = None
    end = time.time() + deadline
    while time.time() < end:
        if temporary is None and any(n.startswith(stem) and n.endswith(".tmp") for n in os.listdir(folder)):
            temporary = time.time()
        try:
            if os.stat(pdf).st_ino != before:
                now = time.time()
                return temporary or now, now
        except FileNotFoundError:
            pass
    raise TimeoutError("the file was not replaced")


def turn_and_save(s, env, pdf, turned):
    """Ctrl+R, the turned page looked at, then Ctrl+S timed: the stages (seconds)."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+r"], env=env, check=True)
    s.wait_for("const c = document.querySelector(`.pdf-page-wrapper[data-page='1'] canvas.pdf-page-canvas`);"
               "return c && c.width === arguments[0][0] && c.height === arguments[0][1];", 30, turned)
    time.sleep(0.5)
    s.execute(ARM)
    pressed = time.time()
    key = subprocess.Popen(["xdotool", "key", "--clearmodifiers", "ctrl+s"], env=env)
    temporary, replaced = watch_replacement(pdf)
    key.wait(30)
    s.wait_for("return window.__save.shown && window.__save.requests.every(r => r.answered) ? true : null", 30)
    bench = s.execute("return window.__save")
    ms = lambda t: t / 1000  # noqa: E731
    writing = [r for r in bench["requests"] if ms(r["posted"]) <= replaced <= ms(r["answered"])]
    posted = ms(writing[0]["posted"]) if writing else None
    answered = ms(writing[0]["answered"]) if writing else None
    key_at = ms(bench["key"])
    return {
        "total": replaced - pressed,
        "key": key_at - pressed,
        "page": posted - key_at if posted else None,
        "ipc+made": temporary - posted if posted else None,
        "write": replaced - temporary,
        "reply": answered - replaced if answered else None,
        "shown": ms(bench["shown"]) - replaced,
        "request": f"{writing[0]['name']} ({writing[0]['bytes'] / 1e6:.2f} MB)" if writing else "?",
        "requests": [r["name"] for r in bench["requests"]],
    }


def ours(pdf, env):
    """Opens `pdf` in a fresh window, looks at page 1, and turns and saves twice."""
    s = Session(str(BINARY), ["--automation", str(pdf)], env)
    try:
        s.wait_for("return !!(window.__vellumo && document.querySelector('#root').children.length)", 60)
        open_through_prompts(s, timeout=120)
        width, height = wait_for_picture(s, timeout=120)
        window_of(s, env)  # the keyboard's focus, as a person's press on the window gives it
        time.sleep(1)
        first = turn_and_save(s, env, pdf, [height, width])
        time.sleep(0.5)
        again = turn_and_save(s, env, pdf, [width, height])
        return first, again
    finally:
        s.close()


def qpdf(pdf):
    out = pdf.with_name(pdf.stem + "-qpdf.pdf")
    started = time.perf_counter()
    subprocess.run(["qpdf", "--rotate=+90:1", str(pdf), str(out)], check=True)
    return time.perf_counter() - started


def back_end_alone(source, runs):
    """write_turned_pdf_file of page 1 turned, by vellumo-invoke, less its own
    start: seconds, the median of `runs`."""
    pages = int(subprocess.run(["qpdf", "--show-npages", str(source)], capture_output=True, text=True,
                               check=True).stdout)
    args = source.with_name("turns.json")
    # As the page sends them: page 1 read, the others provisional in a long document.
    later = list(range(2, pages + 1)) if pages > 64 else []
    args.write_text(json.dumps({"path": str(source.with_name("alone.pdf")), "rotations": [90] + [0] * (pages - 1),
                                "provisional": later}))

    def timed(*command):
        started = time.perf_counter()
        subprocess.run([str(BUILD / "vellumo-invoke"), *command], check=True, capture_output=True)
        return time.perf_counter() - started

    work, start = [], []
    for _ in range(runs):
        work.append(timed("write_turned_pdf_file", f"@{args}", "--bytes", f"data={source}"))
        start.append(timed("get_app_version"))
    return statistics.median(work) - statistics.median(start)


def check(pdf):
    """The saved file reads back turned: qpdf --check, pdfinfo's rotation of page 1."""
    subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "1", str(pdf)], capture_output=True, text=True,
                          check=True).stdout
    return next(line.split()[-1] for line in info.splitlines() if line.startswith("Page    1 rot:"))


def main():
    short = "--short" in sys.argv
    runs = 2 if short else 5
    pages = 20 if short else 1000
    tmp, xvfb, env = bench_display()
    try:
        source = thousand_pages(tmp / "source.pdf", pages)
        firsts, agains, peers, loads = [], [], [], []
        for run in range(runs):
            pdf = tmp / f"run{run}.pdf"
            shutil.copyfile(source, pdf)
            loads.append(os.getloadavg()[0])
            order = ("ours", "peer") if run % 2 == 0 else ("peer", "ours")
            for who in order:
                if who == "peer":
                    peers.append(qpdf(source))
                else:
                    first, again = ours(pdf, env)
                    firsts.append(first)
                    agains.append(again)
                    rotation = check(pdf)
                    if rotation != "180":
                        raise RuntimeError(f"page 1 of the saved file is turned by {rotation}, not 180")
        peer = statistics.median(peers)
        print(f"Ctrl+S after Ctrl+R, {pages} pages ({source.stat().st_size / 1e6:.2f} MB), medians of {runs} "
              f"alternating runs (load average {min(loads):.1f}-{max(loads):.1f}):")
        for label, figures in (("first save", firsts), ("again", agains)):
            total = statistics.median(f["total"] for f in figures)
            print(f"  {label}: key to file replaced {total:.3f} s; qpdf --rotate=+90:1 {peer:.3f} s "
                  f"(ratio {total / peer:.1f}); runs {[round(f['total'], 3) for f in figures]}")
            split = {k: statistics.median(f[k] for f in figures if f[k] is not None)
                     for k in ("key", "page", "ipc+made", "write", "reply", "shown")
                     if any(f[k] is not None for f in figures)}
            print("    stages (s): " + ", ".join(f"{k} {v:.3f}" for k, v in split.items())
                  + f"; written by {figures[0]['request']}; requests {figures[0]['requests']}", flush=True)
        print(f"  qpdf runs {[round(p, 3) for p in peers]}")
        print(f"  the back end's write_turned_pdf_file alone (vellumo-invoke less its start): "
              f"{back_end_alone(source, runs):.3f} s", flush=True)
    finally:
        xvfb.terminate()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
