"""Editing the page's own objects in the real window, by pointer and keys
(xdotool), through the real page content editor: the tool outlines the
page's marks; dragging a filled rectangle moves it; a click and Delete
remove another; Ctrl+Z and Ctrl+Y step the document back and forth through
exactly the bytes before and after each edit (SHA-256 of the document's
data); the saved file passes qpdf --check and pdftoppm shows the change
confined to the marks' old and new boxes."""
import subprocess

from conftest import start, wait_until
from person import Person, open_through_prompts, save_with_keys, wait_for_picture


def fixture(path):
    """A letter page: a blue square at x 100..200, y 500..600 (PDF units, y up)
    and a red one at x 300..400, and a line of text."""
    ps = path.with_suffix(".ps")
    ps.write_text(
        "<< /PageSize [612 792] >> setpagedevice "
        "0 0 1 setrgbcolor 100 500 100 100 rectfill "
        "1 0 0 setrgbcolor 300 500 100 100 rectfill "
        "0 setgray /Helvetica findfont 14 scalefont setfont 72 700 moveto (Objects on a page) show showpage")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def raster(pdf):
    """Page 1 at 72 dpi as rows of (r, g, b)."""
    out = subprocess.run(["pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile", str(pdf)],
                         capture_output=True, check=True).stdout
    header, pos = [], 0
    while len(header) < 4:
        end = out.index(b"\n", pos) if len(header) < 3 else pos + out[pos:].index(b"\n")
        header += out[pos:end].split()
        pos = end + 1
    w, h = int(header[1]), int(header[2])
    data = out[pos:]
    return [[tuple(data[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


def digest(app):
    return app.execute_async("const done = arguments[0]; window.__vellumo.documentDigest().then(done)")


def test_move_delete_undo_redo(app_env, tmp_path):
    pdf = fixture(tmp_path / "objects.pdf")
    before = raster(pdf)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        person.press("[data-tool=edit-object]")
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 3", 20)
        app.wait_for("return !!document.querySelector('.mark-toolbar .mark-hint')", 5)
        d0 = digest(app)

        # Drag the blue square (centre 150, 550 up; 242 from the top) 50 right and 40 down.
        person.drag_page((150, 242), (200, 282), steps=8, pause=0.05)
        d1 = wait_until(lambda: (d := digest(app)) != d0 and d, 20)
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 3", 20)

        # Select the red square and delete it with the key.
        person.press_page(350, 242)
        app.wait_for("return !!document.querySelector('.page-mark.selected')", 10)
        person.keys("Delete")
        d2 = wait_until(lambda: (d := digest(app)) not in (d0, d1) and d, 20)

        # Undo and redo step through exactly the bytes of each state.
        for key, want in [("ctrl+z", d1), ("ctrl+z", d0), ("ctrl+y", d1), ("ctrl+y", d2)]:
            person.keys(key)
            wait_until(lambda: digest(app) == want, 10)
        save_with_keys(app, pdf)
    finally:
        app.close()

    subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
    after = raster(pdf)
    # The blue square now spans 150..250 across and 232..332 down; the red one is gone.
    assert after[282][200][2] > 200 and after[282][200][0] < 60
    assert after[212][120] == (255, 255, 255)
    assert min(after[242][350]) > 240
    # Nothing changed outside the old and new boxes.
    boxes = [(100, 192, 200, 292), (150, 232, 250, 332), (300, 192, 400, 292)]
    changed = [(x, y) for y in range(len(before)) for x in range(len(before[0]))
               if before[y][x] != after[y][x]
               and not any(x0 - 2 <= x <= x1 + 2 and y0 - 2 <= y <= y1 + 2 for x0, y0, x1, y1 in boxes)]
    assert changed == []
