"""IPC figures of the real window: the round trip of get_app_version (mean of
1,000 calls, through the channel) beside a plain fetch of the page's icon from
the same scheme handler (no channel, no command) in the same run; the rate of
a 100 MB binary reply and of a 100 MB byte-array result into the page, and
of a 100 MB byte array sent by the page; each against `cat FILE > /dev/null`
of a file of the same size and against curl over loopback (a download, and an upload, of the same size from a server of this
run). Medians of 3. The reply's test pattern costs the back end a few
milliseconds (it is made by doubling copies), not the transport's figure.
Prints figures; judges nothing.

    /usr/bin/python3 bench/ipc.py [MB]    (after ./scripts/test.sh has built)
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

SIZE = int(sys.argv[1]) * 1000 * 1000 if len(sys.argv) > 1 else 100 * 1000 * 1000


def loopback_curl(blob, runs=3):
    """Medians of curl downloading and uploading the blob over loopback, from and
    to a threaded HTTP server of this process."""
    import http.server
    import threading

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            data = blob.read_bytes()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_POST(self):
            left = int(self.headers["Content-Length"])
            while left > 0:
                left -= len(self.rfile.read(min(left, 1 << 20)))
            self.send_response(204)
            self.end_headers()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    try:
        def timed(args):
            out = []
            for _ in range(runs):
                a = time.perf_counter()
                subprocess.run(["curl", "-s", "-o", "/dev/null", *args, url], check=True)
                out.append(time.perf_counter() - a)
            return statistics.median(out)
        return timed([]), timed(["--data-binary", f"@{blob}", "-H", "Expect:"])
    finally:
        server.shutdown()


def main():
    tmp = Path(tempfile.mkdtemp(prefix="vellumo-bench-"))
    xvfb, display = start_xvfb()
    runtime = tmp / "run"
    runtime.mkdir(mode=0o700)
    env = dict(os.environ, DISPLAY=display, HOME=str(tmp), XDG_DATA_HOME=str(tmp / "data"),
               XDG_RUNTIME_DIR=str(runtime), NO_AT_BRIDGE="1", GDK_BACKEND="x11")
    s = Session(str(Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build")) / "vellumo"), ["--automation"], env)
    try:
        s.wait_for("return !!window.__vellumo")
        # The page's clock is coarse (1 ms): a run of 1,000 calls is timed as
        # a whole, three times, and the median run's mean per call is given.
        rtt = statistics.median(s.execute_async(
            "const done = arguments[0]; (async () => { const a = performance.now();"
            " for (let i = 0; i < 1000; i++) await window.__vellumo.invoke('get_app_version');"
            " done((performance.now() - a) / 1000); })();") for _ in range(3))
        plain = statistics.median(s.execute_async(
            "const done = arguments[0]; (async () => { const a = performance.now();"
            " for (let i = 0; i < 1000; i++)"
            "  await (await fetch('/app-icon.png', {cache: 'no-store'})).arrayBuffer();"
            " done((performance.now() - a) / 1000); })();") for _ in range(3))
        rates = {}
        for name in ("automation_binary_reply", "automation_byte_array"):
            samples = [s.execute_async(
                "const [name, size, done] = arguments; const a = performance.now();"
                "window.__vellumo.invoke(name, {size}).then(r => done(performance.now() - a));", name, SIZE)
                for _ in range(3)]
            rates[name] = statistics.median(samples) / 1000
        sends = [s.execute_async(
            "const [size, done] = arguments; const data = new Uint8Array(size); data[size - 1] = 7;"
            "const a = performance.now();"
            "window.__vellumo.invoke('automation_request_size', {data}).then(r => done(performance.now() - a));",
            SIZE) for _ in range(3)]
        send = statistics.median(sends) / 1000
        blob = tmp / "blob"
        blob.write_bytes(os.urandom(SIZE))
        cats = []
        for _ in range(3):
            a = time.perf_counter()
            subprocess.run(f"cat '{blob}' > /dev/null", shell=True, check=True)
            cats.append(time.perf_counter() - a)
        cat = statistics.median(cats)
        down, up = loopback_curl(blob)
        mb = SIZE // 1000000
        print(f"get_app_version round trip, mean of 1000: {rtt:.3f} ms; "
              f"a plain fetch of the icon: {plain:.3f} ms (ratio {rtt / plain:.1f}x)")
        for name, secs in rates.items():
            print(f"{name} {mb} MB into the page: {secs:.3f} s = {SIZE / secs / 1e6:.0f} MB/s; "
                  f"cat > /dev/null {cat:.3f} s (ratio {secs / cat:.1f}x); "
                  f"curl download over loopback {down:.3f} s (ratio {secs / down:.1f}x)")
        print(f"a {mb} MB byte array from the page: {send:.3f} s = {SIZE / send / 1e6:.0f} MB/s; "
              f"curl upload over loopback {up:.3f} s (ratio {send / up:.1f}x)")
    finally:
        s.close()
        xvfb.terminate()


if __name__ == "__main__":
    main()
