"""The annotation layer's marks in the real window, driven by the X pointer
and keyboard (xdotool): a stored distance measurement is drawn as its line,
end ticks and label; a text box takes a new font and size from its context
menu (each one undo step), which the saved file's /DA carries; a text box
another office member holds shows its holder and refuses Delete; and under
the eraser the pointer is its disc and the mark beneath shows it would go."""
import base64
import subprocess
import time

from conftest import start, xdotool
from person import Person, annotations, open_through_prompts, save_with_keys, wait_for_picture
from test_viewer_layers import text_pdf

MAKE_MARKS = """
const [pdf64, done] = arguments;
(async () => {
  const core = await window.__vellumo.documentCore();
  const bytes = Uint8Array.from(atob(pdf64), (c) => c.charCodeAt(0));
  const doc = await core.loadPDFDocument(bytes, 'in.pdf', null);
  const when = new Date();
  const base = { pageNumber: 1, opacity: 1, createdAt: when, updatedAt: when };
  const records = [
    { ...base, id: 'note', type: 'text', color: '#000000', x: 100, y: 400, width: 260, height: 60,
      content: 'Mixed sizes', fontSize: 14, fontFamily: 'Arial',
      richContent: [{ text: 'Mixed ', fontSize: 30 }, { text: 'sizes', fontSize: 9, fontFamily: 'Georgia' }] },
    { ...base, id: 'dist', type: 'measure', color: '#1A5FD6', strokeWidth: 1.5, content: '1.00 in',
      x: 100, y: 300, width: 72, height: 1, points: [{ x: 100, y: 300 }, { x: 172, y: 300 }],
      measure: { kind: 'distance', scale: { paper: 1, paperUnit: 'in', real: 1, realUnit: 'in' } } },
  ];
  doc.pages[0].annotations = records;
  const out = await core.savePDF(doc.data, doc.pages, new Map([[1, records]]), doc.outline);
  let text = '';
  for (let i = 0; i < out.length; i += 0x8000) text += String.fromCharCode(...out.subarray(i, i + 0x8000));
  done({ pdf: btoa(text) });
})().catch((e) => done({ error: String((e && e.stack) || e) }));
"""

READ_NOTE = """
const [pdf64, done] = arguments;
(async () => {
  const core = await window.__vellumo.documentCore();
  const bytes = Uint8Array.from(atob(pdf64), (c) => c.charCodeAt(0));
  const doc = await core.loadPDFDocument(bytes, 'in.pdf', null);
  const a = doc.pages[0].annotations.find((x) => x.id === 'note');
  done(a ? { size: a.fontSize, family: a.fontFamily, runs: a.richContent || null }
         : { error: 'no note' });
})().catch((e) => done({ error: String((e && e.stack) || e) }));
"""

def annotations_of(pdf):
    """Page 1's annotation dictionaries, as qpdf reads them, by their names."""
    return {a.get("/NM"): a for a in annotations(pdf)}


