"""IPC figures of the real window, each way of the channel side by side with
its peer in the same run:

- the round trip of get_app_version (mean of 1,000 calls) by each way, by the
  page's own `invoke`, and a plain fetch of the page's icon from the same
  scheme handler (no channel, no command);
- a 100 MB binary reply and a 100 MB byte-array result into the page, and a
  100 MB byte array sent by the page, by each way, against `cat FILE >
  /dev/null` and against plain curl downloading and uploading the same size
  over loopback from a sendfile server of this run (a download is one
  sendfile(2), an upload is read into one reused buffer).

The ways: "whole", one scheme request and one response, as before parts (its
reply is one GBytes in a memory stream of announced length,
`g_memory_input_stream_new` plus `add_bytes`, which is what
`g_memory_input_stream_new_from_bytes` does: that alternative's figure);
"parts", a body or reply of 8 MiB or more in parts side by side (the way
where the web process extension is not loaded); "mapped", the usual way, a
reply of 1 MiB or more as a sealed memory file handed to the program's web
process extension (a request goes as by "parts"; a reply that did not come
that way stops the run); "message", a script message to a handler of the channel's world only
(under automation only), its bytes as Base64 since WebKitGTK's script
messages carry no typed arrays. Runs alternate between the ways; medians of
5 (3 in the short form), with the one-minute load average. The reply's test
pattern costs the back end a few milliseconds (it is made by doubling
copies), not the transport's figure. Prints figures; judges nothing.

    /usr/bin/python3 bench/ipc.py [--short] [MB]    (after the build)
"""
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "e2e"))
from webdriver import Session  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

SHORT = "--short" in sys.argv
_args = [a for a in sys.argv[1:] if a != "--short"]
SIZE = int(_args[0]) * 1000 * 1000 if _args else (4 if SHORT else 100) * 1000 * 1000
RUNS = 3 if SHORT else 5
CALLS = 100 if SHORT else 1000
# The channel's ways: "whole", one scheme request and one response (the way
# before parts); "parts", a large body or reply in parts side by side (the
# usual way); "message", a script message with Base64 (under automation only).
WAYS = ("whole", "parts", "mapped", "message")
# The ways a request's body can take: "mapped" sends as "parts" does.
SEND_WAYS = ("whole", "parts", "message")

# A request posted to the channel as the page's ipc module posts it, with the
# way to take; resolves with the reply's body size.
ASK = """
window.__ask = (name, contentType, body, via, long) => new Promise((resolve, reject) => {
  const { port1, port2 } = new MessageChannel();
  port1.onmessage = (e) => {
    port1.close();
    if (e.data.failed) reject(e.data.failed);
    else if (long && via === "mapped" && e.data.via !== "mapped") reject("the reply came by " + e.data.via);
    else resolve(e.data.body.byteLength);
  };
  if (via === "mapped") via = undefined;
  const transfer = [port2];
  if (body instanceof Uint8Array) transfer.push(body.buffer);
  window.postMessage({ __vellumoIpc: { name, contentType, body, via } }, location.origin, transfer);
});
// The framed body of {data: <size bytes>} (encode.ts), made before the clock starts.
window.__framed = (size) => {
  const json = new TextEncoder().encode(JSON.stringify({ data: { $bytes: [0, size] } }));
  const body = new Uint8Array(4 + json.byteLength + size);
  new DataView(body.buffer).setUint32(0, json.byteLength, false);
  body.set(json, 4);
  body[body.length - 1] = 7;
  return body;
};
"""


class SendfileServer:
    """A loopback HTTP/1.1 server of this run, as fast as the kernel lets it:
    a download is one sendfile of the file, an upload is read into one
    reused 4 MiB buffer and dropped."""

    def __init__(self, path):
        self.path = path
        self.sock = socket.create_server(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self._one, args=(conn,), daemon=True).start()

    def _one(self, conn):
        with conn:
            head = b""
            while b"\r\n\r\n" not in head:
                chunk = conn.recv(65536)
                if not chunk:
                    return
                head += chunk
            head, rest = head.split(b"\r\n\r\n", 1)
            lines = head.decode("latin-1").split("\r\n")
            headers = {k.strip().lower(): v.strip() for k, v in (line.split(":", 1) for line in lines[1:])}
            if lines[0].startswith("GET"):
                size = self.path.stat().st_size
                conn.sendall(f"HTTP/1.1 200 OK\r\nContent-Length: {size}\r\nConnection: close\r\n\r\n".encode())
                with open(self.path, "rb") as f:
                    sent = 0
                    while sent < size:
                        sent += os.sendfile(conn.fileno(), f.fileno(), sent, size - sent)
            else:
                left = int(headers.get("content-length", "0")) - len(rest)
                buf = bytearray(4 << 20)
                while left > 0:
                    n = conn.recv_into(buf, min(left, len(buf)))
                    if n == 0:
                        break
                    left -= n
                conn.sendall(b"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n")

    def close(self):
        self.sock.close()


def timed(cmd):
    a = time.perf_counter()
    subprocess.run(cmd, check=True, shell=isinstance(cmd, str))
    return time.perf_counter() - a


