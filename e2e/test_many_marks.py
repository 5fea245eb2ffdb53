"""A page of many marks, driven by the pointer as a person does: the marks
only shown are drawn in one pass, yet a press on one selects it, a drag moves
it, and the saved file holds that mark moved and every other where it was."""
import base64
import json
import subprocess

import pytest

from conftest import start, wait_until
from person import (MARK_BOX_JS, Person, marks_shown, open_through_prompts, save_with_keys,
                    wait_for_picture)
from test_viewer_layers import text_pdf

COUNT = 400

# COUNT records on a grid of page 1 (rectangles, circles, highlights and
# freehand strokes in turn), written by the program's own writer.
MAKE = """
const [pdf64, count, done] = arguments;
(async () => {
  const core = await window.__vellumo.documentCore();
  const bytes = Uint8Array.from(atob(pdf64), (c) => c.charCodeAt(0));
  const doc = await core.loadPDFDocument(bytes, 'in.pdf', null);
  const kinds = ['rectangle', 'circle', 'highlight', 'freehand'];
  const records = [];
  for (let i = 0; i < count; i++) {
    const x = 20 + (i % 20) * 29, y = 20 + Math.floor(i / 20) * 37;
    const r = { id: 'm' + i, type: kinds[i % 4], pageNumber: 1, x, y, width: 22, height: 22,
                color: ['#F44336', '#2196F3', '#4CAF50'][i % 3], opacity: 1, content: '',
                fontSize: 14, fontFamily: 'Arial', strokeWidth: 2, fillStyle: 'solid',
                createdAt: new Date(), updatedAt: new Date() };
    if (r.type === 'freehand') r.points = [{ x, y: y + 11 }, { x: x + 11, y }, { x: x + 22, y: y + 22 }];
    records.push(r);
  }
  doc.pages[0].annotations = records;
  const out = await core.savePDF(doc.data, doc.pages, new Map([[1, records]]), doc.outline);
  let text = '';
  for (let i = 0; i < out.length; i += 0x8000) text += String.fromCharCode(...out.subarray(i, i + 0x8000));
  done({ pdf: btoa(text) });
})().catch((e) => done({ error: String((e && e.stack) || e) }));
"""


def rects(pdf):
    """Record name → the /Rect of the standard annotation the program wrote for it."""
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", str(pdf)],
                                     capture_output=True, text=True, check=True).stdout)
    objects = data["qpdf"][1]
    page = next(o["value"] for o in objects.values()
                if isinstance(o.get("value"), dict) and o["value"].get("/Type") == "/Page")
    found = {}
    for ref in page.get("/Annots", []):
        value = objects[f"obj:{ref}"]["value"]
        name = value.get("/NM", "")
        if name.startswith("u:vellumo-"):
            found[name[len("u:vellumo-"):]] = [round(v, 1) for v in value["/Rect"]]
    return found


@pytest.mark.parametrize("scale", ["1", "2"])
def test_press_and_drag_one_mark_of_many(app, app_env, tmp_path, scale):
    base = text_pdf(tmp_path / "base.pdf")
    made = app.execute_async(MAKE, base64.b64encode(base.read_bytes()).decode(), COUNT)
    assert "error" not in made, made.get("error")
    app.close()
    fixture = tmp_path / "many.pdf"
    fixture.write_bytes(base64.b64decode(made["pdf"]))
    before = rects(fixture)
    assert len(before) == COUNT

    app = start(dict(app_env, GDK_SCALE=scale), str(fixture))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        wait_until(lambda: marks_shown(app, page=1) == COUNT, 30)
        # Drawn in one pass: no mark is an element until the pointer comes to it.
        assert app.execute("return document.querySelectorAll('.annotation').length") == 0
        person = Person(app)
        name = "m25"  # a circle near the top (in view at scale 2 as well)
        box = app.execute(MARK_BOX_JS, name)
        zoom = box[6] / 612

        def screen(px, py):
            return box[4] + px, box[5] + py

        # The pointer over a mark: it shows that it can be moved, and its menu opens.
        other = app.execute(MARK_BOX_JS, "m8")
        person.move(*screen(other[0] + other[2] / 2, other[1] + other[3] / 2))
        app.wait_for("const e = document.querySelector('.annotation[data-annotation-id=\"m8\"]');"
                     "return !!e && getComputedStyle(e).cursor === 'grab'", 5)
        person.press_at(*screen(other[0] + other[2] / 2, other[1] + other[3] / 2), button=3)
        app.wait_for("return !!document.querySelector('.annotation-menu')", 5)
        person.keys("Escape")
        app.wait_for("return !document.querySelector('.annotation-menu')", 5)

        centre = (box[0] + box[2] / 2, box[1] + box[3] / 2)
        person.press_at(*screen(*centre))
        app.wait_for(f"return !!document.querySelector('.annotation.selected[data-annotation-id=\"{name}\"]')", 5)
        # Only the pressed mark became an element (its neighbours stay drawn).
        assert app.execute("return [...document.querySelectorAll('.annotation')]"
                           ".map((e) => e.dataset.annotationId)") == [name]
        person.drag(centre, (centre[0] + 15 * zoom, centre[1] + 20 * zoom), steps=5, at=screen)

        def moved_box():
            b = app.execute(MARK_BOX_JS, name)
            return [v / zoom for v in b[:4]]
        aim = [box[0] / zoom + 15, box[1] / zoom + 20, 22, 22]
        wait_until(lambda: all(abs(a - b) <= 1 for a, b in zip(moved_box(), aim)), 5)
        save_with_keys(app, fixture)
    finally:
        app.close()

    after = rects(fixture)
    assert set(after) == set(before)
    changed = {k for k in before if after[k] != before[k]}
    assert changed == {name}, sorted(changed)[:10]
    x0, y0, x1, y1 = before[name]
    # 15 right and 20 down on the page: PDF's y grows upward.
    assert all(abs(a - b) <= 1 for a, b in zip(after[name], [x0 + 15, y0 - 20, x1 + 15, y1 - 20])), \
        (before[name], after[name])
