"""Crop mode and the picture tool in the real window, the pointer driven by
xdotool. Crop: "Crop / Trim Pages…" shows the box, two handles are dragged
and one nudged with the keyboard, "Crop This Page" crops (one Ctrl+Z undoes
it, Ctrl+Shift+Z brings it back), Ctrl+S saves, and pdfinfo -box shows the
CropBox, on an unturned page and on a qpdf --rotate=+90 copy (margins taken
as shown). Picture: the toolbar's picture tool, a press, the GTK chooser
"Open Image" answered with a picture made by ImageMagick; the saved file
holds it (pdfimages -list), and the window (its screenshot) and pdftoppm
show it upright and at its own size where it was placed, also on the turned
page. Live measurement labels: while a distance
is dragged, the label beside the pointer reads the value the finished mark
is saved with, in the web view's language (en_US, de_DE)."""
import re
import subprocess
import time

import pytest

from conftest import start, wait_for_window, wait_until, xdotool
from person import (Person, annotations, open_through_prompts, pointer_offset, save_with_keys,
                    type_path_and_accept, wait_for_picture, window_of)
from test_annotation_tools import WRAPPER_JS, choose_preset_scale, count
from test_viewer_layers import variant


def crop_box(pdf):
    info = subprocess.run(["pdfinfo", "-box", str(pdf)], capture_output=True, text=True, check=True).stdout
    return [float(v) for v in re.search(r"CropBox:\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)", info).groups()]


def on_page(margins, rotation):
    """Margins measured on the page as shown, as margins of its own sides."""
    left, top, right, bottom = margins
    if rotation == 90:
        return top, right, bottom, left
    return left, top, right, bottom


@pytest.mark.parametrize("name", ["plain", "turned90"])
def test_the_crop_box_dragged_and_applied_is_the_saved_crop_box(app_env, tmp_path, name):
    pdf, _ = variant(tmp_path, name)
    rotation = 90 if name == "turned90" else 0
    W, H = (792, 612) if rotation else (612, 792)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        person.choose_tool("cropPages")
        app.wait_for("return !!document.querySelector('.crop-overlay .crop-rect')", 5)
        shown = None
        for _ in range(50):  # the page's width once it stops changing
            now = app.execute(WRAPPER_JS)[2]
            if now == shown:
                break
            shown = now
            time.sleep(0.2)
        zoom = shown / W

        def settled(selector, within=(None, None)):
            """The element's centre (or the point `within` it) once the page has
            stopped moving (a busy machine may still be laying the page out)."""
            last = None
            for _ in range(50):
                now = person.centre(selector, within=within)
                if now == last:
                    return now
                last = now
                time.sleep(0.2)
            return last

        def drag_handle(handle, dx, dy, steps=5):
            """Drags a handle by (dx, dy) page units."""
            x, y = settled(f".crop-{handle}")
            person.move(x, y)
            time.sleep(0.1)
            person.drag((x, y), (x + dx * zoom, y + dy * zoom), steps)

        # A window just shown may take its first click for the focus: give it
        # one at the left end of the action bar, by its hint, where a click
        # does nothing.
        person.press_at(*settled(".crop-actions", within=(4, None)))
        time.sleep(0.3)
        drag_handle("nw", 40, 30)
        drag_handle("se", -50, -60)
        # The south-east handle has the focus now: Shift+Left takes 10 more units.
        person.keys("shift+Left")
        time.sleep(0.2)
        box = app.execute("const r = document.querySelector('.crop-rect');"
                          "return [r.style.left, r.style.top, r.style.width, r.style.height]"
                          ".map(v => parseFloat(v) / arguments[0])", zoom)
        want = [0.05 * W + 40, 0.05 * H + 30, 0.9 * W - 100, 0.9 * H - 90]
        assert all(abs(a - b) <= 1.6 for a, b in zip(box, want)), (box, want)
        person.press("[data-action=crop-page]")
        app.wait_for("return !document.querySelector('.crop-overlay')", 5)

        def shape():
            _, _, w, h = app.execute(WRAPPER_JS)
            return w / h
        # The page as shown keeps the box's shape (the zoom may follow the new width).
        cropped = (0.9 * W - 100) / (0.9 * H - 90)
        wait_until(lambda: abs(shape() - cropped) < 0.01, 20)
        # One undo step: the whole page back, then the crop again.
        person.keys("ctrl+z")
        wait_until(lambda: abs(shape() - W / H) < 0.01, 20)
        person.keys("ctrl+shift+z")
        wait_until(lambda: abs(shape() - cropped) < 0.01, 20)
        save_with_keys(app, pdf)
    finally:
        app.close()

    shown = (0.05 * W + 40, 0.05 * H + 30, 0.05 * W + 60, 0.05 * H + 60)
    left, top, right, bottom = on_page(shown, rotation)
    expected = [left, bottom, 612 - right, 792 - top]
    got = crop_box(pdf)
    # The pointer lands on whole pixels and the margins are whole units.
    assert all(abs(a - b) <= 1.6 for a, b in zip(got, expected)), (got, expected)


