"""The annotation tools in the real window, the pointer driven by xdotool: on
an unturned page and on pages turned with qpdf --rotate=+90 and +270, a
rectangle, a freehand line made straight with Shift, the eraser cutting that
line in two (one Ctrl+Z brings it back whole), a distance at 1:100 that
reads 3.53 m under en_US and 3,53 m under de_DE and an area; a highlight dragged across
three lines; a text box clicked and typed into; saved with Ctrl+S and checked
with qpdf --json against the words pdftotext -bbox finds (the text box as a
/FreeText holding its text); stamps and drawn signatures on turned pages read
upright in pdftoppm's render."""
import json
import subprocess
import time

import pytest

from conftest import start, wait_for_no_instance, wait_until, xdotool
from person import (
    Person,
    annotations,
    marks_shown,
    open_through_prompts,
    pointer_offset,
    save_with_keys,
    wait_for_picture,
    window_of,
)
from test_viewer_layers import variant

WRAPPER_JS = """
const r = document.querySelector(".pdf-page-wrapper[data-page='1']").getBoundingClientRect();
return [r.left, r.top, r.width, r.height];
"""


def count(app, kind):
    """The marks of `kind` the pages show, as elements or drawn in the layer's one pass."""
    return marks_shown(app, kind)


def choose_preset_scale(person, preset):
    """In the scale dialog: the preset choice pressed, `preset` picked from its
    list, then "Use Scale"."""
    person.press(".measure-scale input[type=radio][value=preset]")
    # The list's own pop-up is drawn by GTK outside the page: the value is set
    # as that pop-up sets it.
    person.app.execute("const list = document.querySelector('.measure-scale .preset-list');"
                       "list.value = arguments[0]; list.dispatchEvent(new Event('change'));", preset)
    person.press("[data-action=use-scale]")


def to_page(rotation, x, y, W=612, H=792):
    return {0: (x, y), 90: (y, H - x), 270: (W - y, x)}[rotation]


