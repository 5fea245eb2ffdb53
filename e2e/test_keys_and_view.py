"""The window's keys as a person expects them, with real keys and presses:
closing the search with Escape gives the keyboard back to the document (the
zoom keys act at once); while a modal dialog is open the window's shortcuts
(Ctrl+Tab, Ctrl+O, the zoom keys) do nothing and the dialog stays; once it
is closed they act again. A freehand drawing, chosen with the pointer at
scale factor 2, goes with Delete and with Edit › Delete, as a rectangle does.
Ctrl+End and Ctrl+Home go to the document's end and start. Ctrl+A selects
the page's text; the Edit Text tool edits the word clicked, once for a
double-click, and nothing for a double-click beside the text. At 288 %
stepping through the search hits brings each word itself into view. The
menu entry reached with F10 and Down, and each control Tab reaches in a
dialog, shows a solid focus ring, in the light and the dark theme. Choosing
a tool moves the page only by the height of its settings row (the page view
starts below it), and the next document opens with the default tool;
ten tabs fit their strip; a zoom step never shows a blank page."""
import subprocess
import time

from conftest import start, wait_for_window, wait_until, xdotool
from person import Person, open_through_prompts, type_path_and_accept, wait_for_picture
from test_main_road import make_pdf

ZOOM = "return document.querySelector('.zoom-input').value"
ACTIVE_TAB = "return document.querySelector('.gtk-tab.active .tab-title').textContent"
FOCUS = ("const a = document.activeElement;"
         "return a === document.body ? 'body' : a.classList.contains('pdf-viewer-container') ? 'document'"
         " : a.classList.contains('search-input') ? 'search' : a.tagName")


def keys(app, *names):
    for k in names:
        xdotool(app.env, "key", "--clearmodifiers", k)
        time.sleep(0.1)


def zoom_changes(app, key):
    before = app.execute(ZOOM)
    keys(app, key)
    wait_until(lambda: app.execute(ZOOM) != before, 5)


def test_escape_in_the_search_and_shortcuts_behind_a_modal(app_env, tmp_path):
    a = make_pdf(tmp_path / "alpha.pdf", [(612, 792, f"Alpha {n}") for n in range(1, 4)])
    b = make_pdf(tmp_path / "beta.pdf", [(612, 792, f"Beta {n}") for n in range(1, 4)])
    app = start(app_env, str(a), str(b))
    try:
        open_through_prompts(app, 2)
        wait_for_picture(app)
        person = Person(app, app_env)
        assert app.execute(ACTIVE_TAB) == "beta.pdf"

        # Ctrl+F, a query, Escape: the document has the keys again.
        keys(app, "ctrl+f")
        wait_until(lambda: app.execute(FOCUS) == "search", 5)
        person.type("beta")
        app.wait_for("return /\\d+\\/\\d+/.test(document.querySelector('.search-group .counter')?.textContent)", 20)
        keys(app, "Escape")
        wait_until(lambda: app.execute(FOCUS) == "document", 5)
        zoom_changes(app, "ctrl+equal")
        zoom_changes(app, "ctrl+0")

        # The search open with its hits, a press on the page's text: the shortcuts act.
        keys(app, "ctrl+f")
        wait_until(lambda: app.execute(FOCUS) == "search", 5)
        person.type("beta")
        app.wait_for("return /\\d+\\/\\d+/.test(document.querySelector('.search-group .counter')?.textContent)", 20)
        person.press(".pdf-page-wrapper.current .text-layer-item")
        zoom_changes(app, "ctrl+plus")
        zoom_changes(app, "ctrl+minus")
        assert app.execute("return document.querySelector('.search-input').value") == "beta"
        keys(app, "ctrl+0")

        # New Blank Document is open: Ctrl+Tab, Ctrl+O and Ctrl+plus do nothing behind it.
        person.menu("file", "newBlank")
        app.wait_for("return !!document.querySelector('[data-testid=new-document-modal]')", 10)
        zoom = app.execute(ZOOM)
        keys(app, "ctrl+Tab", "ctrl+o", "ctrl+equal", "ctrl+Next")
        time.sleep(1.5)
        assert app.execute(ACTIVE_TAB) == "beta.pdf"
        assert app.execute(ZOOM) == zoom
        assert not xdotool(app_env, "search", "--onlyvisible", "--name", "^Open", check=False).strip()
        assert app.execute("return !!document.querySelector('[data-testid=new-document-modal]')")
        keys(app, "Escape")
        app.wait_for("return !document.querySelector('[data-testid=new-document-modal]')", 5)
        zoom_changes(app, "ctrl+equal")
        keys(app, "ctrl+Tab")
        wait_until(lambda: app.execute(ACTIVE_TAB) == "alpha.pdf", 5)

        # Ctrl+End and Ctrl+Home go to the last and the first page.
        wait_for_picture(app)
        keys(app, "ctrl+End")
        wait_until(lambda: app.execute("return window.__vellumo.currentPage()") == 3, 5)
        keys(app, "ctrl+Home")
        wait_until(lambda: app.execute("return window.__vellumo.currentPage()") == 1, 5)
    finally:
        app.close()