def arrow_picture(path):
    """160 × 80 pixels: red, with a blue square in its top-left corner (a turn shows)."""
    subprocess.run(["convert", "-size", "160x80", "xc:#ff0000", "-fill", "#0000ff",
                    "-draw", "rectangle 0,0 39,39", str(path)], check=True)
    return path


# Corners of the 160 × 80 picture placed around (300, 250) on the page as
# shown: (220, 210) to (380, 290), its blue square at the top left.
PICTURE_POINTS = {(232, 222): (0, 0, 255), (240, 280): (255, 0, 0), (370, 220): (255, 0, 0),
                  (370, 280): (255, 0, 0), (300, 250): (255, 0, 0)}


def colour_at(png, x, y):
    out = subprocess.run(["convert", str(png), "-format", f"%[fx:round(255*p{{{x},{y}}}.r)],"
                          f"%[fx:round(255*p{{{x},{y}}}.g)],%[fx:round(255*p{{{x},{y}}}.b)]", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.split(","))


def place_picture(app, app_env, picture, at, page_width):
    """Chooses the picture tool, presses the page at `at` (page units as
    shown) and chooses `picture` in the GTK chooser; waits for the mark."""
    person = Person(app)
    # A window just shown may take its first click for the focus: click again then.
    for _ in range(3):
        person.press("[data-tool=image]")
        time.sleep(0.2)
        if app.execute("return !!document.querySelector('.tool-layer.tool-image')"):
            break
    app.wait_for("return !!document.querySelector('.tool-layer.tool-image')", 5)
    time.sleep(0.3)
    app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1']\")"
                ".scrollIntoView({block: 'start'})")
    time.sleep(0.5)
    person.press_page(*at, width=page_width)
    chooser = wait_for_window(app_env, "Open Image")
    # A chooser just mapped may lose the first keys: type again while it stays.
    for _ in range(3):
        type_path_and_accept(app_env, chooser, picture)
        try:
            wait_until(lambda: not xdotool(app_env, "search", "--onlyvisible", "--name", "^Open Image$",
                                           check=False), 5)
            break
        except TimeoutError:
            xdotool(app_env, "key", "--window", chooser, "ctrl+a", "BackSpace", check=False)
    wait_until(lambda: count(app, "image") == 1, 10)
    return person


def test_a_picture_pressed_near_the_top_of_an_a4_page_is_stored_inside_it(app_env, tmp_path):
    pdf = tmp_path / "a4.pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sPAPERSIZE=a4",
                    "-dFIXEDMEDIA", f"-sOutputFile={pdf}", "-c", "/Helvetica findfont 20 scalefont setfont "
                    "72 700 moveto (A4 page) show showpage"], check=True)
    picture = tmp_path / "tall.png"
    subprocess.run(["convert", "-size", "200x300", "xc:#00aa00", str(picture)], check=True)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        place_picture(app, app_env, picture, (300, 8), 595)
        save_with_keys(app, pdf)
    finally:
        app.close()
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    assert "595 x 842" in info
    # Every mark of the page lies inside its media box, the picture's whole height with it.
    marks = [a for a in annotations(pdf) if a.get("/Rect")]
    assert marks, annotations(pdf)
    for mark in marks:
        llx, lly, urx, ury = mark["/Rect"]
        assert 0 <= llx < urx <= 595 + 0.01 and 0 <= lly < ury <= 842 + 0.01, mark["/Rect"]
    assert any(abs((ury - lly) - 300) < 1 and abs(ury - 842) < 1 for llx, lly, urx, ury in
               (m["/Rect"] for m in marks)), marks