@pytest.mark.parametrize("name, lang, label", [
    ("plain", "en_US.UTF-8", "3.53 m"),
    ("turned90", "en_US.UTF-8", "3.53 m"),
    ("turned270", "de_DE.UTF-8", "3,53 m"),
])
def test_drawing_erasing_and_measuring(app_env, tmp_path, name, lang, label):
    # Measurement labels follow the web view's language, which it takes from LANG.
    app_env = {**app_env, "LANG": lang}
    pdf, _ = variant(tmp_path, name)
    rotation = int(name[6:]) if name.startswith("turned") else 0
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1']\").scrollIntoView({block: 'start'})")
        time.sleep(0.5)
        # Points of the page as shown (its sides exchanged when turned).
        shown = {"width": 792 if rotation in (90, 270) else 612}

        def drag(a, b):
            person.drag_page(a, b, **shown)

        # A rectangle.
        person.choose_tool("toolRectangle")
        app.wait_for("return !!document.querySelector('.tool-layer')", 5)
        drag((100, 100), (200, 160))
        wait_until(lambda: count(app, "rectangle") == 1, 5)

        # A freehand line, wavy under the pointer but straight with Shift.
        person.choose_tool("toolFreehand")
        xdotool(app_env, "keydown", "shift")
        person.move_on_page(100, 300, **shown)
        xdotool(app_env, "mousedown", "1")
        for k, dy in enumerate([20, -15, 25, -10, 0], start=1):
            person.move_on_page(100 + 40 * k, 300 + dy, **shown)
            time.sleep(0.03)
        xdotool(app_env, "mouseup", "1")
        xdotool(app_env, "keyup", "shift")
        wait_until(lambda: count(app, "freehand") == 1, 5)

        # The eraser through its middle leaves two strokes; one Ctrl+Z the one line.
        person.choose_tool("toolEraser")
        drag((200, 285), (200, 315))
        wait_until(lambda: count(app, "freehand") == 2, 5)
        assert count(app, "rectangle") == 1
        person.keys("ctrl+z")
        wait_until(lambda: count(app, "freehand") == 1, 5)

        # The 1:100 scale from the dialog, then 100 units measured.
        person.choose_tool("measureScale")
        choose_preset_scale(person, "1:100")
        person.choose_tool("measureDistance")
        drag((100, 500), (200, 500))
        wait_until(lambda: count(app, "measure") == 1, 5)
        # An area of three clicks, finished with Enter.
        person.choose_tool("measureArea")
        for x, y in [(300, 450), (400, 450), (400, 520)]:
            person.press_page(x, y, **shown)
            time.sleep(0.4)
        person.keys("Return")
        wait_until(lambda: count(app, "measure") == 2, 5)
        save_with_keys(app, pdf)
    finally:
        app.close()

    annots = annotations(pdf)
    kinds = sorted(a.get("/Subtype") for a in annots)
    assert kinds == ["/Ink", "/Line", "/Polygon", "/Square"], kinds
    polygon = next(a for a in annots if a["/Subtype"] == "/Polygon")
    assert polygon["/IT"] == "/PolygonDimension" and len(polygon["/Vertices"]) == 6, polygon
    H = 792
    square = next(a for a in annots if a["/Subtype"] == "/Square")
    (x1, y1), (x2, y2) = to_page(rotation, 100, 100), to_page(rotation, 200, 160)
    expected = [min(x1, x2), H - max(y1, y2), max(x1, x2), H - min(y1, y2)]
    assert all(abs(a - b) <= 2.5 for a, b in zip(square["/Rect"], expected)), (square["/Rect"], expected)
    ink = next(a for a in annots if a["/Subtype"] == "/Ink")
    assert len(ink["/InkList"][0]) == 4, ink["/InkList"]  # two points: the Shift line
    line = next(a for a in annots if a["/Subtype"] == "/Line")
    assert line["/IT"] == "/LineDimension"
    # The pointer lands on whole pixels: the label is that of the line as drawn,
    # about 100 units long (3.53 m for exactly 100).
    x1, y1, x2, y2 = line["/L"]
    length = ((x2 - x1) ** 2 + (y2 - y1) ** 2) ** 0.5
    assert abs(length - 100) < 2, line["/L"]
    value = f"{length * 0.1 / (72 / 25.4):.2f} m"
    if label.startswith("3,"):
        value = value.replace(".", ",")
    assert line.get("/Contents") == f"u:{value}", (line.get("/Contents"), value)


@pytest.mark.parametrize("name", ["plain", "turned90"])
def test_a_highlight_across_three_lines_lies_over_their_words(app_env, tmp_path, name):
    from test_viewer_layers import LINES, bbox_lines
    pdf, unturned = variant(tmp_path, name)
    rotation = int(name[6:]) if name.startswith("turned") else 0
    # Poppler's lines of the page as made (unrotated, top-left origin).
    _, lines = bbox_lines(unturned or pdf)
    assert [l[0] for l in lines] == LINES
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\").length >= 3", 30)
        person = Person(app)
        app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1'] .text-layer-item\")"
                    ".scrollIntoView({block: 'center'})")
        time.sleep(0.5)
        person.choose_tool("toolHighlight")
        app.wait_for("return !!document.querySelector('.tool-layer')", 5)
        first, last = lines[0], lines[2]
        a = (first[1] + 30, (first[2] + first[4]) / 2)
        b = (last[1] + 60, (last[2] + last[4]) / 2)
        # (x, y) in the unrotated page, shown turned clockwise.
        person.drag_page(a, b, steps=8, rotation=rotation)
        wait_until(lambda: count(app, "highlight") == 3, 5)
        save_with_keys(app, pdf)
    finally:
        app.close()

    marks = sorted((a for a in annotations(pdf) if a.get("/Subtype") == "/Highlight"),
                   key=lambda a: -a["/Rect"][3])
    assert len(marks) == 3
    for mark, (text, x0, y0, x1, y1) in zip(marks, lines):
        llx, lly, urx, ury = mark["/Rect"]
        # Over the line's words (poppler's box, flipped to PDF's upward y).
        assert lly <= 792 - (y0 + y1) / 2 <= ury, (text, mark["/Rect"], (y0, y1))
        assert llx < x1 and urx > x0, (text, mark["/Rect"], (x0, x1))
    # The first row starts at the press, the last ends at the release; the middle is whole.
    assert abs(marks[0]["/Rect"][0] - (lines[0][1] + 30)) < 3
    assert abs(marks[2]["/Rect"][2] - (lines[2][1] + 60)) < 3
    assert marks[1]["/Rect"][0] <= lines[1][1] + 2 and marks[1]["/Rect"][2] >= lines[1][3] - 2


