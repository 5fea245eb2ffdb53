"""The viewer's chrome in the real window: the toolbar's buttons reached with
Tab and opened with Enter, the font list of the faces this machine has and a
font chosen for selected text reaching the saved text box, and the sidebar's
grid (sharp thumbnails, the resize handle and the size slider) at scale 2."""
import json
import subprocess
import time

from conftest import start, wait_until, xdotool
from person import Person, annotations, answer, open_through_prompts, save_with_keys, wait_for_picture, window_of
from test_main_road import make_pdf

FOCUSED_JS = """
const a = document.activeElement;
return {action: a.dataset.action || null, tool: a.dataset.tool || null,
        label: a.getAttribute('aria-label'), toolbar: !!a.closest('[data-testid=toolbar]')};
"""


def tab_to(app, env, want, limit=150):
    """Presses Tab until the focused element matches `want` (a dict of FOCUSED_JS
    fields); answers the labels of the toolbar's elements passed on the way."""
    passed = []
    for _ in range(limit):
        xdotool(env, "key", "Tab")
        f = app.execute(FOCUSED_JS)
        if f["toolbar"]:
            passed.append(f["label"])
        if all(f[k] == v for k, v in want.items()):
            return passed
    raise AssertionError(f"Tab never reached {want}")


def dialog_title(app):
    return app.execute("const d = document.querySelector('[role=dialog]');"
                       " return d ? d.querySelector('.modal-title')?.textContent.trim() ?? '' : null")


def test_tab_reaches_every_toolbar_button_and_enter_opens_its_dialog(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "bar.pdf", [(612, 792, f"Page {n}") for n in range(1, 4)])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        window_of(app, app_env)
        enabled = app.execute("return [...document.querySelectorAll('[data-testid=toolbar] button')]"
                              ".filter(b => !b.disabled).map(b => b.getAttribute('aria-label') || '')")
        assert enabled and all(enabled)
        assert {"Split", "Add Pages", "Edit existing form fields"} <= set(enabled)
        # Once round the window: every enabled button of the toolbar takes the focus.
        passed = tab_to(app, app_env, {"tool": "select"})
        passed += tab_to(app, app_env, {"tool": "select"})
        assert set(enabled) <= set(passed), set(enabled) - set(passed)

        for action, title in (("add-pages", "Add Pages"), ("split", "Split PDF")):
            tab_to(app, app_env, {"action": action})
            xdotool(app_env, "key", "Return")
            shown = wait_until(lambda: dialog_title(app), 10)
            assert title in shown, shown
            xdotool(app_env, "key", "Escape")
            wait_until(lambda: dialog_title(app) is None, 10)

        # Edit Form Fields on a document without fields says so in a message box.
        tab_to(app, app_env, {"action": "edit-form-fields"})
        xdotool(app_env, "key", "Return")
        answer(app_env, "Vellumo", "Return")
        wait_until(lambda: not xdotool(app_env, "search", "--onlyvisible", "--name", "^Vellumo$", check=False), 10)
    finally:
        app.close()


def fc_family(name):
    return subprocess.run(["fc-match", "-f", "%{family}", name], capture_output=True, text=True).stdout.split(",")[0]


