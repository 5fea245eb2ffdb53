"""A private Xvfb server for the end-to-end tests and the window benchmarks."""
import os
import subprocess


def start_xvfb():
    """Starts Xvfb on a free display; answers (process, ":N"). The server writes
    its display number on a pipe once it accepts clients."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
        pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    try:
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                xvfb.kill()
                raise RuntimeError("Xvfb did not start")
            number += chunk
    finally:
        os.close(r)
    return xvfb, ":" + number.decode().strip()


def start_session_bus():
    """Starts a D-Bus session bus of our own; answers (process, address). Without
    one, every program on the display finds its bus through X11 autolaunch, and
    a start can wait there for ever."""
    r, w = os.pipe()
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={w}"],
        pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    address = b""
    try:
        while not address.endswith(b"\n"):
            chunk = os.read(r, 256)
            if not chunk:
                bus.kill()
                raise RuntimeError("dbus-daemon did not start")
            address += chunk
    finally:
        os.close(r)
    return bus, address.decode().strip()