def region(pdf, tmp_path, tag, box, margin=0):
    """A region (x, y, w, h) of page 1 as shown (pdftoppm turns the page), at 72 dpi, in grey,
    widened by `margin` pixels on every side."""
    out = tmp_path / f"{tag}"
    subprocess.run(["pdftoppm", "-f", "1", "-l", "1", "-r", "72", "-gray", "-png", str(pdf), str(out)], check=True)
    page = next(tmp_path.glob(f"{tag}*.png"))
    cut = tmp_path / f"{tag}-cut.png"
    x, y, w, h = box
    geometry = f"{w + 2 * margin}x{h + 2 * margin}+{x - margin}+{y - margin}"
    subprocess.run(["convert", str(page), "-crop", geometry, "+repage", str(cut)], check=True)
    return cut


def turned_half_round(picture):
    out = picture.with_name(picture.stem + "-180.png")
    subprocess.run(["convert", str(picture), "-rotate", "180", str(out)], check=True)
    return out


def best_match(wide, small):
    """How far `small` is from the place in `wide` that matches it best (RMSE, 0 to 1):
    the pointer lands on whole pixels, so a mark may sit a pixel or two off."""
    done = subprocess.run(["compare", "-metric", "RMSE", "-subimage-search", str(wide), str(small), "null:"],
                          capture_output=True, text=True)
    return float(done.stderr.split("(")[1].split(")")[0])


def ink(picture):
    mean = subprocess.run(["convert", str(picture), "-format", "%[fx:mean]", "info:"],
                          capture_output=True, text=True, check=True).stdout
    return 1 - float(mean)


def place_stamp_and_signature(app_env, tmp_path, name):
    (tmp_path / name).mkdir()
    pdf, _ = variant(tmp_path / name, name)
    # The same home for every page: the previous run must have ended.
    wait_for_no_instance(app_env)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1']\").scrollIntoView({block: 'start'})")
        time.sleep(0.5)
        # Points of the page as shown (its sides exchanged when turned).
        shown = {"width": 612 if name == "plain" else 792}

        # A stamp: the press opens the picker; APPROVED is placed on the press.
        app.execute("window.__vellumo.setTool('stamp')")
        app.wait_for("return !!document.querySelector('.tool-layer')", 5)
        # A window just shown may take its first click for the focus: press again then.
        for _ in range(3):
            person.press_page(300, 400, **shown)
            time.sleep(1)
            if app.execute("return !!document.querySelector('.stamp-option')"):
                break
        person.press(".stamp-option")
        wait_until(lambda: count(app, "stamp") == 1, 5)

        # A signature drawn in the dialog (an L, so a turn would show), then placed;
        # once one is saved, choosing the tool takes it without asking.
        app.execute("window.__vellumo.setTool('signature')")
        time.sleep(0.5)
        if app.execute("return !!document.querySelector('.signature-pad')"):
            pad = app.execute("const r = document.querySelector('.signature-pad').getBoundingClientRect();"
                              "return [r.left, r.top]")

            person.move(pad[0] + 60, pad[1] + 20)
            xdotool(app_env, "mousedown", "1")
            for x, y in [(60, 60), (60, 100), (60, 130), (150, 130), (250, 130), (340, 130)]:
                person.move(pad[0] + x, pad[1] + y)
                time.sleep(0.03)
            xdotool(app_env, "mouseup", "1")
            person.press("[data-action=save-signature]")
            app.wait_for("return !document.querySelector('.signature-pad')", 5)
        person.press_page(300, 560, **shown)
        wait_until(lambda: count(app, "signature") == 1, 5)
        save_with_keys(app, pdf)
    finally:
        app.close()
    return pdf


