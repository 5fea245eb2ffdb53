"""On a small screen (1024 × 640, a netbook's): the GTK file chooser and the
message boxes fit the monitor's work area, their buttons on the screen."""
import subprocess

import pytest

from conftest import _served, start, wait_for_window, wait_until, xdotool
from person import answer, open_through_prompts, press_key, wait_for_picture
from test_main_road import make_pdf
from xvfb import start_xvfb

SCREEN = (1024, 640)


@pytest.fixture(scope="module")
def display():
    """This file's own X server, the size of a small screen."""
    yield from _served(*start_xvfb(f"{SCREEN[0]}x{SCREEN[1]}"))


def geometry(env, window):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env, capture_output=True,
                         text=True, check=True).stdout
    g = dict(line.split("=", 1) for line in out.split())
    return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])


def on_screen(env, window):
    x, y, w, h = geometry(env, window)
    return (x, y, w, h) if 0 <= x and 0 <= y and x + w <= SCREEN[0] and y + h <= SCREEN[1] else None


@pytest.mark.parametrize("keys, title", [("ctrl+o", "Open"), ("ctrl+shift+s", "Save")])
def test_the_file_chooser_fits_a_small_screen(app_env, tmp_path, keys, title):
    pdf = make_pdf(tmp_path / "small.pdf", [(612, 792, "Small screen")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        press_key(app, keys)
        chooser = wait_for_window(app_env, title)
        try:
            wait_until(lambda: on_screen(app_env, chooser), 10)
        except TimeoutError:
            raise AssertionError(f"the chooser at {geometry(app_env, chooser)} is off a {SCREEN} screen") from None
        answer(app_env, title, "Escape")
        wait_until(lambda: not xdotool(app_env, "search", "--onlyvisible", "--name", f"^{title}$", check=False), 10)
    finally:
        app.close()
