"""The page sidebar in the real window, driven by xdotool: pages deleted from
it or dragged to another place leave the main view drawn (checked on a
screenshot), Delete on a
thumbnail leaves the annotation selected on the page alone, and Ctrl+Z then
Ctrl+S give back a file whose every page holds its own rectangle again
(read with qpdf --json); a rectangle drawn with the tool shows on page 1's
thumbnail before any save (its pixels compared), on a turned page too, the
page's earlier rectangle kept as it was; and after a killed run is restored
from its recovery copy (the original bytes with the session's records), the
session's rectangle shows on the thumbnail from the first; a rectangle drawn
and saved stays on the thumbnail after the save, after the tab is closed and
the file opened again, and in a new run (at scale 1 and 2)."""
import base64
import json
import os
import signal
import subprocess
import time

import pytest

from conftest import BINARY, app_pid, start, wait_until, xdotool
from test_main_road import make_pdf, open_through_prompts, wait_for_picture
from person import Person, pointer_offset, press_key, save_with_keys, window_of

PAGES = 5

# The rectangles are written as the program's own records (as a saved file of
# its own holds them), one a page, named r1..r5 after their pages.
MARK_JS = """
const [b64, count, done] = arguments;
(async () => {
  const core = await window.__vellumo.documentCore();
  const bytes = Uint8Array.from(atob(b64), c => c.charCodeAt(0));
  const doc = await core.loadPDFDocument(bytes, 'five.pdf', null);
  const byPage = new Map();
  for (let n = 1; n <= count; n++)
    byPage.set(n, [{id: 'r' + n, type: 'rectangle', pageNumber: n, x: 300, y: 200, width: 150,
                    height: 100, color: '#cc0000', opacity: 1, content: '', fontSize: 14,
                    fontFamily: 'Arial', strokeWidth: 4, createdAt: new Date(), updatedAt: new Date()}]);
  const out = await core.savePDF(doc.data, doc.pages, byPage, []);
  let s = '';
  for (const b of out) s += String.fromCharCode(b);
  done(btoa(s));
})().catch(e => done('error: ' + e));
"""


def marked_pdf(app, source, target):
    out = app.execute_async(MARK_JS, base64.b64encode(source.read_bytes()).decode(), PAGES)
    assert not out.startswith("error"), out
    target.write_bytes(base64.b64decode(out))
    return target


def rectangles_by_page(pdf):
    """The names of the program's annotations on each page, as qpdf --json reads them."""
    data = json.loads(subprocess.run(["qpdf", "--json=2", str(pdf)], capture_output=True, text=True,
                                     check=True).stdout)
    objects = data["qpdf"][1]
    names = []
    for page in data["pages"]:
        found = []
        annots = objects[f"obj:{page['object']}"]["value"].get("/Annots", [])
        if isinstance(annots, str):
            annots = objects[f"obj:{annots}"]["value"]
        for ref in annots:
            value = objects[f"obj:{ref}"]["value"]
            if value.get("/Subtype") == "/Square":
                found.append(value.get("/NM", "").removeprefix("u:").removeprefix("vellumo-"))
        names.append(sorted(found))
    return names


SHOWN_WHOLE_JS = """
const el = document.querySelector(arguments[0]);
if (!el) return false;
const r = el.getBoundingClientRect(), v = el.closest('.page-sidebar-content').getBoundingClientRect();
return r.top >= v.top && r.bottom <= v.bottom;
"""


def client_rect(app, selector):
    return app.execute("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.left, r.top, r.width, r.height];", selector)


def press_on(app, env, window, offset, selector, ctrl=False):
    left, top, width, height = client_rect(app, selector)
    x, y = round(left + width / 2 + offset[0]), round(top + height / 2 + offset[1])
    xdotool(env, "mousemove", "--window", window, str(x), str(y))
    time.sleep(0.1)
    if ctrl:
        xdotool(env, "keydown", "ctrl")
    xdotool(env, "click", "1")
    if ctrl:
        xdotool(env, "keyup", "ctrl")
    time.sleep(0.2)