def test_stamps_and_signatures_read_upright_on_turned_pages(app_env, tmp_path):
    stamp, signature = (200, 370, 200, 60), (225, 530, 150, 60)
    shown = {}
    for name in ["plain", "turned90", "turned270"]:
        pdf = place_stamp_and_signature(app_env, tmp_path, name)
        kinds = sorted(a.get("/Subtype") for a in annotations(pdf))
        assert kinds == ["/Stamp", "/Stamp"], kinds  # the signature is a stamp annotation too
        margin = 0 if name == "plain" else 4
        shown[name] = [region(pdf, tmp_path / name, tag, box, margin)
                       for tag, box in (("stamp", stamp), ("signature", signature))]
    for which in range(2):
        flat = shown["plain"][which]
        assert ink(flat) > 0.005, "nothing drawn where the mark was placed"
        for name in ["turned90", "turned270"]:
            # Centred on the press and upright as the page is shown: the unturned
            # page's region is found there, and not upside down.
            upright = best_match(shown[name][which], flat)
            upside_down = best_match(shown[name][which], turned_half_round(flat))
            assert upright < 0.1, (name, which, upright, upside_down)
            # The stamp's text tells upright from upside down; the drawn scribble
            # of the signature is nearly the same either way round.
            if which == 0:
                assert upright < 0.7 * upside_down, (name, which, upright, upside_down)


@pytest.mark.parametrize("name", ["plain", "turned90"])
def test_a_text_box_typed_in_the_window_is_saved_as_free_text(app_env, tmp_path, name):
    pdf, _ = variant(tmp_path, name)
    rotation = int(name[6:]) if name.startswith("turned") else 0
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1']\").scrollIntoView({block: 'start'})")
        person.choose_tool("toolText")
        app.wait_for("return !!document.querySelector('.tool-layer')", 5)
        # The text tool brings the font controls into the toolbar: the page is
        # found anew at each press.
        time.sleep(0.5)
        # Points of the page as shown (its sides exchanged when turned).
        shown = {"width": 792 if rotation in (90, 270) else 612}

        # A click: a box 200 wide and one line high at the press, its editor open.
        person.press_page(100, 300, **shown)
        app.wait_for("return document.activeElement?.classList.contains('text-annotation-editor')", 5)
        person.type("Hello box")
        # A click beside it ends the editing and keeps the text.
        person.press_page(400, 100, **shown)
        wait_until(lambda: app.execute(
            "return !document.querySelector('.text-annotation-editor') &&"
            " document.querySelector('.annotation-layer').textContent.includes('Hello box')"), 5)
        save_with_keys(app, pdf)
    finally:
        app.close()

    boxes = [a for a in annotations(pdf) if a.get("/Subtype") == "/FreeText"]
    assert len(boxes) == 1
    assert "Hello box" in json.dumps(boxes[0].get("/Contents"))
    llx, lly, urx, ury = boxes[0]["/Rect"]
    # Centred where it was shown: 200 × 24 from the click, sides exchanged when turned.
    cx, cy = to_page(rotation, 200, 312)
    assert abs((llx + urx) / 2 - cx) < 4 and abs((lly + ury) / 2 - (792 - cy)) < 4, boxes[0]["/Rect"]
    assert sorted([round(urx - llx), round(ury - lly)]) == [24, 200]


