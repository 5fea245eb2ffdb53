"""End-to-end fixtures: a private X server, and the real program driven through
WebKitWebDriver, each test with its own home, data and runtime folders."""
import os
import subprocess
import sys
import time
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))
from webdriver import Session  # noqa: E402
from xvfb import start_session_bus, start_xvfb  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
BUILD = Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build"))
BINARY = BUILD / "vellumo"


def _served(server, value):
    yield value
    server.terminate()
    server.wait(5)


@pytest.fixture(scope="session")
def display():
    """An Xvfb server of our own; its display number comes back on a pipe."""
    yield from _served(*start_xvfb())


@pytest.fixture(scope="session")
def session_bus():
    yield from _served(*start_session_bus())


@pytest.fixture
def app_env(display, session_bus, tmp_path):
    home = tmp_path / "home"
    runtime = tmp_path / "runtime"
    home.mkdir()
    runtime.mkdir(mode=0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "WAYLAND"))}
    env.update(
        DISPLAY=display,
        DBUS_SESSION_BUS_ADDRESS=session_bus,
        HOME=str(home),
        XDG_DATA_HOME=str(home / ".local" / "share"),
        XDG_CONFIG_HOME=str(home / ".config"),
        XDG_CACHE_HOME=str(home / ".cache"),
        XDG_RUNTIME_DIR=str(runtime),
        GDK_BACKEND="x11",
        NO_AT_BRIDGE="1",
        LANG="C.UTF-8",
        # An update check must never leave the machine: a loopback port nobody serves.
        VELLUMO_UPDATE_URL="https://127.0.0.1:9",
    )
    return env


def wait_for_no_instance(env, timeout=15):
    """Waits until no instance of the program runs in this environment: a closed
    session's process may still be ending, and a new start would hand over to it."""
    import fcntl
    lock = Path(env["XDG_RUNTIME_DIR"]) / "vellumo" / "instance.lock"
    deadline = time.time() + timeout
    while lock.exists():
        with open(lock, "a") as f:
            try:
                fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
                fcntl.flock(f, fcntl.LOCK_UN)
                return
            except BlockingIOError:
                pass
        if time.time() > deadline:
            raise TimeoutError("an earlier instance is still running")
        time.sleep(0.1)


# The folders of the programs started by the running test: what they printed,
# and core files, reported when the test fails.
_RUN_FOLDERS = []


def _gdb_backtrace(core):
    """The crashed thread's backtrace, for the program or one of its web processes."""
    import re
    try:
        kind = subprocess.run(["file", "-b", str(core)], capture_output=True, text=True, timeout=30).stdout
        found = re.search(r"execfn: '([^']+)'", kind)
        executable = found.group(1) if found else str(BINARY)
        done = subprocess.run(["gdb", "-batch", "-nx", "-ex", "bt 40", executable, str(core)],
                              capture_output=True, text=True, timeout=120)
        return f"{executable}\n{done.stdout[-12000:]}"
    except (OSError, subprocess.TimeoutExpired) as e:
        return f"(no backtrace: {e})"


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.when != "teardown" and not report.failed:
        return
    import shutil
    for folder in list(_RUN_FOLDERS):
        if report.failed:
            log = Path(folder) / "output.log"
            text = log.read_text(errors="replace") if log.exists() else ""
            lines = "\n".join(text.splitlines()[-80:])
            report.sections.append((f"program output ({folder})", lines or "(nothing)"))
            for core in sorted(Path(folder).glob("core*")):
                backtrace = _gdb_backtrace(core)
                report.sections.append((f"backtrace of {core.name}", backtrace))
        if report.when == "teardown":
            shutil.rmtree(folder, ignore_errors=True)
            _RUN_FOLDERS.remove(folder)


def start(env, *args, binary=None):
    """The program (or a copy of it at `binary`) under automation."""
    import tempfile
    wait_for_no_instance(env)
    # A start that the desktop around the program holds up (its X display or
    # session bus not answering on a loaded machine) is tried once more; what the
    # first attempt printed is reported if the test fails.
    for attempt in (1, 2):
        folder = tempfile.mkdtemp(prefix="vellumo-e2e-")
        _RUN_FOLDERS.append(folder)
        try:
            session = Session(str(binary or BINARY), ["--automation", *args], env, folder=folder)
            break
        except Exception:
            if attempt == 2:
                raise
            wait_for_no_instance(env)
    session.wait_for("return !!(window.__vellumo && document.querySelector('#root').children.length)")
    return session


@pytest.fixture
def app(app_env):
    session = start(app_env)
    yield session
    session.close()