def marks(app, kind):
    return app.execute("return document.querySelectorAll(`.annotation-layer .annotation.${arguments[0]}`).length",
                       kind)


def test_delete_and_edit_delete_take_a_selected_freehand_drawing_at_scale_two(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "draw.pdf", [(612, 792, "Drawing")])
    env = dict(app_env, GDK_SCALE="2")
    app = start(env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, env)
        for n, how in enumerate(("Delete", "menu", "rectangle")):
            kind = "rectangle" if how == "rectangle" else "freehand"
            person.choose_tool("toolRectangle" if kind == "rectangle" else "toolFreehand")
            person.drag_page((100, 120 + 40 * n), (300, 120 + 40 * n + (60 if kind == "rectangle" else 0)),
                             steps=10)
            wait_until(lambda: marks(app, kind) == 1, 5)
            person.choose_tool("toolSelect")
            person.press_page(200, 120 + 40 * n)
            app.wait_for("return !!document.querySelector('.annotation-layer .annotation.selected')", 5)
            if how == "menu":
                person.menu("edit", "delete")
            else:
                person.keys("Delete")
            wait_until(lambda: marks(app, kind) == 0, 5)
        # Undone, the drawing is back.
        person.keys("ctrl+z")
        wait_until(lambda: marks(app, "rectangle") == 1, 5)
    finally:
        app.close()


def test_delete_and_edit_delete_take_a_highlight_and_an_underline_one_undo_step_each(app_env, tmp_path):
    pdf = words_pdf(tmp_path / "marks.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll('.text-layer-item').length > 0", 20)
        person = Person(app, app_env)
        # The first line highlighted, the second underlined, across their words.
        for tool, kind, y in (("toolHighlight", "highlight", 84), ("toolUnderline", "underline", 124)):
            person.choose_tool(tool)
            app.wait_for("return !!document.querySelector('.tool-layer')", 5)
            person.drag_page((74, y), (280, y), steps=8)
            wait_until(lambda: marks(app, kind) == 1, 5)
        person.choose_tool("toolSelect")
        for kind, y, how in (("highlight", 84, "Delete"), ("underline", 124, "menu")):
            person.press_page(150, y)
            app.wait_for(f"return !!document.querySelector('.annotation-layer .annotation.{kind}.selected')", 5)
            if how == "menu":
                person.menu("edit", "delete")
            else:
                person.keys("Delete")
            wait_until(lambda: marks(app, kind) == 0, 5)
        # Each deletion is one undo step.
        person.keys("ctrl+z")
        wait_until(lambda: marks(app, "underline") == 1, 5)
        assert marks(app, "highlight") == 0
        person.keys("ctrl+z")
        wait_until(lambda: marks(app, "highlight") == 1, 5)
        # Backspace takes a selected mark as Delete does.
        person.press_page(150, 84)
        app.wait_for("return !!document.querySelector('.annotation-layer .annotation.highlight.selected')", 5)
        person.keys("BackSpace")
        wait_until(lambda: marks(app, "highlight") == 0, 5)
    finally:
        app.close()


