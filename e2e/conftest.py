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

ROOT = Path(__file__).resolve().parent.parent
BUILD = Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build"))
BINARY = BUILD / "vellumo"


@pytest.fixture(scope="session")
def display():
    """An Xvfb server of our own; its display number comes back on a pipe."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
        pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(r)
    yield ":" + number.decode().strip()
    xvfb.terminate()
    xvfb.wait(5)


@pytest.fixture
def app_env(display, tmp_path):
    home = tmp_path / "home"
    runtime = tmp_path / "runtime"
    home.mkdir()
    runtime.mkdir(mode=0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "WAYLAND"))}
    env.update(
        DISPLAY=display,
        HOME=str(home),
        XDG_DATA_HOME=str(home / ".local" / "share"),
        XDG_CONFIG_HOME=str(home / ".config"),
        XDG_CACHE_HOME=str(home / ".cache"),
        XDG_RUNTIME_DIR=str(runtime),
        GDK_BACKEND="x11",
        NO_AT_BRIDGE="1",
        LANG="C.UTF-8",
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


def start(env, *args):
    wait_for_no_instance(env)
    session = Session(str(BINARY), ["--automation", *args], env)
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