def wait_until(predicate, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise TimeoutError("condition not met")


def app_pid(session):
    """The program's process: the child that WebKitWebDriver started."""
    driver = session.driver.pid
    children = []
    for task in Path(f"/proc/{driver}/task").iterdir():
        children += (task / "children").read_text().split()
    for pid in children:
        try:
            if Path(f"/proc/{pid}/exe").resolve() == BINARY.resolve():
                return int(pid)
        except OSError:
            continue
    raise RuntimeError("the program's process was not found")


def processes_naming(text):
    """The live processes whose command line holds `text`."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if text.encode() in (entry / "cmdline").read_bytes() and \
                    (entry / "stat").read_text().rsplit(")", 1)[1].split()[0] != "Z":
                found.append(int(entry.name))
        except (OSError, IndexError):
            continue
    return found


def xdotool(env, *args, check=True):
    done = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=30)
    if check and done.returncode != 0:
        raise RuntimeError(f"xdotool {' '.join(args)}: {done.stderr.strip()}")
    return done.stdout.strip()


def wait_for_window(env, title, timeout=30):
    """The X window id of the top-level window named exactly `title`, once it is shown."""
    def find():
        out = xdotool(env, "search", "--onlyvisible", "--name", f"^{title}$", check=False)
        return out.split()[0] if out else None
    return wait_until(find, timeout)


def start_invoke(session, name, args=None):
    """Starts a command through the page's IPC module without waiting for it;
    finished_invoke() then answers {"ok": value} or {"error": value}."""
    session.execute(
        "const [name, args] = arguments; window.__pending = null;"
        "const plain = v => JSON.parse(JSON.stringify({v}, (k, x) =>"
        "  x instanceof ArrayBuffer ? {arrayBuffer: x.byteLength} :"
        "  x instanceof Uint8Array ? {uint8Array: x.length} : x)).v;"
        "window.__vellumo.invoke(name, args === null ? undefined : args)"
        ".then(v => { window.__pending = {ok: plain(v)}; }, e => { window.__pending = {error: e}; });",
        name, args)


def finished_invoke(session, timeout=30):
    return wait_until(lambda: session.execute("return window.__pending"), timeout)


@pytest.fixture
def cups_printer(app_env):
    """A CUPS scheduler of the test's own on a Unix socket, with one virtual PDF
    printer (cups-pdf) as its default; the program reaches it through CUPS_SERVER.
    Yields the folder where the printed PDF files land."""
    import secrets
    import shutil
    import tempfile
    # Its own folder under /tmp: the filters run as the user lp, who cannot pass
    # through pytest's private temporary folders.
    root = Path(tempfile.mkdtemp(prefix="vellumo-cups-"))
    etc, out = root / "etc", root / "out"
    for d in ("etc", "spool", "cache", "state", "log", "out"):
        (root / d).mkdir(parents=True)
    (root / "tmp").mkdir(mode=0o1777)
    os.chmod(root / "tmp", 0o1777)
    root.chmod(0o755)
    socket = root / "cups.sock"
    (etc / "cupsd.conf").write_text(
        f"Listen {socket}\nLogLevel warn\nDefaultAuthType None\nBrowsing Off\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
    (etc / "cups-files.conf").write_text(
        f"ServerRoot {etc}\nRequestRoot {root / 'spool'}\nCacheDir {root / 'cache'}\n"
        f"StateDir {root / 'state'}\nTempDir {root / 'tmp'}\nAccessLog {root / 'log' / 'access_log'}\n"
        f"ErrorLog {root / 'log' / 'error_log'}\nPageLog {root / 'log' / 'page_log'}\n")
    # cups-pdf reads its settings from /etc/cups/cups-pdf-{instance}.conf, the
    # instance being the device URI's path: one of this test's own.
    instance = "vellumotest" + secrets.token_hex(4)
    conf = Path(f"/etc/cups/cups-pdf-{instance}.conf")
    conf.write_text(f"Out {out}\nAnonDirName {out}\nLog {root / 'log'}\n")
    cupsd = subprocess.Popen(["/usr/sbin/cupsd", "-f", "-c", str(etc / "cupsd.conf"), "-s", str(etc / "cups-files.conf")],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    env = dict(app_env, CUPS_SERVER=str(socket))
    try:
        wait_until(lambda: socket.exists(), 15)
        subprocess.run(["lpadmin", "-p", "vellumo-pdf", "-E", "-v", f"cups-pdf:/{instance}",
                        "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"], env=env, check=True, capture_output=True)
        subprocess.run(["lpadmin", "-d", "vellumo-pdf"], env=env, check=True, capture_output=True)
        app_env["CUPS_SERVER"] = str(socket)
        yield out
    finally:
        cupsd.terminate()
        try:
            cupsd.wait(10)
        except subprocess.TimeoutExpired:
            cupsd.kill()
        conf.unlink(missing_ok=True)
        shutil.rmtree(root, ignore_errors=True)