def page_area_mean(env, window, rect, tmp_path):
    """The mean grey level (1 white) of the page area as the screen shows it."""
    shot = tmp_path / "screen.png"
    subprocess.run(["import", "-window", window, str(shot)], env=env, check=True, timeout=30)
    left, top, width, height = (round(v) for v in rect)
    mean = subprocess.run(["convert", str(shot), "-crop", f"{width - 4}x{height - 4}+{left + 2}+{top + 2}",
                           "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
                          capture_output=True, text=True, check=True).stdout
    return float(mean)


def test_deleting_pages_from_the_sidebar_then_undo_and_save(app_env, tmp_path):
    plain = make_pdf(tmp_path / "plain.pdf", [(612, 792, f"Page {n}") for n in range(1, PAGES + 1)])
    app = start(app_env)
    try:
        pdf = marked_pdf(app, plain, tmp_path / "five.pdf")
    finally:
        app.close()
    assert rectangles_by_page(pdf) == [[f"r{n}"] for n in range(1, PAGES + 1)]

    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll('.page-thumbnail').length === arguments[0]", 30, PAGES)
        app.wait_for("return !!document.querySelector('[data-annotation-id=r1]')", 30)
        window = window_of(app, app_env)
        ox, oy = pointer_offset(app, app_env, window)
        offset = (ox, oy)

        # Page 1's rectangle selected on the page, then pages 2 and 4 picked in the sidebar.
        press_on(app, app_env, window, offset, "[data-annotation-id=r1]")
        app.wait_for("return !!document.querySelector('[data-annotation-id=r1] .resize-handle')", 10)
        press_on(app, app_env, window, offset, ".page-thumbnail[data-page-number='2']", ctrl=True)
        # The wheel over the sidebar brings page 4's thumbnail into view.
        for _ in range(20):
            if app.execute(SHOWN_WHOLE_JS, ".page-thumbnail[data-page-number='4']"):
                break
            xdotool(app_env, "click", "5")
            time.sleep(0.2)
        time.sleep(0.5)
        press_on(app, app_env, window, offset, ".page-thumbnail[data-page-number='4']", ctrl=True)
        assert app.execute("return document.activeElement.dataset.pageNumber") == "4"
        xdotool(app_env, "key", "Delete")
        app.wait_for("return document.querySelectorAll('.page-thumbnail').length === 3", 10)
        # The sidebar's Delete took the pages only, not the rectangle selected on page 1.
        time.sleep(0.5)
        assert app.execute("return !!document.querySelector('[data-annotation-id=r1]')")

        # The main view shows the pages left: the screen's page area is drawn, not blank.
        time.sleep(1.5)
        wrapper = client_rect(app, ".pdf-page-wrapper[data-page='1']")
        mean = page_area_mean(app_env, window, (wrapper[0] + ox, wrapper[1] + oy, wrapper[2], wrapper[3]),
                              tmp_path)
        assert mean < 0.97, mean

        xdotool(app_env, "key", "ctrl+z")
        app.wait_for("return document.querySelectorAll('.page-thumbnail').length === arguments[0]", 10, PAGES)
        badges = app.execute("return [...document.querySelectorAll('.page-thumbnail .page-badge')]"
                             ".map(b => b.textContent.trim())")
        assert badges == [str(n) for n in range(1, PAGES + 1)]
        xdotool(app_env, "key", "ctrl+s")
        app.wait_for("return !document.querySelector('[data-testid=modified-dot]')", 30)

        # Page 1, the page in view, deleted with its thumbnail's own button: the
        # page that takes its place is drawn on screen.
        for _ in range(20):
            if app.execute(SHOWN_WHOLE_JS, ".page-thumbnail[data-page-number='1']"):
                break
            xdotool(app_env, "click", "4")
            time.sleep(0.2)
        time.sleep(0.5)
        press_on(app, app_env, window, offset, ".page-thumbnail[data-page-number='1']")
        press_on(app, app_env, window, offset, ".page-thumbnail[data-page-number='1'] .thumbnail-actions .danger")
        app.wait_for("return document.querySelectorAll('.page-thumbnail').length === arguments[0]", 10, PAGES - 1)
        time.sleep(1.5)
        assert app.execute("return document.querySelector(\".pdf-page-wrapper[data-page='1'] canvas\")"
                           ".getAttribute('aria-label')") == "Page 1"
        wrapper = client_rect(app, ".pdf-page-wrapper[data-page='1']")
        mean = page_area_mean(app_env, window, (wrapper[0] + ox, wrapper[1] + oy, wrapper[2], wrapper[3]),
                              tmp_path)
        assert mean < 0.97, mean

        # The second thumbnail dragged above the first: the page moved to the
        # top is drawn on screen too.
        order = lambda: app.execute("return [...document.querySelectorAll('.page-thumbnail')]"
                                    ".map(t => t.dataset.thumbPage)")
        before = order()
        first = client_rect(app, ".page-thumbnail[data-page-number='1']")
        second = client_rect(app, ".page-thumbnail[data-page-number='2']")
        sx, sy = first[0] + first[2] / 2 + ox, second[1] + second[3] / 2 + oy
        tx, ty = sx, first[1] + 10 + oy
        xdotool(app_env, "mousemove", "--window", window, str(round(sx)), str(round(sy)))
        xdotool(app_env, "mousedown", "1")
        for k in range(1, 13):
            xdotool(app_env, "mousemove", "--window", window, str(round(sx)), str(round(sy + (ty - sy) * k / 12)))
            time.sleep(0.05)
        time.sleep(0.3)
        xdotool(app_env, "mouseup", "1")
        wait_until(lambda: order() == [before[1], before[0], *before[2:]], 10)
        time.sleep(1.5)
        wrapper = client_rect(app, ".pdf-page-wrapper[data-page='1']")
        mean = page_area_mean(app_env, window, (wrapper[0] + ox, wrapper[1] + oy, wrapper[2], wrapper[3]),
                              tmp_path)
        assert mean < 0.97, mean
    finally:
        app.close()
    assert rectangles_by_page(pdf) == [[f"r{n}"] for n in range(1, PAGES + 1)]
    words = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    assert [w for w in words.split() if w.isdigit()] == [str(n) for n in range(1, PAGES + 1)]


# The first thumbnail's picture as grey levels, with its address (a new picture, a new address).
THUMB_JS = """
const [done] = arguments;
const img = document.querySelector(".page-thumbnail[data-page-number='1'] img");
if (!img || !img.complete || !img.naturalWidth) { done(null); return; }
const c = document.createElement('canvas');
c.width = img.naturalWidth; c.height = img.naturalHeight;
const ctx = c.getContext('2d');
ctx.drawImage(img, 0, 0);
const d = ctx.getImageData(0, 0, c.width, c.height).data;
const grey = [];
for (let i = 0; i < d.length; i += 4) grey.push(Math.round((d[i] + d[i + 1] + d[i + 2]) / 3));
done({src: img.src.length + ":" + img.src.slice(-40), kind: img.src.slice(0, 5), width: c.width, height: c.height, grey});
"""


def thumbnail(app):
    # One reading: a thumbnail drawn again between two readings is briefly absent.
    return wait_until(lambda: app.execute_async(THUMB_JS), 20)


PAGE1_RECTANGLES_JS = """
return document.querySelectorAll(".pdf-page-wrapper[data-page='1'] .annotation-layer .annotation.rectangle")
  .length === arguments[0];
"""


def white(picture):
    return {**picture, "grey": [255] * len(picture["grey"])}


def blurred(picture):
    """The picture with each pixel the mean of the 3 by 3 around it: a line a
    renderer puts on one whole pixel and one that shades two compare as the
    same drawing (a line lost or moved by more than a pixel still shows)."""
    w, h, g = picture["width"], picture["height"], picture["grey"]
    out = []
    for y in range(h):
        for x in range(w):
            near = [g[yy * w + xx] for yy in range(max(0, y - 1), min(h, y + 2))
                    for xx in range(max(0, x - 1), min(w, x + 2))]
            out.append(sum(near) / len(near))
    return {**picture, "grey": out}


def changed_rows(before, after, box, by):
    """The share of rows within `box` (fractions of the picture: left, top, right,
    bottom) where some pixel's grey level changed by more than `by`."""
    w, h = after["width"], after["height"]
    x0, y0, x1, y1 = int(box[0] * w), int(box[1] * h), int(box[2] * w), int(box[3] * h)
    rows = [any(abs(before["grey"][y * w + x] - after["grey"][y * w + x]) > by for x in range(x0, x1))
            for y in range(y0, y1)]
    return sum(rows) / max(1, len(rows))


@pytest.mark.parametrize("rotation, marked", [(0, False), (90, False), (0, True)])
def test_a_rectangle_drawn_on_a_page_shows_on_its_thumbnail(app_env, tmp_path, rotation, marked):
    pdf = make_pdf(tmp_path / "plain.pdf", [(612, 792, f"Page {n}") for n in range(1, PAGES + 1)])
    if marked:
        # The page already holds the program's rectangle r1 (300, 200, 150 × 100), drawn
        # from the bytes at first, then from its record (once, not lost).
        app = start(app_env)
        try:
            pdf = marked_pdf(app, pdf, tmp_path / "marked.pdf")
        finally:
            app.close()
    if rotation:
        turned = tmp_path / "turned.pdf"
        subprocess.run(["qpdf", f"--rotate=+{rotation}", str(pdf), str(turned)], check=True)
        pdf = turned
    # The page as shown: its sides exchanged when turned.
    shown_w, shown_h = (792, 612) if rotation else (612, 792)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll('.page-thumbnail img').length >= 2", 30)
        before = thumbnail(app)
        # The page as the file holds it (its own turn) is drawn by the back end.
        assert before["kind"] == "blob:", before["kind"]
        assert before["width"] > before["height"] if rotation else before["width"] < before["height"]
        person = Person(app)
        app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1']\").scrollIntoView({block: 'start'})")
        time.sleep(0.5)
        person.choose_tool("toolRectangle")
        app.wait_for("return !!document.querySelector('.tool-layer')", 5)
        # A large box in the page's upper left quarter, as the page is shown.
        a, b = (60, 60), (shown_w / 2 - 40, shown_h / 2 - 40)
        person.drag_page(a, b, width=shown_w, height=shown_h)
        app.wait_for(PAGE1_RECTANGLES_JS, 5, 2 if marked else 1)
        # The picture drawn with the session's rectangle (by pdf.js, over the page).
        after = wait_until(lambda: (lambda t: t if t["src"] != before["src"] and t["kind"] == "data:" else None)(
            thumbnail(app)), 10)
        assert (after["width"], after["height"]) == (before["width"], before["height"])
        # Inside the box (filled by default) the thumbnail changed where the page did.
        inside = (a[0] / shown_w + 0.05, a[1] / shown_h + 0.05, b[0] / shown_w - 0.05, b[1] / shown_h - 0.05)
        assert changed_rows(before, after, inside, by=20) > 0.9, changed_rows(before, after, inside, by=20)
        # The lower right quarter as it was: drawn first by the back end, then by
        # pdf.js, which put the edges of the file's blue box a pixel apart.
        seen_before, seen_after = blurred(before), blurred(after)
        assert changed_rows(seen_before, seen_after, (0.55, 0.55, 0.95, 0.95), by=40) == 0
        if marked:
            # r1 as it was, its sides and inside.
            assert changed_rows(seen_before, seen_after, (280 / 612, 180 / 792, 470 / 612, 320 / 792), by=40) == 0
            r1_left = (292 / 612, 210 / 792, 308 / 612, 290 / 792)
            assert changed_rows(before, white(before), r1_left, by=40) > 0.8
    finally:
        app.close()


def test_a_restored_sessions_rectangle_shows_on_its_thumbnail(app_env, tmp_path):
    from test_window_features import recovery_root, store
    pdf = make_pdf(tmp_path / "plain.pdf", [(612, 792, f"Page {n}") for n in range(1, PAGES + 1)])
    # Inside the box drawn below, as fractions of the page.
    inside = (0.15, 0.12, 0.38, 0.4)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll('.page-thumbnail img').length >= 2", 30)
        before = thumbnail(app)
        assert before["kind"] == "blob:", before["kind"]
        person = Person(app)
        person.choose_tool("toolRectangle")
        app.wait_for("return !!document.querySelector('.tool-layer')", 5)
        person.drag_page((60, 60), (266, 356))
        app.wait_for(PAGE1_RECTANGLES_JS, 5, 1)
        doc_id = store(app, "s.app.documents[0].id")
        # The recovery copy's records hold the rectangle (written every 15 s).
        def recorded():
            copy = next(iter(recovery_root(app_env).glob(f"*/{doc_id}.json")), None)
            return copy if copy and "rectangle" in copy.read_text() else None
        copy = wait_until(recorded, 40)
        assert (copy.parent / f"{doc_id}.pdf").read_bytes() == pdf.read_bytes()
        os.kill(app_pid(app), signal.SIGKILL)
    finally:
        app.close()
    second = start(app_env)
    try:
        second.wait_for("return document.querySelector('[data-testid=recovery-dialog]')?.textContent"
                        ".includes('plain.pdf')", 30)
        Person(second).press("[data-action=restore]")
        second.wait_for("return document.querySelectorAll('.gtk-tab').length === 1", 30)
        second.wait_for(PAGE1_RECTANGLES_JS, 30, 1)
        # The thumbnail shows the rectangle (drawn from its record over the
        # file's page), and it stays so: a picture of the bytes alone would
        # show none.
        shown = wait_until(lambda: (lambda t: t if changed_rows(before, t, inside, by=20) > 0.9 else None)(
            thumbnail(second)), 20)
        time.sleep(1.5)
        assert changed_rows(before, thumbnail(second), inside, by=20) > 0.9
        # The rest of the page as the file holds it.
        assert changed_rows(blurred(before), blurred(shown), (0.55, 0.55, 0.95, 0.95), by=40) == 0
    finally:
        second.close()


@pytest.mark.parametrize("scale", ["1", "2"])
def test_a_saved_rectangle_shows_on_its_thumbnail_after_the_save_and_on_reopening(app_env, tmp_path, scale):
    app_env = dict(app_env, GDK_SCALE=scale)
    pdf = make_pdf(tmp_path / "plain.pdf", [(612, 792, f"Page {n}") for n in range(1, PAGES + 1)])
    inside = (75 / 612, 75 / 792, 185 / 612, 185 / 792)

    def marked(app, before):
        """The thumbnail once it shows the rectangle, and still so a while later."""
        shown = wait_until(lambda: (lambda t: t if changed_rows(before, t, inside, by=20) > 0.9 else None)(
            thumbnail(app)), 20)
        time.sleep(1.5)
        now = thumbnail(app)
        assert changed_rows(before, now, inside, by=20) > 0.9, changed_rows(before, now, inside, by=20)
        # The rest of the page as the file holds it.
        assert changed_rows(blurred(before), blurred(now), (0.55, 0.55, 0.95, 0.95), by=40) == 0
        return shown

    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll('.page-thumbnail img').length >= 2", 30)
        before = thumbnail(app)
        person = Person(app)
        person.choose_tool("toolRectangle")
        app.wait_for("return !!document.querySelector('.tool-layer')", 5)
        person.drag_page((60, 60), (200, 200))
        app.wait_for(PAGE1_RECTANGLES_JS, 5, 1)
        marked(app, before)
        save_with_keys(app, pdf)
        app.wait_for("return !document.querySelector('[data-testid=modified-dot]')", 30)
        # After the save.
        marked(app, before)
        # Closed and opened again from the saved file.
        press_key(app, "ctrl+w")
        app.wait_for("return !!document.querySelector('[data-testid=welcome-screen]')", 20)
        subprocess.run([str(BINARY), str(pdf)], env=app_env, timeout=30, check=True)
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for(PAGE1_RECTANGLES_JS, 30, 1)
        marked(app, before)
    finally:
        app.close()
    # A new run opening the saved file.
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for(PAGE1_RECTANGLES_JS, 30, 1)
        marked(app, before)
    finally:
        app.close()
