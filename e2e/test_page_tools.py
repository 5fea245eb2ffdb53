"""The page tools as a person uses them, every press a real one (xdotool): a
stamp chosen in its picker lands on the press that opened the picker, not
under the picker's button; a link dragged with the link tool is finished by
clicking "Add Link", or by clicking into its field and pressing Enter; a
perimeter outline is dropped when another tool is chosen, not finished by
it; the Hand button can be pressed as soon as a document is open."""
import time

import pytest

from conftest import start, wait_until
from person import Person, open_through_prompts, wait_for_picture
from test_annotation_tools import count
from test_viewer_layers import variant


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
    centre = person.centre(".annotation-layer .annotation.stamp")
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
    person.type("example.org")
    if finish == "button":
        person.press("[data-action=add-link]")
    else:
        person.keys("Return")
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
    person.keys("Return")
    time.sleep(0.5)
    assert count(app, "measure") == 0
    assert app.execute("return !document.querySelector('.drawing-preview')")
    # The area tool starts afresh: three presses and Enter make one area.
    for x, y in [(320, 150), (480, 150), (480, 280)]:
        person.press_page(x, y)
        time.sleep(0.3)
    person.keys("Return")
    wait_until(lambda: count(app, "measure") == 1, 5)