def words_pdf(path):
    """One letter page of two lines of words, by Ghostscript."""
    ps = path.with_suffix(".ps")
    ps.write_text("<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 24 scalefont setfont "
                  "72 700 moveto (Gentle words stay here) show 72 660 moveto (Second line of words) show showpage")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


ANNOTS = "return window.__vellumo.annotations().map(a => [a.type, a.content ?? ''])"


def test_the_edit_text_tool_takes_words_and_ctrl_a_takes_the_page_text(app_env, tmp_path):
    pdf = words_pdf(tmp_path / "words.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll('.text-layer-item').length > 0", 20)
        person = Person(app, app_env)
        # Ctrl+A selects the page's text, not the window's (the tab's name, the menus).
        person.press_page(400, 500)
        person.keys("ctrl+a")
        chosen = app.wait_for("return String(document.getSelection()) || null", 5)
        assert "Gentle words" in chosen and "Second line" in chosen and "words.pdf" not in chosen, chosen

        def edit_text():
            person.press("[data-tool=edit-text]")
            app.wait_for("return window.__vellumo.currentTool() === 'edit-text'", 5)

        # A double-click in the margin, far from the text, adds nothing.
        edit_text()
        person.press_page(300, 300, repeat=2)
        time.sleep(1)
        assert app.execute(ANNOTS) == []
        # A click on a word edits that word.
        person.press_page(100, 85)
        wait_until(lambda: app.execute(ANNOTS) == [["rectangle", ""], ["text", "Gentle"]], 5)
        # A double-click on a word edits it once.
        edit_text()
        person.press_page(120, 125, repeat=2)
        time.sleep(1)
        assert app.execute(ANNOTS)[2:] == [["rectangle", ""], ["text", "Second"]], app.execute(ANNOTS)
    finally:
        app.close()


HIT_IN_VIEW = """
const h = document.querySelector('.search-highlight.current');
const c = document.querySelector('.pdf-viewer-container');
if (!h || !c) return null;
const r = h.getBoundingClientRect(), v = c.getBoundingClientRect();
return {page: h.closest('.pdf-page-wrapper').dataset.page,
        inside: r.left >= v.left && r.right <= v.right && r.top >= v.top && r.bottom <= v.bottom};
"""


def test_stepping_through_hits_at_288_percent_shows_each_word(app_env, tmp_path):
    ps = tmp_path / "needles.ps"
    ps.write_text("/Helvetica findfont 14 scalefont setfont "
                  "480 60 moveto (needle) show showpage "
                  "60 720 moveto (needle) show 470 400 moveto (needle) show showpage "
                  "300 100 moveto (needle) show showpage")
    pdf = tmp_path / "needles.pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sPAPERSIZE=letter",
                    f"-sOutputFile={pdf}", str(ps)], check=True)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        person.fill(".zoom-input", "288")
        keys(app, "Return")
        app.wait_for("return document.querySelector('.zoom-input').value.startsWith('288')", 5)
        person.press(".search-input")
        person.type("needle")
        counter = "return document.querySelector('.search-group .counter').textContent.trim()"
        app.wait_for(counter + " === '1/4'", 20)
        for n, page in enumerate(["1", "2", "2", "3", "1"], start=1):
            if n > 1:
                keys(app, "Return")
            want = f"{(n - 1) % 4 + 1}/4"
            app.wait_for(counter + " === arguments[0]", 5, want)
            wait_until(lambda: (s := app.execute(HIT_IN_VIEW)) and s["page"] == page and s["inside"], 5)
    finally:
        app.close()


