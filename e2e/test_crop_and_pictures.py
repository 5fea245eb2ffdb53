"""Crop mode and the picture tool in the real window, the pointer driven by
xdotool. Crop: "Crop / Trim Pages..." shows the box, two handles are dragged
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
import base64
import re
import subprocess
import time

import pytest

from conftest import start, wait_for_window, wait_until, xdotool
from test_annotation_tools import WRAPPER_JS, annotations, count, menu
from test_main_road import open_through_prompts, type_path_and_accept, wait_for_picture
from test_viewer_layers import variant, window_of

CENTRE_JS = """
const e = document.querySelector(arguments[0]);
e.scrollIntoView({block: 'center', inline: 'center'});
const r = e.getBoundingClientRect();
return [r.left + r.width / 2, r.top + r.height / 2];
"""


def steady_offset(app, env, window):
    """How far the web view's client area lies from the window's origin, read
    from a move and confirmed by a second one: the web view repeats the
    pointer's last place after a scroll or a relayout, and such an event, late
    on a busy machine, must not be taken for the answer."""
    app.execute("window.__moves = window.__moves || [];"
                "if (!window.__movesHooked) { window.__movesHooked = true;"
                " document.addEventListener('mousemove', e => window.__moves.push([e.clientX, e.clientY])); }")

    def moved_to(x, y):
        app.execute("window.__moves = []")
        xdotool(env, "mousemove", "--window", window, str(x), str(y))
        wait_until(lambda: app.execute("return window.__moves.length"), 10)
        time.sleep(0.3)
        return app.execute("return window.__moves.at(-1)")

    for attempt in range(5):
        cx, cy = moved_to(300 + 20 * attempt, 300 + 10 * attempt)
        ox, oy = 300 + 20 * attempt - cx, 300 + 10 * attempt - cy
        cx, cy = moved_to(420, 380)
        if (420 - cx, 380 - cy) == (ox, oy):
            return ox, oy
    raise AssertionError("the pointer offset did not settle")


def crop_box(pdf):
    info = subprocess.run(["pdfinfo", "-box", str(pdf)], capture_output=True, text=True, check=True).stdout
    return [float(v) for v in re.search(r"CropBox:\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)", info).groups()]


def on_page(margins, rotation):
    """Margins measured on the page as shown, as margins of its own sides."""
    left, top, right, bottom = margins
    if rotation == 90:
        return top, right, bottom, left
    return left, top, right, bottom


def saved(app, app_env, pdf):
    before = pdf.stat().st_mtime_ns
    xdotool(app_env, "key", "ctrl+s")
    wait_until(lambda: pdf.stat().st_mtime_ns != before, 20)
    time.sleep(0.5)


@pytest.mark.parametrize("name", ["plain", "turned90"])
def test_the_crop_box_dragged_and_applied_is_the_saved_crop_box(app_env, tmp_path, name):
    pdf, _ = variant(tmp_path, name)
    rotation = 90 if name == "turned90" else 0
    W, H = (792, 612) if rotation else (612, 792)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        window = window_of(app, app_env)
        menu(app, "cropPages")
        app.wait_for("return !!document.querySelector('.crop-overlay .crop-rect')", 5)
        shown = None
        for _ in range(50):  # the page's width once it stops changing
            now = app.execute(WRAPPER_JS)[2]
            if now == shown:
                break
            shown = now
            time.sleep(0.2)
        zoom = shown / W
        ox, oy = steady_offset(app, app_env, window)

        def screen(x, y):
            return str(round(x + ox)), str(round(y + oy))

        def aim(x, y):
            xdotool(app_env, "mousemove", "--window", window, *screen(x, y))

        def settled(selector):
            """The element's centre once the page has stopped moving (a busy
            machine may still be laying the page out)."""
            last = None
            for _ in range(50):
                now = app.execute(CENTRE_JS, selector)
                if now == last:
                    return now
                last = now
                time.sleep(0.2)
            return last

        def drag_handle(handle, dx, dy, steps=5):
            """Drags a handle by (dx, dy) page units."""
            x, y = settled(f".crop-{handle}")
            aim(x, y)
            time.sleep(0.1)
            xdotool(app_env, "mousedown", "1")
            for k in range(1, steps + 1):
                xdotool(app_env, "mousemove", "--window", window,
                        *screen(x + dx * zoom * k / steps, y + dy * zoom * k / steps))
                time.sleep(0.03)
            xdotool(app_env, "mouseup", "1")

        # A window just shown may take its first click for the focus: give it
        # one on the action bar's hint, where a click does nothing.
        aim(*settled(".crop-hint"))
        xdotool(app_env, "click", "1")
        time.sleep(0.3)
        drag_handle("nw", 40, 30)
        drag_handle("se", -50, -60)
        # The south-east handle has the focus now: Shift+Left takes 10 more units.
        xdotool(app_env, "key", "shift+Left")
        time.sleep(0.2)
        box = app.execute("const r = document.querySelector('.crop-rect');"
                          "return [r.style.left, r.style.top, r.style.width, r.style.height]"
                          ".map(v => parseFloat(v) / arguments[0])", zoom)
        want = [0.05 * W + 40, 0.05 * H + 30, 0.9 * W - 100, 0.9 * H - 90]
        assert all(abs(a - b) <= 1.6 for a, b in zip(box, want)), (box, want)
        aim(*app.execute(CENTRE_JS, "[data-action=crop-page]"))
        xdotool(app_env, "click", "1")
        app.wait_for("return !document.querySelector('.crop-overlay')", 5)

        def shape():
            _, _, w, h = app.execute(WRAPPER_JS)
            return w / h
        # The page as shown keeps the box's shape (the zoom may follow the new width).
        cropped = (0.9 * W - 100) / (0.9 * H - 90)
        wait_until(lambda: abs(shape() - cropped) < 0.01, 20)
        # One undo step: the whole page back, then the crop again.
        xdotool(app_env, "key", "ctrl+z")
        wait_until(lambda: abs(shape() - W / H) < 0.01, 20)
        xdotool(app_env, "key", "ctrl+shift+z")
        wait_until(lambda: abs(shape() - cropped) < 0.01, 20)
        saved(app, app_env, pdf)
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


def png_size(png):
    out = subprocess.run(["identify", "-format", "%w %h", str(png)], capture_output=True, text=True,
                         check=True).stdout
    return tuple(int(v) for v in out.split())


def colour_at(png, x, y):
    out = subprocess.run(["convert", str(png), "-format", f"%[fx:round(255*p{{{x},{y}}}.r)],"
                          f"%[fx:round(255*p{{{x},{y}}}.g)],%[fx:round(255*p{{{x},{y}}}.b)]", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.split(","))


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
        window = window_of(app, app_env)
        ox, oy = steady_offset(app, app_env, window)
        x, y = app.execute(CENTRE_JS, "[data-tool=image]")
        xdotool(app_env, "mousemove", "--window", window, str(round(x + ox)), str(round(y + oy)))
        # A window just shown may take its first click for the focus: click again then.
        for _ in range(3):
            xdotool(app_env, "click", "1")
            time.sleep(0.5)
            if app.execute("return !!document.querySelector('.tool-layer.tool-image')"):
                break
        app.wait_for("return !!document.querySelector('.tool-layer.tool-image')", 5)
        time.sleep(0.3)
        app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1']\")"
                    ".scrollIntoView({block: 'start'})")
        time.sleep(0.5)
        left, top, width, _ = app.execute(WRAPPER_JS)
        zoom = width / W
        xdotool(app_env, "mousemove", "--window", window,
                str(round(left + 300 * zoom + ox)), str(round(top + 250 * zoom + oy)))
        xdotool(app_env, "click", "1")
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
        # The window shows it at its own size and upright, as the saved file will.
        app.execute("document.activeElement && document.activeElement.blur()")
        time.sleep(0.5)
        left, top, width, _ = app.execute(WRAPPER_JS)
        zoom = width / W
        shot = tmp_path / "window.png"
        shot.write_bytes(base64.b64decode(app._call("GET", f"/session/{app.id}/screenshot")))
        ratio = png_size(shot)[0] / app.execute("return window.innerWidth")
        for (px, py), colour in PICTURE_POINTS.items():
            at = (round((left + px * zoom) * ratio), round((top + py * zoom) * ratio))
            got = colour_at(shot, *at)
            assert all(abs(a - b) <= 40 for a, b in zip(got, colour)), ("window", (px, py), got, colour)
        saved(app, app_env, pdf)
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
        window = window_of(app, app_env)
        ox, oy = steady_offset(app, app_env, window)
        menu(app, "measureScale")
        app.wait_for("return !!document.querySelector('[data-action=use-scale]')", 5)
        app.execute("document.querySelector('.measure-scale input[type=radio][value=preset]').click();"
                    "const list = document.querySelector('.measure-scale .preset-list');"
                    "list.value = '1:100'; list.dispatchEvent(new Event('change'));"
                    "document.querySelector('[data-action=use-scale]').click()")
        menu(app, "measureDistance")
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
            xdotool(app_env, "mousemove", "--window", window, str(cx + ox), str(cy + oy))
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
        saved(app, app_env, pdf)
    finally:
        app.close()

    mark = r"^\d,\d\d m$" if lang.startswith("de") else r"^\d\.\d\d m$"
    assert all(re.match(mark, text) for text, _, _ in labels), labels
    half, whole = (float(text[:4].replace(",", ".")) for text, _, _ in labels)
    assert abs(half - 1.76) <= 0.04 and abs(whole - 3.53) <= 0.04, labels
    line = next(a for a in annotations(pdf) if a["/Subtype"] == "/Line")
    assert line.get("/Contents") == f"u:{labels[-1][0]}", (line.get("/Contents"), labels)