@pytest.mark.parametrize("name", ["plain", "turned90"])
def test_a_picture_chosen_in_the_gtk_chooser_is_placed_upright_where_pressed(app_env, tmp_path, name):
    pdf, _ = variant(tmp_path, name)
    rotation = 90 if name == "turned90" else 0
    W = 792 if rotation else 612
    picture = arrow_picture(tmp_path / "arrow.png")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        place_picture(app, app_env, picture, (300, 250), W)
        # The window shows it at its own size and upright, as the saved file will.
        app.execute("document.activeElement && document.activeElement.blur()")
        time.sleep(0.5)
        left, top, width, _ = app.execute(WRAPPER_JS)
        zoom = width / W
        # The screen as X shows it: the web driver's own snapshot can wait forever
        # on a view drawn without compositing.
        window = window_of(app, app_env)
        dx, dy = pointer_offset(app, app_env, window)
        shot = tmp_path / "window.png"
        subprocess.run(["import", "-window", window, str(shot)], env=app_env, check=True, timeout=30)
        for (px, py), colour in PICTURE_POINTS.items():
            at = (round(dx + left + px * zoom), round(dy + top + py * zoom))
            got = colour_at(shot, *at)
            assert all(abs(a - b) <= 40 for a, b in zip(got, colour)), ("window", (px, py), got, colour)
        save_with_keys(app, pdf)
    finally:
        app.close()

    images = subprocess.run(["pdfimages", "-list", str(pdf)], capture_output=True, text=True,
                            check=True).stdout.splitlines()[2:]
    assert len(images) >= 1, images
    # pdftoppm shows the page turned as the window did: the picture is centred on
    # the press at (300, 250) with its blue corner at the top left.
    subprocess.run(["pdftoppm", "-r", "72", "-png", "-singlefile", str(pdf), str(tmp_path / "shown")],
                   check=True)
    shown = tmp_path / "shown.png"
    for (px, py), colour in PICTURE_POINTS.items():
        got = colour_at(shown, px, py)
        assert all(abs(a - b) <= 40 for a, b in zip(got, colour)), ((px, py), got, colour)
    # Outside the picture the page is white.
    assert colour_at(shown, 300, 300) == (255, 255, 255)


LIVE_JS = """
const l = document.querySelector('.measure-label.live');
if (!l) return null;
const r = l.getBoundingClientRect();
return [l.textContent.trim(), r.left, r.top];
"""


@pytest.mark.parametrize("name, lang", [("plain", "en_US.UTF-8"), ("turned90", "de_DE.UTF-8")])
def test_the_live_distance_label_follows_the_pointer_with_the_saved_value(app_env, tmp_path, name, lang):
    app_env = {**app_env, "LANG": lang}
    pdf, _ = variant(tmp_path, name)
    W = 792 if name == "turned90" else 612
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        person.choose_tool("measureScale")
        choose_preset_scale(person, "1:100")
        person.choose_tool("measureDistance")
        app.wait_for("return !!document.querySelector('.tool-layer')", 5)
        app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1']\")"
                    ".scrollIntoView({block: 'start'})")
        time.sleep(0.5)
        left, top, width, _ = app.execute(WRAPPER_JS)
        zoom = width / W

        def client(x, y):
            return round(left + x * zoom), round(top + y * zoom)

        def move(x, y):
            cx, cy = client(x, y)
            person.move(cx, cy)
            return cx, cy

        move(100, 400)
        xdotool(app_env, "mousedown", "1")
        labels = []
        for x in (150, 200):
            cx, cy = move(x, 400)
            labels.append(wait_until(lambda: (lambda l: l if l and l[1] > cx else None)(app.execute(LIVE_JS)), 5))
            # Its top-left corner 12 px right of and 12 px above the pointer.
            assert abs(labels[-1][1] - (cx + 12)) <= 2 and abs(labels[-1][2] - (cy - 12)) <= 2, (labels, cx, cy)
        xdotool(app_env, "mouseup", "1")
        wait_until(lambda: count(app, "measure") == 1, 5)
        assert app.execute(LIVE_JS) is None
        save_with_keys(app, pdf)
    finally:
        app.close()

    mark = r"^\d,\d\d m$" if lang.startswith("de") else r"^\d\.\d\d m$"
    assert all(re.match(mark, text) for text, _, _ in labels), labels
    half, whole = (float(text[:4].replace(",", ".")) for text, _, _ in labels)
    assert abs(half - 1.76) <= 0.04 and abs(whole - 3.53) <= 0.04, labels
    line = next(a for a in annotations(pdf) if a["/Subtype"] == "/Line")
    assert line.get("/Contents") == f"u:{labels[-1][0]}", (line.get("/Contents"), labels)
