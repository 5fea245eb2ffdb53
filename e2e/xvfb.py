"""A private Xvfb server and D-Bus session bus for the end-to-end tests and the
window benchmarks."""
import os
import subprocess


def _start_and_read_line(make_args, what):
    """Starts the server `make_args(fd)` names, which writes one line (what it
    tells its clients) on the pipe `fd` once it accepts them; answers
    (process, line)."""
    r, w = os.pipe()
    server = subprocess.Popen(make_args(w), pass_fds=(w,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(w)
    line = b""
    try:
        while not line.endswith(b"\n"):
            chunk = os.read(r, 256)
            if not chunk:
                server.kill()
                raise RuntimeError(f"{what} did not start")
            line += chunk
    finally:
        os.close(r)
    return server, line.decode().strip()


def start_xvfb(size="1600x1000"):
    """Starts Xvfb with a screen of `size` pixels on a free display; answers (process, ":N")."""
    xvfb, number = _start_and_read_line(
        lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", f"{size}x24", "-nolisten", "tcp"], "Xvfb")
    return xvfb, ":" + number


def start_session_bus():
    """Starts a D-Bus session bus of our own; answers (process, address). Without
    one, every program on the display finds its bus through X11 autolaunch, and
    a start can wait there for ever."""
    return _start_and_read_line(
        lambda fd: ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={fd}"], "dbus-daemon")


def bench_display():
    """For a window benchmark: a fresh home folder, an Xvfb display and the
    environment that points the program at both (no session bus of the
    machine's, no Wayland); answers (folder, Xvfb process, environment)."""
    import tempfile
    from pathlib import Path
    home = Path(tempfile.mkdtemp(prefix="vellumo-bench-"))
    xvfb, display = start_xvfb()
    runtime = home / "run"
    runtime.mkdir(mode=0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "WAYLAND"))}
    env.update(DISPLAY=display, HOME=str(home), XDG_DATA_HOME=str(home / "data"), XDG_RUNTIME_DIR=str(runtime),
               NO_AT_BRIDGE="1", GDK_BACKEND="x11")
    return home, xvfb, env