def main():
    load_before = os.getloadavg()[0]
    tmp = Path(tempfile.mkdtemp(prefix="vellumo-bench-"))
    xvfb, display = start_xvfb()
    runtime = tmp / "run"
    runtime.mkdir(mode=0o700)
    env = dict(os.environ, DISPLAY=display, HOME=str(tmp), XDG_DATA_HOME=str(tmp / "data"),
               XDG_RUNTIME_DIR=str(runtime), NO_AT_BRIDGE="1", GDK_BACKEND="x11")
    s = Session(str(Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build")) / "vellumo"), ["--automation"], env)
    blob = tmp / "blob"
    blob.write_bytes(os.urandom(SIZE))
    server = SendfileServer(blob)
    url = f"http://127.0.0.1:{server.port}/"
    samples = {}

    def add(key, value):
        samples.setdefault(key, []).append(value)

    try:
        s.wait_for("return !!window.__vellumo")
        s.execute(ASK)
        # The page's clock is coarse (1 ms): a run of calls is timed as a whole.
        for _ in range(RUNS):
            for via in WAYS:
                add(("rtt", via), s.execute_async(
                    "const [calls, via, done] = arguments; (async () => { const a = performance.now();"
                    " for (let i = 0; i < calls; i++) await window.__ask('get_app_version', 'application/json', '{}', via);"
                    " done((performance.now() - a) / calls); })();", CALLS, via))
            add(("rtt", "invoke"), s.execute_async(
                "const [calls, done] = arguments; (async () => { const a = performance.now();"
                " for (let i = 0; i < calls; i++) await window.__vellumo.invoke('get_app_version');"
                " done((performance.now() - a) / calls); })();", CALLS))
            add(("rtt", "icon"), s.execute_async(
                "const [calls, done] = arguments; (async () => { const a = performance.now();"
                " for (let i = 0; i < calls; i++)"
                "  await (await fetch('/app-icon.png', {cache: 'no-store'})).arrayBuffer();"
                " done((performance.now() - a) / calls); })();", CALLS))
        for _ in range(RUNS):
            # The peer first in this round, ours in the middle, the peer again after.
            add(("peer", "down"), timed(["curl", "-s", "-o", "/dev/null", url]))
            for via in WAYS:
                for name in ("automation_binary_reply", "automation_byte_array"):
                    add((name, via), s.execute_async(
                        "const [name, size, via, done] = arguments; const body = JSON.stringify({size});"
                        "const a = performance.now();"
                        "window.__ask(name, 'application/json', body, via, true).then(n => done("
                        "  n === size ? (performance.now() - a) / 1000 : 'got ' + n), e => done(String(e)));",
                        name, SIZE, via))
                    add(("peer", "down"), timed(["curl", "-s", "-o", "/dev/null", url]))
            for via in SEND_WAYS:
                add(("send", via), s.execute_async(
                    "const [size, via, done] = arguments; const body = window.__framed(size);"
                    "const a = performance.now();"
                    "window.__ask('automation_request_size', 'application/x-vellumo-args', body, via)"
                    "  .then(() => done((performance.now() - a) / 1000), e => done(String(e)));", SIZE, via))
            add(("send", "invoke"), s.execute_async(
                "const [size, done] = arguments; const data = new Uint8Array(size); data[size - 1] = 7;"
                "const a = performance.now();"
                "window.__vellumo.invoke('automation_request_size', {data})"
                "  .then(r => done(r.size === size ? (performance.now() - a) / 1000 : 'got ' + r.size));", SIZE))
            add(("peer", "cat"), timed(f"cat '{blob}' > /dev/null"))
            add(("peer", "up"), timed(["curl", "-s", "-o", "/dev/null", "--data-binary", f"@{blob}",
                                       "-H", "Expect:", "-H", "Content-Type: application/octet-stream", url]))
    finally:
        s.close()
        server.close()
        xvfb.terminate()

    for key, values in samples.items():
        bad = [v for v in values if not isinstance(v, (int, float))]
        if bad:
            raise SystemExit(f"{key}: {bad[0]}")
    m = {k: statistics.median(v) for k, v in samples.items()}
    mb = SIZE // 1000000
    print(f"load average (1 min): {os.getloadavg()[0]:.2f} at the end, {load_before:.2f} at the start; "
          f"medians of {RUNS} (curl: of {len(samples[('peer', 'down')])}, alternating with ours); {mb} MB payloads")
    icon = m[("rtt", "icon")]
    for via in (*WAYS, "invoke"):
        rtt = m[("rtt", via)]
        print(f"get_app_version round trip by {via}, mean of {CALLS}: {rtt:.3f} ms; "
              f"a plain fetch of the icon {icon:.3f} ms (ratio {rtt / icon:.1f}x)")
    cat, down, up = m[("peer", "cat")], m[("peer", "down")], m[("peer", "up")]
    for name in ("automation_binary_reply", "automation_byte_array"):
        for via in WAYS:
            secs = m[(name, via)]
            print(f"{name} {mb} MB into the page by {via}: {secs:.3f} s = {SIZE / secs / 1e6:.0f} MB/s; "
                  f"cat > /dev/null {cat:.3f} s (ratio {secs / cat:.1f}x); "
                  f"curl download over loopback {down:.3f} s (ratio {secs / down:.1f}x)")
    for via in (*SEND_WAYS, "invoke"):
        secs = m[("send", via)]
        print(f"a {mb} MB byte array from the page by {via}: {secs:.3f} s = {SIZE / secs / 1e6:.0f} MB/s; "
              f"curl upload over loopback {up:.3f} s (ratio {secs / up:.1f}x)")


if __name__ == "__main__":
    main()
