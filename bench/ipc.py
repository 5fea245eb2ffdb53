"""IPC figures of the real window: the round trip of get_app_version (median of
1,000 calls) and the rate of a 100 MB binary reply and of a 100 MB byte-array
result into the page, each against `cat FILE > /dev/null` of a file of the same
size. Prints figures; judges nothing.

    /usr/bin/python3 bench/ipc.py        (after ./scripts/test.sh has built)
"""
import os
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

SIZE = 100 * 1000 * 1000


def main():
    tmp = Path(tempfile.mkdtemp(prefix="vellumo-bench-"))
    xvfb, display = start_xvfb()
    runtime = tmp / "run"
    runtime.mkdir(mode=0o700)
    env = dict(os.environ, DISPLAY=display, HOME=str(tmp), XDG_DATA_HOME=str(tmp / "data"),
               XDG_RUNTIME_DIR=str(runtime), NO_AT_BRIDGE="1", GDK_BACKEND="x11")
    s = Session(str(ROOT / "build" / "vellumo"), ["--automation"], env)
    try:
        s.wait_for("return !!window.__vellumo")
        rtt = s.execute_async(
            "const done = arguments[0]; (async () => { const t = [];"
            " for (let i = 0; i < 1000; i++) { const a = performance.now();"
            "  await window.__vellumo.invoke('get_app_version'); t.push(performance.now() - a); }"
            " t.sort((x, y) => x - y); done(t[500]); })();")
        rates = {}
        for name in ("automation_binary_reply", "automation_byte_array"):
            samples = [s.execute_async(
                "const [name, size, done] = arguments; const a = performance.now();"
                "window.__vellumo.invoke(name, {size}).then(r => done(performance.now() - a));", name, SIZE)
                for _ in range(3)]
            rates[name] = statistics.median(samples) / 1000
        blob = tmp / "blob"
        blob.write_bytes(os.urandom(SIZE))
        cats = []
        for _ in range(3):
            a = time.perf_counter()
            subprocess.run(f"cat '{blob}' > /dev/null", shell=True, check=True)
            cats.append(time.perf_counter() - a)
        cat = statistics.median(cats)
        print(f"get_app_version round trip, median of 1000: {rtt:.3f} ms")
        for name, secs in rates.items():
            print(f"{name} 100 MB: {secs:.3f} s = {SIZE / secs / 1e6:.0f} MB/s; "
                  f"cat > /dev/null {cat:.3f} s = {SIZE / cat / 1e6:.0f} MB/s; ratio {secs / cat:.1f}x")
    finally:
        s.close()
        xvfb.terminate()


if __name__ == "__main__":
    main()
