"""On a small screen (1024 × 640, a netbook's): the GTK file chooser and the
message boxes fit the monitor's work area, their buttons on the screen; the
menus, their submenus and the tooltips lie inside the window (at scale 1 and
2), and a tooltip goes when a dialog opens; a tool's settings row covers
neither the first page's top edge nor the sidebar's tabs."""
import subprocess
import time

import pytest

from conftest import _served, app_pid, start, wait_for_window, wait_until, xdotool
from person import Person, answer, open_through_prompts, press_key, wait_for_picture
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


BOXES_JS = """
return [...document.querySelectorAll(arguments[0])].map(e => { const r = e.getBoundingClientRect();
  return [r.left, r.top, r.right, r.bottom]; });
"""

VIEW_JS = "return [window.innerWidth, window.innerHeight]"


def inside_window(app, selector):
    """The boxes of what `selector` matches (at least one), each inside the web view."""
    width, height = app.execute(VIEW_JS)
    boxes = app.execute(BOXES_JS, selector)
    assert boxes, f"nothing matches {selector}"
    for left, top, right, bottom in boxes:
        assert left >= 0 and top >= 0 and right <= width and bottom <= height, \
            (selector, (left, top, right, bottom), (width, height))
    return boxes


@pytest.mark.parametrize("scale", ["1", "2"])
def test_menus_and_tooltips_stay_inside_a_small_window(app_env, tmp_path, scale):
    env = dict(app_env, GDK_SCALE=scale)
    # A long name: the recent files' submenu is wide.
    pdf = make_pdf(tmp_path / ("a document with a rather long name for the recent files " * 2 + ".pdf"),
                   [(612, 792, "Small screen")])
    app = start(env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, env)
        # The right-most menu of the bar.
        person.open_menu("help", "aboutVellumo")
        inside_window(app, ".menu-dropdown")
        person.keys("Escape")
        app.wait_for("return !document.querySelector('.menu-dropdown')", 5)
        # A submenu: the recent files, beside the File menu.
        person.open_menu("file", "openRecent")
        person.point_at("[data-item=openRecent]")
        app.wait_for("return !!document.querySelector('.recent-menu .menu-item')", 5)
        time.sleep(0.3)
        inside_window(app, ".menu-dropdown")
        person.keys("Escape")
        person.keys("Escape")
        app.wait_for("return !document.querySelector('.menu-dropdown')", 5)

        # The right-most toolbar button's tooltip, drawn by the page inside the window.
        windows = set(xdotool(env, "search", "--onlyvisible", "--pid", str(app_pid(app))).split())
        button = ".toolbar > .toolbar-row:first-child > button:last-child"
        title = app.execute("return document.querySelector(arguments[0]).title", button)
        person.point_at(button)
        app.wait_for("return document.querySelector('.window-tooltip')?.textContent === arguments[0]", 5, title)
        inside_window(app, ".window-tooltip")
        # The tooltip lies below its button (the window has room there).
        (tip,) = app.execute(BOXES_JS, ".window-tooltip")
        (own,) = app.execute(BOXES_JS, button)
        assert tip[1] >= own[3], (tip, own)
        # No tooltip window of the web view's own besides.
        assert set(xdotool(env, "search", "--onlyvisible", "--pid", str(app_pid(app))).split()) == windows

        # A dialog opened while the tooltip shows: the tooltip goes, and none
        # shows behind the dialog while the pointer rests there.
        person.keys("ctrl+comma")
        app.wait_for("return !!document.querySelector('[role=dialog][aria-modal=true]')", 10)
        assert app.execute("return !document.querySelector('.window-tooltip')")
        person.move(*person.centre(button))
        time.sleep(1.2)
        assert app.execute("return !document.querySelector('.window-tooltip')")
    finally:
        app.close()


@pytest.mark.parametrize("scale", ["1", "2"])
def test_a_tools_settings_row_covers_neither_the_page_nor_the_sidebar_tabs(app_env, tmp_path, scale):
    env = dict(app_env, GDK_SCALE=scale)
    pdf = make_pdf(tmp_path / "tool.pdf", [(612, 792, "Page 1"), (612, 792, "Page 2")])
    app = start(env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, env)
        person.press("[data-tool=rectangle]")
        app.wait_for("return !!document.querySelector('[data-testid=tool-settings]')", 5)
        time.sleep(0.5)
        (row,) = app.execute(BOXES_JS, "[data-testid=tool-settings]")
        # The first page's top edge, the page view's and every sidebar tab lie below the row.
        for selector in (".pdf-page-wrapper[data-page='1']", ".pdf-viewer-container", ".sidebar-tab"):
            boxes = app.execute(BOXES_JS, selector)
            assert boxes, selector
            for box in boxes:
                assert box[1] >= row[3], (selector, box, row)
        # And nothing else is over the page's top edge or the tabs: what shows
        # there is the page, and each tab.
        (page,) = app.execute(BOXES_JS, ".pdf-page-wrapper[data-page='1']")
        assert app.execute("const [x, y] = arguments; return !!document.elementFromPoint(x, y)"
                           "?.closest(\".pdf-page-wrapper[data-page='1']\")", page[0] + 30, page[1] + 2)
        assert app.execute("return [...document.querySelectorAll('.sidebar-tab')].every(t => {"
                           " const r = t.getBoundingClientRect();"
                           " return t.contains(document.elementFromPoint(r.left + r.width / 2, r.top + 2)); })")
        # The tool works on the page just below the row: a rectangle drawn across its top.
        person.drag_page((100, 10), (300, 120))
        app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .annotation.rectangle\")"
                     ".length === 1", 5)
    finally:
        app.close()