RING = """const a = document.activeElement, s = getComputedStyle(a);
const panel = getComputedStyle(a.closest('[role=dialog], [role=menu], [role=menubar]') || document.body);
return {what: a.dataset.item || a.className || a.tagName, style: s.outlineStyle, width: parseFloat(s.outlineWidth),
        colour: s.outlineColor, panel: panel.backgroundColor};"""


def ring_shown(app):
    r = app.execute(RING)
    assert r["style"] == "solid" and r["width"] >= 2 and r["colour"] != r["panel"], r


def test_the_focused_menu_entry_and_dialog_control_are_marked_in_both_themes(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "a.pdf", [(612, 792, "A")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        for theme in ("light", "dark"):
            # The theme as the system would set it.
            app.execute("document.documentElement.dataset.theme = arguments[0]", theme)
            keys(app, "F10", "Down")
            app.wait_for("return document.activeElement.dataset.item === 'newFromImages'", 5)
            ring_shown(app)
            keys(app, "Escape")
            person.menu("file", "newBlank")
            app.wait_for("return !!document.querySelector('[data-testid=new-document-modal]')", 10)
            time.sleep(0.5)
            for _ in range(5):
                keys(app, "Tab")
                time.sleep(0.2)
                ring_shown(app)
            keys(app, "Escape")
            app.wait_for("return !document.querySelector('[data-testid=new-document-modal]')", 5)
    finally:
        app.close()


PAGE_TOP = "return document.querySelector(\".pdf-page-wrapper[data-page='1']\").getBoundingClientRect().top"


SETTINGS_HEIGHT = "return document.querySelector('[data-testid=tool-settings]')?.getBoundingClientRect().height ?? 0"


def test_a_tool_moves_the_page_by_its_settings_only_and_the_next_document_opens_with_the_default_tool(
        app_env, tmp_path):
    a = make_pdf(tmp_path / "first.pdf", [(612, 792, "First")])
    b = make_pdf(tmp_path / "second.pdf", [(612, 792, "Second")])
    app = start(app_env, str(a))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        top = app.execute(PAGE_TOP)
        for tool in ("rectangle", "redact"):
            person.press(f"[data-tool={tool}]")
            app.wait_for("return window.__vellumo.currentTool() === arguments[0]", 5, tool)
            time.sleep(0.5)
            # A tool with settings shows them in a row of their own, which the
            # page view starts below; one without leaves the page where it was.
            row = app.execute(SETTINGS_HEIGHT)
            assert (row > 0) == (tool == "rectangle"), tool
            assert app.execute(PAGE_TOP) == top + row, tool
        keys(app, "ctrl+o")
        type_path_and_accept(app_env, wait_for_window(app_env, "Open", 30), b)
        open_through_prompts(app, 2)
        wait_until(lambda: app.execute(ACTIVE_TAB) == "second.pdf", 10)
        assert app.execute("return window.__vellumo.currentTool()") == "select"
    finally:
        app.close()


ACTIVE_INDEX = "return [...document.querySelectorAll('.gtk-tab')].findIndex(t => t.classList.contains('active'))"


def test_ten_tabs_fit_the_strip_and_the_last_is_pressed(app_env, tmp_path):
    files = [make_pdf(tmp_path / f"quarterly report part {n}.pdf", [(612, 792, f"Part {n}")]) for n in range(1, 11)]
    app = start(app_env, *map(str, files))
    try:
        open_through_prompts(app, 10, timeout=90)
        wait_for_picture(app)
        person = Person(app, app_env)
        keys(app, "ctrl+Next")
        wait_until(lambda: app.execute(ACTIVE_INDEX) == 0, 10)
        strip = app.execute("const s = document.querySelector('[data-testid=tab-bar]');"
                            "const last = [...s.querySelectorAll('.gtk-tab')].at(-1).getBoundingClientRect();"
                            "return [s.scrollWidth, s.clientWidth, last.right, s.getBoundingClientRect().right]")
        assert strip[0] <= strip[1] and strip[2] <= strip[3], strip
        person.press(".gtk-tab", index=9)
        wait_until(lambda: app.execute(ACTIVE_INDEX) == 9, 10)
    finally:
        app.close()


WATCH_BLANK = """
window.__blank = 0; window.__frames = 0;
const tick = () => {
  const w = document.querySelector(".pdf-page-wrapper[data-page='1']");
  const c = w && w.querySelector('canvas.pdf-page-canvas');
  if (!c || c.width === 0 || w.querySelector('.pdf-page-placeholder') || document.querySelector('.loading-spinner'))
    window.__blank++;
  if (++window.__frames < 150) requestAnimationFrame(tick);
};
requestAnimationFrame(tick);
"""


def test_zooming_keeps_the_old_picture_until_the_new_one_is_drawn(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "zoom.pdf", [(612, 792, f"Zoom {n}") for n in range(1, 4)])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        Person(app, app_env)
        for key in ("ctrl+equal", "ctrl+minus", "ctrl+1"):
            before = app.execute(ZOOM)
            app.execute(WATCH_BLANK)
            keys(app, key)
            wait_until(lambda: app.execute(ZOOM) != before, 5)
            wait_until(lambda: app.execute("return window.__frames >= 150"), 20)
            assert app.execute("return window.__blank") == 0, key
            wait_for_picture(app)
    finally:
        app.close()


PAINTED = """
const w = document.querySelector('.pdf-page-wrapper.current');
const c = w && w.querySelector('canvas.pdf-page-canvas');
return !!c && c.width > 0 && !w.querySelector('.pdf-page-placeholder') && !document.querySelector('.loading-spinner');
"""


SHOWN = """
const w = document.querySelector('.pdf-page-wrapper.current');
const c = w && w.querySelector('canvas.pdf-page-canvas');
return {page: w && w.dataset.page, canvas: c ? [c.width, c.height] : null,
        placeholder: !!(w && w.querySelector('.pdf-page-placeholder')), spinner: !!document.querySelector('.loading-spinner')};
"""


def test_two_quick_ctrl_wheel_notches_leave_no_page_blank(app_env, tmp_path):
    # Pages slow to draw (4,000 strokes each), so a notch comes while the last is drawn.
    ps = tmp_path / "book.ps"
    ps.write_text("<< /PageSize [432 648] >> setpagedevice 1 1 60 { /p exch def 0.2 setlinewidth "
                  "1 1 4000 { /i exch def i 37 mul 432 mod i 53 mul 648 mod moveto "
                  "i 71 mul 432 mod i 29 mul 648 mod lineto stroke } for "
                  "/Helvetica findfont 30 scalefont setfont 72 300 moveto (Page ) show p 3 string cvs show "
                  "showpage } for")
    pdf = tmp_path / "book.pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", f"-sOutputFile={pdf}",
                    str(ps)], check=True)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        person.fill(".page-input", "30")
        keys(app, "Return")
        app.wait_for("return document.querySelector('.pdf-page-wrapper.current')?.dataset.page === '30'", 10)
        for n, button in enumerate(("4", "4", "5", "5", "4", "5")):
            app.wait_for(PAINTED, 30)
            person.move(*person.centre(".pdf-page-wrapper.current"))
            zoom = app.execute(ZOOM)
            # Two notches within 100 ms, Ctrl held.
            xdotool(app_env, "keydown", "ctrl")
            xdotool(app_env, "click", button)
            xdotool(app_env, "click", button)
            xdotool(app_env, "keyup", "ctrl")
            wait_until(lambda: app.execute(ZOOM) != zoom, 5)
            try:
                app.wait_for(PAINTED, 2)
            except TimeoutError:
                raise AssertionError(f"notches {n}: the page was left blank at {app.execute(ZOOM)}: "
                                     f"{app.execute(SHOWN)}") from None
    finally:
        app.close()
