"""Start-up to the welcome screen painted, beside WebKitGTK's MiniBrowser
showing a small local page, in the same run (a ratio): each launched by
WebKitWebDriver in a fresh process, alternating (which goes first changes
every run), timed from the program's own process start (its start time in
/proc, so WebDriver's own start is left out) to its content seen on the screen
(the last change of a box at the screen's centre, grabbed every 10 ms,
bench/screen.py; both pages show their content there; MiniBrowser's page is
asked through WebDriver once its window is up, "page asked" in its stages);
each side's stages from its process start (its web process started, the page
asked, loaded, parsed, its scripts run, the content signalled, seen); and the memory of the launched process tree (resident, the
driver left out) at that moment. MiniBrowser runs in the compositing mode the
program chose on this machine (it says which on its standard error), so
neither side draws through a mode the other does not. Prints medians and the
load; judges nothing.

    /usr/bin/python3 bench/startup.py [--short]   (after ./scripts/test.sh has built)

--short: one run of each, only to show that the benchmark runs (CI).
"""
import os
import shutil
import statistics
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "e2e"))
from webdriver import Session  # noqa: E402
from xvfb import bench_display  # noqa: E402
from screen import ScreenWatch  # noqa: E402

BINARY = Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build")) / "vellumo"
MINIBROWSER = Path("/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")

PAINTED = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
"""


def descendants(pid):
    """The processes under `pid` (itself left out)."""
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry.name))
    out, todo = [], list(children.get(pid, []))
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def resident_mb(pids):
    total = 0
    for p in pids:
        try:
            for line in Path(f"/proc/{p}/status").read_text().splitlines():
                if line.startswith("VmRSS:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


def boot_clock():
    return time.clock_gettime(time.CLOCK_BOOTTIME)


def process_start(pids, binary):
    """The start (seconds on the boot clock) of the process among `pids` that runs `binary`."""
    tick = os.sysconf("SC_CLK_TCK")
    for pid in pids:
        try:
            if os.path.realpath(f"/proc/{pid}/exe") != os.path.realpath(binary):
                continue
            stat = Path(f"/proc/{pid}/stat").read_text()
            return int(stat.rsplit(")", 1)[1].split()[19]) / tick
        except OSError:
            continue
    return None


# The page's own moments, on its clock (performance.timeOrigin + …, ms since the epoch).
PAGE_TIMES = """
const n = performance.getEntriesByType('navigation')[0];
const at = (v) => (v ? performance.timeOrigin + v : null);
return {asked: at(n && n.fetchStart), loaded: at(n && n.responseEnd), parsed: at(n && n.domInteractive),
        scripts: at(n && n.domContentLoadedEventEnd), shown: performance.timeOrigin + performance.now()};
"""


def launch(binary, args, env, shown, url=None, folder=None):
    """Seconds from the program's process start to its content seen on the
    screen, the launched tree's resident memory in MB then, whether the screen
    showed it, and the stages on the way (seconds from the process start)."""
    watch = ScreenWatch(env["DISPLAY"], clock=boot_clock).start()
    s = Session(str(binary), args, env, folder=folder)
    try:
        if url:
            s._call("POST", f"/session/{s.id}/url", {"url": url})
        s.wait_for(shown, 60)
        s.execute_async(PAINTED)
        signalled = boot_clock()
        page = s.execute(PAGE_TIMES)
        # The page's clock (the epoch) against the boot clock.
        offset = time.time() - boot_clock()
        tree = descendants(s.driver.pid)
        began = process_start(tree, binary)
        web = [t for t in (process_start([p], os.path.realpath(f"/proc/{p}/exe")) for p in tree
                           if os.path.basename(os.path.realpath(f"/proc/{p}/exe")) == "WebKitWebProcess") if t]
        time.sleep(0.4)
        seen = watch.stop().last_change
        stages = {"web process started": min(web) - began if web else None}
        for name, key in (("page asked", "asked"), ("page loaded", "loaded"), ("page parsed", "parsed"),
                          ("scripts run (DOMContentLoaded)", "scripts"), ("content signalled", "shown")):
            stages[name] = page[key] / 1000 - offset - began if page.get(key) else None
        stages["seen on the screen"] = (seen or signalled) - began
        return (seen or signalled) - began, resident_mb(tree), seen is not None, stages
    finally:
        watch._stop.set()
        s.close()


def main():
    short = "--short" in sys.argv
    runs = 1 if short else 5
    tmp, xvfb, env = bench_display()
    page = tmp / "welcome.html"
    # Its content at the centre of the view, as the welcome screen's.
    page.write_text("<!doctype html><meta charset=utf-8><title>Welcome</title>"
                    "<body style='margin:0;height:100vh;display:flex;align-items:center;justify-content:center;"
                    "background:#f6f5f4'><div style='text-align:center;background:#fff;padding:4em;"
                    "border:1px solid #ccc'><h1 id=welcome>Welcome</h1><p>Open a file to begin.</p></div></body>")
    try:
        ours, peer = [], []
        # The program's own choice of compositing, read from a first launch
        # (not counted), given to MiniBrowser through WebKit's own switches.
        log = tmp / "first"
        log.mkdir()
        launch(BINARY, ["--automation"], env, "return !!document.querySelector('[data-testid=welcome-screen]')",
               folder=str(log))
        said = (log / "output.log").read_text(errors="replace")
        compositing = "on" if "vellumo: compositing on" in said else "off"
        peer_env = dict(env)
        peer_env.pop("WEBKIT_FORCE_COMPOSITING_MODE", None)
        peer_env.pop("WEBKIT_DISABLE_COMPOSITING_MODE", None)
        peer_env["WEBKIT_FORCE_COMPOSITING_MODE" if compositing == "on" else "WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
        # MiniBrowser has had its first launch too: the same warm state.
        launch(MINIBROWSER, ["--automation"], peer_env, "return !!document.getElementById('welcome')", page.as_uri())
        for run in range(runs):
            sides = [lambda: ours.append(launch(BINARY, ["--automation"], env,
                                                "return !!document.querySelector('[data-testid=welcome-screen]')")),
                     lambda: peer.append(launch(MINIBROWSER, ["--automation"], peer_env,
                                                "return !!document.getElementById('welcome')", page.as_uri()))]
            for side in (sides if run % 2 == 0 else sides[::-1]):
                side()
        (o, om), (p, pm) = ((statistics.median(x[0] for x in xs), statistics.median(x[1] for x in xs))
                            for xs in (ours, peer))
        print(f"start-up to the welcome screen painted, median of {runs} alternating runs, "
              f"compositing {compositing} on both sides:")
        for name, xs in (("ours", ours), ("MiniBrowser", peer)):
            def med(k):
                v = [x[3][k] for x in xs if x[3][k] is not None]
                return f"{statistics.median(v):.2f}" if v else "-"
            print(f"  {name}, stages (median s from its process start): "
                  + ", ".join(f"{k} {med(k)}" for k in xs[0][3]))
        print(f"  ours {o:.2f} s, {om:.0f} MB; MiniBrowser showing a local page {p:.2f} s, {pm:.0f} MB; "
              f"ratio {o / p:.2f} (time), {om / pm:.2f} (memory); load average {os.getloadavg()[0]:.1f}; "
              f"content seen on the screen in {sum(x[2] for x in ours + peer)} of {len(ours + peer)} launches "
              "(the others: by the page's own signal)", flush=True)
    finally:
        xvfb.terminate()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