def test_the_font_list_offers_installed_faces_and_a_chosen_font_reaches_the_saved_box(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "fonts.pdf", [(612, 792, "Fonts")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)

        def click(selector, dx=None, dy=None, repeat=1):
            person.press(selector, repeat=repeat, within=(dx, dy))

        def choose(selector, value):
            """Opens the list with the pointer and picks `value` with the keys."""
            at, to = app.execute("const s = document.querySelector(arguments[0]);"
                                 " return [s.selectedIndex, [...s.options].findIndex(o => o.value === arguments[1])]",
                                 selector, value)
            assert to >= 0, value
            click(selector)
            time.sleep(0.5)
            for _ in range(abs(to - at)):
                xdotool(app_env, "key", "Down" if to > at else "Up")
            xdotool(app_env, "key", "Return")
            app.wait_for("return document.querySelector(arguments[0]).value === arguments[1]", 5, selector, value)

        app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1']\").scrollIntoView({block: 'start'})")
        for _ in range(3):
            click("[data-tool=text]")
            try:
                app.wait_for("return !!document.querySelector('.font-family')", 2)
                break
            except Exception:
                continue
        app.wait_for("return document.querySelector('.font-family').options.length > 0", 5)
        time.sleep(0.3)
        offered = app.execute("return [...document.querySelector('.font-family').options].map(o => o.value)")
        # The faces fonts-liberation installs, the default monospace one included,
        # and nothing fontconfig does not know (a name it knows neither as a family
        # nor as an alias falls to its default face).
        assert {"Liberation Sans", "Liberation Serif", "Liberation Mono"} <= set(offered), offered
        installed = set(subprocess.run(["fc-list", ":", "family"], capture_output=True, text=True)
                        .stdout.replace(",", "\n").split("\n"))
        fallback = fc_family("No Such Family Vellumo")
        for name in offered:
            assert name in installed or fc_family(name) != fallback, name

        # A box, typed in and closed; opened again, its last word selected with the
        # keys, then a font and a size chosen from the toolbar.
        click(".pdf-page-wrapper[data-page='1']", 120, 300)
        app.wait_for("return document.activeElement?.classList.contains('text-annotation-editor')", 5)
        person.type("Hello World")
        click(".pdf-page-wrapper[data-page='1']", 400, 650)
        app.wait_for("return !document.querySelector('.text-annotation-editor')", 5)
        click("[data-tool=select]")
        app.wait_for("return document.querySelector('[data-tool=select]').getAttribute('aria-pressed') === 'true'", 5)
        click(".annotation-layer [data-annotation-id]", 30, None, repeat=2)
        app.wait_for("return document.activeElement?.classList.contains('text-annotation-editor')", 5)
        xdotool(app_env, "key", "End", "shift+ctrl+Left")
        app.wait_for("return document.getSelection().toString() === 'World'", 5)
        choose(".font-family", "Liberation Serif")
        # The selection came back to the editor and still holds the word.
        assert app.execute("return [document.activeElement.classList.contains('text-annotation-editor'),"
                           " document.getSelection().toString()]") == [True, "World"]
        choose(".font-size", "24")
        assert app.execute("return document.getSelection().toString()") == "World"
        click(".pdf-page-wrapper[data-page='1']", 400, 650)
        app.wait_for("return !document.querySelector('.text-annotation-editor')", 5)
        save_with_keys(app, pdf)
    finally:
        app.close()

    # The records, in the Info dictionary's entry of the program's own.
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", str(pdf)],
                                     capture_output=True, text=True, check=True).stdout)["qpdf"][1]
    records = data["obj:" + data["trailer"]["value"]["/Info"]]["value"]["/VellumoAnnotations"]
    stored = json.loads(records.split("Vellumo_Annotations:", 1)[1])
    runs = [(r["text"], r.get("fontFamily"), r.get("fontSize")) for r in stored["1"][0]["richContent"]]
    assert runs == [("Hello ", "Arial", 14), ("World", "Liberation Serif", 24)], runs
    boxes = [a for a in annotations(pdf) if a.get("/Subtype") == "/FreeText"]
    assert len(boxes) == 1
    # The box's own font stays the first run's; the chosen serif face is drawn in
    # its appearance beside it.
    assert "Tf" in boxes[0]["/DA"]
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", str(pdf)],
                                     capture_output=True, text=True, check=True).stdout)["qpdf"][1]
    appearance = data[f"obj:{boxes[0]['/AP']['/N']}"]
    fonts = appearance["stream"]["dict"]["/Resources"]["/Font"]
    base = {data[f"obj:{ref}"]["value"]["/BaseFont"] for ref in fonts.values()}
    assert "/Times-Roman" in base and "/Helvetica" in base, base


