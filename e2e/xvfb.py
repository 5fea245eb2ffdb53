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