TEXT_BOX_JS = """
const w = document.querySelector(".pdf-page-wrapper[data-page='1']").getBoundingClientRect();
const c = document.querySelector('.annotation.text .text-annotation-content');
if (!c) return null;
const r = c.getBoundingClientRect();
return {page: [w.width, w.height], box: [r.width, r.height], lines: c.getClientRects().length,
        turn: c.style.transform};
"""


def test_a_page_turned_after_a_text_box_was_typed_keeps_the_box_as_typed(app_env, tmp_path):
    """Ctrl+R and Ctrl+S after typing a text box: the box turns with the page in
    the window, and the saved file's appearance is the one it had unturned."""
    pdf, _ = variant(tmp_path, "plain")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        window = window_of(app, app_env)
        ox, oy = pointer_offset(app, app_env, window)
        app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1']\").scrollIntoView({block: 'start'})")

        def press_at(client_x, client_y):
            xdotool(app_env, "mousemove", "--window", window, str(round(client_x + ox)), str(round(client_y + oy)))
            xdotool(app_env, "click", "1")

        # The text tool's button in the toolbar, pressed with the pointer.
        tool = app.execute("const r = document.querySelector('[data-tool=text]').getBoundingClientRect();"
                           "return [r.left + r.width / 2, r.top + r.height / 2]")
        press_at(*tool)
        app.wait_for("return !!document.querySelector('.tool-layer')", 5)
        time.sleep(0.5)
        left, top, width, _ = app.execute(WRAPPER_JS)
        zoom = width / 612
        press_at(left + 100 * zoom, top + 300 * zoom)
        app.wait_for("return document.activeElement?.classList.contains('text-annotation-editor')", 5)
        xdotool(app_env, "type", "--delay", "40", "Hello box")
        left, top, _, _ = app.execute(WRAPPER_JS)
        press_at(left + 400 * zoom, top + 100 * zoom)
        wait_until(lambda: app.execute(
            "return !document.querySelector('.text-annotation-editor') &&"
            " document.querySelector('.annotation-layer').textContent.includes('Hello box')"), 5)
        typed = app.execute(TEXT_BOX_JS)

        xdotool(app_env, "key", "ctrl+r")
        turned = wait_until(lambda: (lambda t: t if t and t["page"][0] > t["page"][1] else None)(
            app.execute(TEXT_BOX_JS)), 10)
        # Turned with the page: on one line as typed, its long side now upright.
        assert "rotate(90deg)" in turned["turn"], turned
        assert turned["lines"] == typed["lines"] == 1, (typed, turned)
        scale = turned["page"][0] / typed["page"][1]
        assert abs(turned["box"][1] - typed["box"][0] * scale) < 3, (typed, turned)
        assert abs(turned["box"][0] - typed["box"][1] * scale) < 3, (typed, turned)

        before = pdf.stat().st_mtime_ns
        xdotool(app_env, "key", "ctrl+s")
        wait_until(lambda: pdf.stat().st_mtime_ns != before, 20)
        time.sleep(0.5)
    finally:
        app.close()

    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", str(pdf)],
                                     capture_output=True, text=True, check=True).stdout)
    objects = data["qpdf"][1]
    page = next(o["value"] for o in objects.values()
                if isinstance(o.get("value"), dict) and o["value"].get("/Type") == "/Page")
    assert page.get("/Rotate") == 90
    box = next(a for a in annotations(pdf) if a.get("/Subtype") == "/FreeText")
    appearance = objects[f"obj:{box['/AP']['/N']}"]["stream"]["dict"]
    # Drawn for the unturned page, 200 wide and one line high; no turn of its own.
    assert appearance["/BBox"] == [0, 0, 200, 24], appearance
    assert "/Matrix" not in appearance, appearance
