"""A small W3C WebDriver client over the standard library, for WebKitWebDriver."""
import json
import os
import resource
import socket
import subprocess
import time
import urllib.error
import urllib.request
from pathlib import Path


class WebDriverError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _allow_core_files():
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


class Session:
    def __init__(self, binary, args, env, timeout=60, folder=None):
        """`folder`, when given, receives what the driver and the program print
        (`output.log`) and, being their working folder, any core file they leave."""
        self.env = env
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.folder = folder
        output = open(os.path.join(folder, "output.log"), "ab") if folder else subprocess.DEVNULL
        try:
            self.driver = subprocess.Popen(
                ["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"],
                env=env, stdout=output, stderr=subprocess.STDOUT, cwd=folder,
                preexec_fn=_allow_core_files if folder else None, start_new_session=True)
        finally:
            if folder:
                output.close()
        deadline = time.time() + 10
        while True:
            try:
                self._call("GET", "/status")
                break
            except Exception:
                if time.time() > deadline:
                    self.driver.kill()
                    raise
                time.sleep(0.1)
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": args}}}}
        try:
            value = self._call("POST", "/session", caps, timeout=timeout)
            self.id = value["sessionId"]
        except BaseException:
            # The driver, the program it started and that program's helpers go
            # together: nothing is left running on the display.
            self.kill()
            raise
        self._call("POST", f"/session/{self.id}/timeouts", {"script": 300000})

    def _call(self, method, path, body=None, timeout=320):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"null").get("value")
        except urllib.error.HTTPError as e:
            text = e.read().decode(errors="replace")
            if self._web_process_ended(text):
                # Named as the driver names a crash it sees, so that the run treats both alike.
                text = f"page crash or hang: the web process ended under the call ({text})"
            raise WebDriverError(text) from None

    def _web_process_ended(self, error):
        """Whether the program said that its web process ended. A call cut off by
        that ends in an unknown error, sometimes before the program has said it:
        for such an error the program's output is watched a moment longer."""
        if not self.folder:
            return False
        log = os.path.join(self.folder, "output.log")
        deadline = time.time() + (2 if '"unknown error"' in error else 0)
        while True:
            try:
                with open(log, "rb") as f:
                    if b"the web process ended" in f.read():
                        return True
            except OSError:
                return False
            if time.time() >= deadline:
                return False
            time.sleep(0.1)

    def execute(self, script, *args):
        return self._call("POST", f"/session/{self.id}/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self._call("POST", f"/session/{self.id}/execute/async", {"script": script, "args": list(args)})

    def switch_to_frame(self, index):
        """Runs later scripts in the current document's sub-frame `index` (None: the top frame)."""
        self._call("POST", f"/session/{self.id}/frame", {"id": index})

    def wait_for(self, script, timeout=20, *args):
        deadline = time.time() + timeout
        while True:
            try:
                value = self.execute(script, *args)
            except WebDriverError as e:
                # A script that meets a page being unloaded (a reload under way)
                # is asked again; any other error stands.
                if "unload event" not in str(e) or time.time() > deadline:
                    raise
                value = None
            if value:
                return value
            if time.time() > deadline:
                raise TimeoutError(f"condition not met: {script}")
            time.sleep(0.1)

    def invoke(self, name, args=None):
        """Calls a command through the page's IPC module; answers {"ok": value} or {"error": value}."""
        return self.execute_async(
            "const [name, args, done] = arguments;"
            "const plain = v => JSON.parse(JSON.stringify({v}, (k, x) =>"
            "  x instanceof ArrayBuffer ? {arrayBuffer: x.byteLength} :"
            "  x instanceof Uint8Array ? {uint8Array: x.length} : x)).v;"
            "window.__vellumo.invoke(name, args === null ? undefined : args)"
            ".then(v => done({ok: plain(v)}), e => done({error: e}));", name, args)

    def kill(self):
        try:
            os.killpg(self.driver.pid, 9)
        except ProcessLookupError:
            pass
        self.driver.wait(10)

    def close(self):
        try:
            self._call("DELETE", f"/session/{self.id}", timeout=10)
        except Exception:
            pass
        self.driver.terminate()
        try:
            self.driver.wait(5)
        except subprocess.TimeoutExpired:
            self.driver.kill()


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