def test_text_box_font_and_size_from_the_menu_and_a_held_box(app, app_env, tmp_path):
    base = text_pdf(tmp_path / "base.pdf")
    made = app.execute_async(MAKE_MARKS, base64.b64encode(base.read_bytes()).decode())
    assert "error" not in made, made.get("error")
    app.close()
    fixture = tmp_path / "marks.pdf"
    fixture.write_bytes(base64.b64decode(made["pdf"]))
    stored = annotations_of(fixture)
    # The default appearance takes the first run's size.
    assert " 30 Tf" in stored["u:vellumo-note"]["/DA"], stored["u:vellumo-note"]["/DA"]
    assert stored["u:vellumo-dist"]["/IT"] == "/LineDimension"

    app = start(app_env, str(fixture))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return !!document.querySelector('[data-annotation-id=note]')"
                     " && !!document.querySelector('[data-annotation-id=dist] .measure-label')", 30)
        # The distance: its line, a tick across each end, and its label.
        drawn = app.execute("const m = document.querySelector('[data-annotation-id=dist]');"
                            "return [m.querySelectorAll('svg polyline').length,"
                            " m.querySelectorAll('svg line').length,"
                            " m.querySelector('.measure-label').textContent.trim()]")
        assert drawn == [1, 2, "1.00 in"]

        person = Person(app)

        def choose(submenu, entry):
            person.point_at("[data-annotation-id=note]")
            xdotool(app_env, "click", "3")
            app.wait_for("return !!document.querySelector('.annotation-menu')", 5)
            person.point_at(f".annotation-menu [data-action={submenu}]")
            person.point_at(f".annotation-menu {entry}")
            xdotool(app_env, "click", "1")
            app.wait_for("return !document.querySelector('.annotation-menu')", 5)

        choose("size", "[data-size='24']")
        app.wait_for("return getComputedStyle(document.querySelector('[data-annotation-id=note] span')).fontSize"
                     " === getComputedStyle(document.querySelector('[data-annotation-id=note] span + span')).fontSize", 5)
        choose("font", "[data-font='Courier New']")
        # Two undo steps: undo the font, redo it.
        xdotool(app_env, "key", "ctrl+z")
        app.wait_for("return !document.querySelector('[data-annotation-id=note] .text-annotation-content')"
                     ".style.fontFamily.includes('Courier')", 5)
        xdotool(app_env, "key", "ctrl+y")
        app.wait_for("return document.querySelector('[data-annotation-id=note] .text-annotation-content')"
                     ".style.fontFamily.includes('Courier')", 5)

        # Someone else holds the selected box: it shows who, and Delete leaves it.
        person.point_at("[data-annotation-id=note]")
        xdotool(app_env, "click", "1")
        app.wait_for("return !!document.querySelector('[data-annotation-id=note].selected')", 5)
        app.execute("window.__vellumo.holdAsOther('note', 'Ann Example')")
        app.wait_for("return document.querySelector('[data-annotation-id=note] .held-badge')?.textContent.trim()"
                     " === 'Ann Example'", 5)
        assert app.execute("return getComputedStyle(document.querySelector('[data-annotation-id=note]')).cursor") \
            == "not-allowed"
        xdotool(app_env, "key", "Delete")
        time.sleep(0.4)
        assert app.execute("return !!document.querySelector('[data-annotation-id=note]')")
        # Its menu offers neither Delete, Cut, colour, font nor size.
        xdotool(app_env, "click", "3")
        app.wait_for("return !!document.querySelector('.annotation-menu')", 5)
        assert app.execute("return ['delete', 'cut', 'color', 'font', 'size'].map(a => document.querySelector("
                           "`.annotation-menu [data-action=${a}]`).disabled)") == [True] * 5
        xdotool(app_env, "key", "Escape")
        app.wait_for("return !document.querySelector('.annotation-menu')", 5)
        app.execute("window.__vellumo.holdAsOther('note', null)")

        # The eraser: its pointer is the grey-rimmed disc, and the mark under the
        # pointer shows that a press would erase it.
        app.execute("window.__vellumo.setTool('eraser')")
        app.wait_for("return !!document.querySelector(\".pdf-page-wrapper[data-page='1'] .tool-layer.tool-eraser\")", 5)
        cursor = app.execute("return getComputedStyle(document.querySelector('.tool-layer.tool-eraser')).cursor")
        assert "url(" in cursor and "crosshair" in cursor, cursor
        person.point_at("[data-annotation-id=dist]")
        xdotool(app_env, "mousemove_relative", "1", "0")
        app.wait_for("return document.querySelector('[data-annotation-id=dist]').classList.contains('erase-hover')", 5)
        assert not app.execute("return document.querySelector('[data-annotation-id=note]').classList.contains('erase-hover')")
        app.execute("window.__vellumo.setTool('select')")

        save_with_keys(app, fixture)
        back = app.execute_async(READ_NOTE, base64.b64encode(fixture.read_bytes()).decode())
    finally:
        app.close()

    assert "error" not in back, back.get("error")
    assert back["size"] == 24 and back["family"] == "Courier New", back
    # No run keeps a size or family of its own.
    assert all("fontSize" not in r and "fontFamily" not in r for r in back["runs"]), back["runs"]
    saved = annotations_of(fixture)
    assert " 24 Tf" in saved["u:vellumo-note"]["/DA"], saved["u:vellumo-note"]["/DA"]
    assert saved["u:vellumo-dist"]["/IT"] == "/LineDimension"
    text = subprocess.run(["pdftotext", str(fixture), "-"], capture_output=True, text=True, check=True).stdout
    assert "Mixed sizes" in text
