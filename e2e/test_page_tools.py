"""The page tools as a person uses them, every press a real one (xdotool): a
stamp chosen in its picker lands on the press that opened the picker, not
under the picker's button; a link dragged with the link tool is finished by
clicking "Add Link", or by clicking into its field and pressing Enter; a
perimeter outline is dropped when another tool is chosen, not finished by
it; the Hand button can be pressed as soon as a document is open."""
import time

import pytest

from conftest import start, wait_until, xdotool
from test_main_road import open_through_prompts, wait_for_picture
from test_viewer_layers import calibrate, variant, window_of

PAGE_JS = """
const r = document.querySelector(".pdf-page-wrapper[data-page='1']").getBoundingClientRect();
return [r.left, r.top, r.width];
"""
CENTRE_JS = """
const e = document.querySelector(arguments[0]);
if (!e) return null;
const r = e.getBoundingClientRect();
return [r.left + r.width / 2, r.top + r.height / 2];
"""


class Person:
    """Presses on the page (in page units) and on controls (by selector) with the real pointer."""

    def __init__(self, app, env):
        self.app, self.env = app, env
        self.window = window_of(app, env)
        self.ox, self.oy = calibrate(app, env, self.window)

    def move(self, x, y):
        xdotool(self.env, "mousemove", "--window", self.window,
                str(round(x + self.ox)), str(round(y + self.oy)))

    def on_page(self, x, y):
        # Read anew: a tool's settings in the toolbar move the page down.
        left, top, width = self.app.execute(PAGE_JS)
        zoom = width / 612
        return left + x * zoom, top + y * zoom

    def press_page(self, x, y):
        self.move(*self.on_page(x, y))
        xdotool(self.env, "click", "1")

    def drag_page(self, a, b, steps=6):
        self.move(*self.on_page(*a))
        xdotool(self.env, "mousedown", "1")
        for i in range(1, steps + 1):
            self.move(*self.on_page(a[0] + (b[0] - a[0]) * i / steps, a[1] + (b[1] - a[1]) * i / steps))
            time.sleep(0.03)
        xdotool(self.env, "mouseup", "1")

    def press(self, selector):
        centre = self.app.wait_for(CENTRE_JS, 5, selector)
        self.move(*centre)
        xdotool(self.env, "click", "1")

    def choose_tool(self, item):
        self.press("[data-menu=tools]")
        self.app.wait_for("const i = document.querySelector(`[data-item=${arguments[0]}]`);"
                          "return !!i && !i.classList.contains('disabled')", 5, item)
        self.press(f"[data-item={item}]")
        time.sleep(0.3)


def count(app, kind):
    return app.execute("return document.querySelectorAll(`.annotation-layer .annotation.${arguments[0]}`).length",
                       kind)


@pytest.fixture
def person(app_env, tmp_path):
    pdf, _ = variant(tmp_path, "plain")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1']\").scrollIntoView({block: 'start'})")
        time.sleep(0.3)
        yield Person(app, app_env)
    finally:
        app.close()


def test_the_hand_can_be_pressed_as_soon_as_a_document_is_open(person):
    app = person.app
    assert app.execute("return document.querySelector('[data-tool=hand]').disabled") is False
    person.press("[data-tool=hand]")
    app.wait_for("return document.querySelector('[data-tool=hand]').getAttribute('aria-pressed') === 'true'", 5)


def test_a_stamp_chosen_with_the_pointer_lands_on_its_press(person):
    app = person.app
    person.press("[data-tool=stamp]")
    app.wait_for("return !!document.querySelector('.tool-layer')", 5)
    time.sleep(0.3)
    # A window just shown may take its first click for the focus: press again then.
    for _ in range(3):
        person.press_page(300, 400)
        time.sleep(1)
        if app.execute("return !!document.querySelector('.stamp-option')"):
            break
    person.press(".stamp-option")
    wait_until(lambda: count(app, "stamp") == 1, 5)
    time.sleep(0.3)
    centre = app.execute(CENTRE_JS, ".annotation-layer .annotation.stamp")
    press = person.on_page(300, 400)
    assert abs(centre[0] - press[0]) < 4 and abs(centre[1] - press[1]) < 4, (centre, press)
    assert app.execute("return !document.querySelector('.stamp-option')")


@pytest.mark.parametrize("finish", ["button", "enter"])
def test_a_dragged_link_is_finished_with_the_pointer(person, finish):
    app = person.app
    person.press("[data-tool=link]")
    app.wait_for("return !!document.querySelector('.tool-layer')", 5)
    time.sleep(0.3)
    # Along the first line of text (baseline 700 of 792).
    person.drag_page((80, 86), (250, 86))
    app.wait_for("return !!document.querySelector('#link-address')", 5)
    person.press("#link-address")
    app.wait_for("return document.activeElement?.id === 'link-address'", 5)
    xdotool(person.env, "type", "--delay", "30", "example.org")
    if finish == "button":
        person.press("[data-action=add-link]")
    else:
        xdotool(person.env, "key", "Return")
    wait_until(lambda: count(app, "link") >= 1, 5)
    assert app.execute("return !document.querySelector('#link-address')")
    assert app.execute("return document.querySelector('[data-tool=select]').getAttribute('aria-pressed')") == "true"


def test_an_outline_is_dropped_when_another_tool_is_chosen(person):
    app = person.app
    person.choose_tool("measurePerimeter")
    app.wait_for("return !!document.querySelector('.tool-layer')", 5)
    for x, y in [(100, 150), (250, 150), (250, 280)]:
        person.press_page(x, y)
        time.sleep(0.3)
    app.wait_for("return !!document.querySelector('.drawing-preview polyline')", 5)
    person.choose_tool("measureArea")
    xdotool(person.env, "key", "Return")
    time.sleep(0.5)
    assert count(app, "measure") == 0
    assert app.execute("return !document.querySelector('.drawing-preview')")
    # The area tool starts afresh: three presses and Enter make one area.
    for x, y in [(320, 150), (480, 150), (480, 280)]:
        person.press_page(x, y)
        time.sleep(0.3)
    xdotool(person.env, "key", "Return")
    wait_until(lambda: count(app, "measure") == 1, 5)