SIDEBAR_JS = """
const s = document.querySelector('[data-testid=sidebar]');
const imgs = [...s.querySelectorAll('.page-thumbnail img')].filter(i => {
  const r = i.getBoundingClientRect(), c = s.getBoundingClientRect();
  return r.bottom > c.top && r.top < c.bottom;
});
return {width: s.getBoundingClientRect().width, stored: localStorage.getItem('vellumo-sidebar-width'),
        cell: localStorage.getItem('vellumo-grid-cell-size'),
        thumbs: imgs.map(i => [i.naturalWidth, i.getBoundingClientRect().width])};
"""


def sharp(app, exact=True):
    """The sidebar's state once every thumbnail in view has (at least, or exactly)
    two pixels to each CSS pixel of its width. Entries that shrank keep their
    larger picture; entries that grew get a new one."""
    state = app.execute(SIDEBAR_JS)
    ok = state["thumbs"] and all(n >= 2 * w - 2 and (not exact or n <= 2 * w + 2) for n, w in state["thumbs"])
    return state if ok else None


def test_the_sidebar_grid_at_scale_two_is_sharp_and_its_handle_drags(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "grid.pdf", [(612, 792, f"Page {n}") for n in range(1, 7)])
    env = dict(app_env, GDK_SCALE="2")
    app = start(env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        assert app.execute("return window.devicePixelRatio") == 2
        window = window_of(app, env)
        # Twice the size does not fit the test screen: the window is made to fit it.
        xdotool(env, "windowsize", "--sync", window, "1600", "1000")
        app.wait_for("return window.innerWidth <= 800", 10)
        # The toolbar at scale 2: Split reached with Tab and opened with Enter.
        tab_to(app, env, {"action": "split"})
        xdotool(env, "key", "Return")
        wait_until(lambda: dialog_title(app), 10)
        xdotool(env, "key", "Escape")
        wait_until(lambda: dialog_title(app) is None, 10)

        # The list's thumbnails are sharp; the grid overview from the keyboard.
        listed = wait_until(lambda: sharp(app), 30)
        assert listed["width"] == 200
        tab_to(app, env, {"label": "Switch to grid overview"})
        xdotool(env, "key", "Return")
        app.wait_for("return !!document.querySelector('.page-list.grid-view')", 5)
        # The panel widens to 300 (animated); the smaller cells keep the pictures.
        grid = wait_until(lambda: (s := sharp(app, exact=False)) and s["width"] == 300 and s, 30)

        # The handle dragged 100 CSS pixels (200 device pixels) to the left.
        person = Person(app)
        hx, hy = person.centre(".sidebar-resize-handle", within=(None, 200))
        person.drag((hx, hy), (hx - 100, hy), steps=10)
        try:
            # At least two pixels to each CSS pixel: cells that passed through a
            # larger size on the way keep that sharper picture.
            wider = wait_until(lambda: (s := sharp(app, exact=False)) and s["width"] > 390 and s, 30)
        except TimeoutError:
            raise AssertionError(f"after the drag: {app.execute(SIDEBAR_JS)}") from None
        assert abs(wider["width"] - 400) <= 1 and wider["stored"] == str(round(wider["width"]))

        # The keys: the handle widens by 10 with the Left arrow, the slider grows the cells.
        tab_to(app, env, {"label": "Resize the sidebar (arrow keys)"})
        xdotool(env, "key", "Left")
        app.wait_for("return localStorage.getItem('vellumo-sidebar-width') === arguments[0]", 5,
                     str(round(wider["width"]) + 10))
        tab_to(app, env, {"label": "Thumbnail size"})
        xdotool(env, "key", "Right", "Right")
        app.wait_for("return localStorage.getItem('vellumo-grid-cell-size') === '140'", 5)
        # The largest cells (End): one column as wide as the list, its pictures made
        # again at twice that width.
        before = max(n for n, _ in wait_until(lambda: sharp(app, exact=False), 30)["thumbs"])
        xdotool(env, "key", "End")
        app.wait_for("return localStorage.getItem('vellumo-grid-cell-size') === '300'", 5)
        largest = wait_until(lambda: (s := sharp(app, exact=False)) and max(n for n, _ in s["thumbs"]) > before and s, 30)
        assert all(w > 300 for _, w in largest["thumbs"]), largest
    finally:
        app.close()
