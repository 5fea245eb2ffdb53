"""The window from the keyboard alone, on a 1400×900 screen: the menu bar
opened with F10 and Alt and a letter, walked with the arrows, closed with
Escape (the focus back where it was); the tabs switched with Ctrl+Tab,
Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp and with the arrows on the tab list;
Save with Password chosen from the menu, the passwords typed and Enter in the
Confirm field saving (the file read back with qpdf). At scale factor 2 on the
same screen the first window fits the screen, and the File menu's last entry
can still be reached and chosen. Fit Width, chosen with the pointer and the
keys, at scale 1 and 2 with classic scroll bars, on a book whose pages differ
by a few points in width, leaves no horizontal scroll bar, with the sidebar
closed and open, on another page and in a smaller window. With Fit Width on
a long document of pages of five sizes, a page typed in the page box is
reached at its top even as the fit changes the zoom on the way. In German,
no label is cut or runs out of the window in the tools' rows, the sidebar's
tabs, or the main dialogs and their sections and tabs."""
import re
import subprocess
import time

import pytest

from conftest import _served, start, wait_for_window, wait_until, xdotool
from person import Person, open_through_prompts, type_path_and_accept, wait_for_picture, window_of
from test_main_road import make_pdf
from xvfb import start_xvfb

SCREEN = (1400, 900)


@pytest.fixture(scope="module")
def display():
    """This file's own X server, the size of a small laptop's screen."""
    yield from _served(*start_xvfb(f"{SCREEN[0]}x{SCREEN[1]}"))


FOCUS_JS = """
const a = document.activeElement;
return {item: a?.dataset?.item ?? null, menu: a?.dataset?.menu ?? null, testid: a?.dataset?.testid ?? null,
        role: a?.getAttribute('role') ?? null, text: a?.textContent?.trim() ?? '',
        open: document.querySelector('[data-menu][aria-expanded=true]')?.dataset.menu ?? null};
"""


def focus(app):
    return app.execute(FOCUS_JS)


def keys(app, *names):
    for k in names:
        xdotool(app.env, "key", "--clearmodifiers", k)
        time.sleep(0.08)


def until_focus(app, **want):
    return wait_until(lambda: (f := focus(app)) and all(f[k] == v for k, v in want.items()) and f, 5)


def down_to(app, item, limit=40):
    """Presses Down inside the open menu until the entry `item` has the focus."""
    for _ in range(limit):
        if focus(app)["item"] == item:
            return
        keys(app, "Down")
    raise AssertionError(f"Down never reached {item}: {focus(app)}")


def active_tab(app):
    return app.execute("return document.querySelector('.gtk-tab.active .tab-title').textContent")


def test_menus_tabs_and_the_password_dialog_from_the_keyboard(app_env, tmp_path):
    a = make_pdf(tmp_path / "alpha.pdf", [(612, 792, "Alpha")])
    b = make_pdf(tmp_path / "beta.pdf", [(612, 792, "Beta")])
    c = make_pdf(tmp_path / "gamma.pdf", [(612, 792, "Gamma")])
    app = start(app_env, str(a), str(b), str(c))
    try:
        open_through_prompts(app, 3)
        wait_for_picture(app)
        window_of(app)
        # A toolbar button has the focus: the menus give it back.
        for _ in range(60):
            keys(app, "Tab")
            if app.execute("return !!document.activeElement.closest('[data-testid=toolbar]')"):
                break
        app.execute("window.__before = document.activeElement")

        keys(app, "F10")
        until_focus(app, open="file", item="newBlank", role="menuitem")
        keys(app, "Down")
        until_focus(app, item="newFromImages")
        keys(app, "Up", "Up")
        until_focus(app, item="quit")
        keys(app, "Right")
        until_focus(app, open="edit", item="undo")
        keys(app, "Left", "Left")
        until_focus(app, open="help", item="diagnosticLog")
        keys(app, "Escape")
        until_focus(app, open=None)
        assert app.execute("return document.activeElement === window.__before")

        # Help → Documentation with no browser to start: a box gives the address.
        keys(app, "alt+h")
        until_focus(app, open="help")
        down_to(app, "documentation")
        keys(app, "Return")
        box = wait_for_window(app_env, "Documentation", 20)
        xdotool(app_env, "windowfocus", "--sync", box)
        keys(app, "Tab", "ctrl+c")
        keys(app, "Escape")
        wait_until(lambda: not xdotool(app_env, "search", "--onlyvisible", "--name", "^Documentation$", check=False), 10)
        copied = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=app_env, capture_output=True,
                                text=True, timeout=10).stdout
        assert "https://" in copied, copied
        window_of(app)

        # Alt and the View menu's letter; the tab entries show their keys.
        keys(app, "alt+v")
        until_focus(app, open="view", item="zoomIn")
        shortcut = app.execute("return [...document.querySelectorAll('[data-item=nextTab],[data-item=previousTab]')]"
                               ".map(e => [e.getAttribute('aria-disabled'), e.querySelector('.menu-shortcut').textContent])")
        assert shortcut == [["false", "Ctrl+Tab"], ["false", "Ctrl+Shift+Tab"]]
        # Disabled entries are visited and say why: Paste with an empty clipboard.
        keys(app, "alt+e")
        until_focus(app, open="edit")
        down_to(app, "cut")
        assert app.execute("return document.activeElement.getAttribute('aria-disabled')") == "true"
        keys(app, "Return")
        time.sleep(0.3)
        assert focus(app)["open"] == "edit"
        keys(app, "Escape")
        until_focus(app, open=None)

        # The tabs: the command line's last file is in front.
        assert active_tab(app) == "gamma.pdf"
        for key, shown in (("ctrl+Tab", "alpha.pdf"), ("ctrl+Tab", "beta.pdf"), ("ctrl+shift+Tab", "alpha.pdf"),
                           ("ctrl+Next", "beta.pdf"), ("ctrl+Prior", "alpha.pdf"), ("ctrl+Prior", "gamma.pdf")):
            keys(app, key)
            wait_until(lambda: active_tab(app) == shown, 5)
        # The tab list takes the focus at its active tab; the arrows move along it.
        for _ in range(60):
            keys(app, "Tab")
            if app.execute("return document.activeElement.classList.contains('gtk-tab')"):
                break
        assert focus(app)["text"].startswith("gamma.pdf")
        keys(app, "Left")
        wait_until(lambda: active_tab(app) == "beta.pdf" and focus(app)["text"].startswith("beta.pdf"), 5)
        keys(app, "Home")
        wait_until(lambda: active_tab(app) == "alpha.pdf", 5)

        # The toolbar's buttons keep one row at 1400 px, and a tool with
        # settings chosen from the Tools menu moves none of them.
        buttons = "return [...document.querySelectorAll('[data-testid=toolbar] button')]" \
                  ".filter(b => !b.closest('[data-testid=tool-settings]')).map(b => {" \
                  " const r = b.getBoundingClientRect(); return [Math.round(r.left), Math.round(r.top)]; })"
        before = app.execute(buttons)
        assert len({top for _, top in before}) == 1, sorted({top for _, top in before})
        keys(app, "alt+t")
        until_focus(app, open="tools")
        down_to(app, "toolRectangle")
        keys(app, "Return")
        app.wait_for("return !!document.querySelector('[data-testid=tool-settings]')", 5)
        assert app.execute(buttons) == before
        keys(app, "alt+t")
        until_focus(app, open="tools", item="toolSelect")
        keys(app, "Return")
        app.wait_for("return !document.querySelector('[data-testid=tool-settings]')", 5)

        # A dialog keeps its top edge when a hint grows it.
        person = Person(app)
        person.press("[data-action=split]")
        app.wait_for("return !!document.querySelector('[data-testid=split-to]')", 10)
        dialog_top = "return document.querySelector('[role=dialog]').getBoundingClientRect().top"
        opened_at = app.execute(dialog_top)
        person.fill("[data-testid=split-to]", "9")
        app.wait_for("return !!document.querySelector('[data-testid=split-problem]')", 5)
        assert app.execute(dialog_top) == opened_at
        keys(app, "Escape")
        app.wait_for("return !document.querySelector('[role=dialog]')", 5)

        # Save with Password from the menu; Enter in Confirm saves.
        keys(app, "alt+f")
        until_focus(app, open="file")
        down_to(app, "saveWithPassword")
        keys(app, "Return")
        app.wait_for("return document.activeElement?.dataset.testid === 'encrypt-password'", 10)
        xdotool(app.env, "type", "--delay", "20", "open sesame")
        keys(app, "Tab", "Tab")
        until_focus(app, testid="encrypt-confirm")
        xdotool(app.env, "type", "--delay", "20", "open sesame")
        keys(app, "Return")
        target = tmp_path / "locked.pdf"
        type_path_and_accept(app_env, wait_for_window(app_env, "Save", 30), target, select_name=True)
        wait_until(lambda: target.exists() and target.stat().st_size > 0, 30)
        time.sleep(0.5)
        shown = subprocess.run(["qpdf", "--show-encryption", "--password=open sesame", str(target)],
                               capture_output=True, text=True).stdout
        assert re.search(r"R = 6", shown), shown
        refused = subprocess.run(["qpdf", "--check", "--password=wrong", str(target)], capture_output=True, text=True)
        assert refused.returncode != 0
    finally:
        app.close()


def window_size(env, window):
    found = re.search(r"Geometry: (\d+)x(\d+)", xdotool(env, "getwindowgeometry", window))
    return int(found.group(1)), int(found.group(2))


PLACE_JS = """
const w = document.querySelector(`.pdf-page-wrapper[data-page='${arguments[0]}']`);
let s = w.parentElement;
while (s && s.scrollHeight <= s.clientHeight) s = s.parentElement;
const r = w.getBoundingClientRect(), c = s.getBoundingClientRect();
return {box: document.querySelector('.page-input').value, top: r.top - c.top, bottom: r.bottom - c.top,
        height: c.height};
"""


def place(app, page):
    return app.execute(PLACE_JS, page)


def test_at_scale_two_the_window_fits_the_screen_and_quit_is_in_reach(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "fit.pdf", [(612, 792, f"Page {n}") for n in range(1, 7)])
    env = dict(app_env, GDK_SCALE="2")
    app = start(env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        assert app.execute("return window.devicePixelRatio") == 2
        window = window_of(app, env)
        width, height = window_size(env, window)
        assert width <= SCREEN[0] and height <= SCREEN[1], (width, height)
        assert app.execute("return [window.innerWidth, window.innerHeight]") == [SCREEN[0] // 2, SCREEN[1] // 2]
        # The File menu is longer than the window: its last entry scrolls into view.
        keys(app, "F10")
        until_focus(app, open="file")
        keys(app, "Up")
        until_focus(app, item="quit")
        bottom = app.execute("return document.activeElement.getBoundingClientRect().bottom")
        assert bottom <= SCREEN[1] // 2, bottom
        keys(app, "Escape")
        until_focus(app, open=None)

        # On page 4, the zoom keys keep page 4 in view and in the page box.
        person = Person(app, env)
        person.fill(".page-input", "4")
        keys(app, "Return")
        wait_until(lambda: place(app, 4)["box"] == "4" and abs(place(app, 4)["top"]) < 40, 10)
        for key in ("ctrl+0", "ctrl+equal", "ctrl+equal", "ctrl+1", "ctrl+minus", "ctrl+0"):
            keys(app, key)
            time.sleep(1.2)
            at = place(app, 4)
            assert at["box"] == "4", (key, at)
            # The page's top is at the top of the view (a whole page shown with Fit Page).
            assert -at["height"] < at["top"] <= 40 and at["bottom"] > at["height"] / 2, (key, at)
        at = place(app, 4)
        assert at["bottom"] <= at["height"] + 2, at

        # A thumbnail's context menu, opened at the window's right edge, stays inside it.
        x, y = person.centre(".page-thumbnail", index=0)
        person.press_at(x, y, button=3)
        menu = app.wait_for("const m = document.querySelector('.context-menu'); if (!m) return null;"
                            " const r = m.getBoundingClientRect();"
                            " return [r.left, r.right, r.bottom, innerWidth, innerHeight]", 5)
        assert menu[0] >= 0 and menu[1] <= menu[3] and menu[2] <= menu[4], menu
        keys(app, "Escape")
    finally:
        app.close()


def edge_text_pdf(path):
    """One letter page whose heading runs along its top edge and whose footer
    sits on its bottom edge, far outside a 5 % inset, by Ghostscript."""
    ps = path.with_suffix(".ps")
    ps.write_text("<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 20 scalefont setfont "
                  "10 774 moveto (Heading along the top edge of the page) show "
                  "200 400 moveto (Body) show "
                  "400 6 moveto (Footer) show showpage")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def word_boxes(pdf):
    """Each word's box in PDF units with the origin at the bottom left (pdftotext -bbox)."""
    html = subprocess.run(["pdftotext", "-bbox", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    return [(float(a), 792 - float(d), float(c), 792 - float(b), w) for a, b, c, d, w in re.findall(
        r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', html)]


def test_at_1400_the_sidebar_grid_the_dialogs_and_the_proposed_crop_fit(app_env, tmp_path):
    pdf = edge_text_pdf(tmp_path / "edges.pdf")
    two = make_pdf(tmp_path / "pages.pdf", [(612, 792, f"Page {n}") for n in range(1, 9)])
    app = start(app_env, str(two), str(pdf))
    try:
        open_through_prompts(app, 2)
        wait_for_picture(app)
        person = Person(app)
        keys(app, "ctrl+Prior")
        wait_until(lambda: active_tab(app) == "pages.pdf", 5)

        # The grid overview shows no horizontal scroll bar, and a thumbnail's
        # context menu opened at the grid's right-hand column stays inside the window.
        person.press(".view-switch")
        app.wait_for("return !!document.querySelector('.page-list.grid-view')", 5)
        time.sleep(1)
        content = app.execute("const c = document.querySelector('.page-sidebar-content');"
                              "return [c.scrollWidth, c.clientWidth, c.offsetHeight - c.clientHeight]")
        assert content[0] <= content[1], content
        rights = app.execute("return [...document.querySelectorAll('.page-thumbnail')]"
                             ".map(t => t.getBoundingClientRect().right)")
        x, y = person.centre(".page-thumbnail", index=rights.index(max(rights)))
        person.press_at(x, y, button=3)
        menu = app.wait_for("const m = document.querySelector('.context-menu'); if (!m) return null;"
                            " const r = m.getBoundingClientRect();"
                            " return [r.left, r.right, r.bottom, innerWidth, innerHeight]", 5)
        assert menu[0] >= 0 and menu[1] <= menu[3] and menu[2] <= menu[4], menu
        keys(app, "Escape")
        app.wait_for("return !document.querySelector('.context-menu')", 5)

        # The PDF/A dialog is about as wide as the password dialog.
        widths = {}
        for item, ready in (("exportPdfa", "[data-testid=pdfa-export]"),
                            ("saveWithPassword", "[data-testid=encrypt-password]")):
            person.menu("file", item)
            app.wait_for(f"return !!document.querySelector('{ready}')", 30)
            time.sleep(0.5)
            widths[item] = app.execute("return document.querySelector('[role=dialog]').getBoundingClientRect().width")
            keys(app, "Escape")
            app.wait_for("return !document.querySelector('[role=dialog]')", 10)
        assert widths["exportPdfa"] <= 1.25 * widths["saveWithPassword"], widths

        # The proposed crop box of a page with text on its edges cuts none of it.
        keys(app, "ctrl+Next")
        wait_until(lambda: active_tab(app) == "edges.pdf", 5)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\").length > 0", 20)
        person.choose_tool("cropPages")
        app.wait_for("return !!document.querySelector('.crop-overlay .crop-rect')", 5)
        time.sleep(0.5)
        person.press("[data-action=crop-page]")
        app.wait_for("return !document.querySelector('.crop-overlay')", 5)
        keys(app, "ctrl+s")
        app.wait_for("return !document.querySelector('[data-testid=modified-dot]')", 20)
    finally:
        app.close()
    info = subprocess.run(["pdfinfo", "-box", str(pdf)], capture_output=True, text=True, check=True).stdout
    x0, y0, x1, y1 = [float(v) for v in re.search(r"CropBox:\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)", info).groups()]
    assert (x0, y0, x1, y1) != (0, 0, 612, 792)
    words = word_boxes(pdf)
    assert {w for *_, w in words} >= {"Heading", "Body", "Footer"}
    for left, bottom, right, top, word in words:
        assert x0 <= left and right <= x1 and y0 <= bottom and top <= y1, (word, (x0, y0, x1, y1))


FIT_JS = """
const c = document.querySelector('.pdf-viewer-container');
const widths = [...c.querySelectorAll('.pdf-page-wrapper')].map(e => e.getBoundingClientRect().width);
return {scroll: c.scrollWidth, client: c.clientWidth, widest: Math.max(...widths)};
"""


def fitted(app):
    """The page list once Fit Width has settled: no horizontal overflow, and the
    widest page as wide as the view less its 20 px margins and the fit's slack."""
    def settled():
        f = app.execute(FIT_JS)
        return f if f["scroll"] <= f["client"] and f["client"] - 52 <= f["widest"] <= f["client"] - 40 else None
    try:
        return wait_until(settled, 8)
    except Exception:
        raise AssertionError(f"Fit Width left {app.execute(FIT_JS)}") from None


@pytest.mark.parametrize("scale", ["1", "2"])
def test_fit_width_leaves_no_horizontal_scroll_bar(app_env, tmp_path, scale):
    # A scanned book's pages differ by a few points in width.
    pdf = make_pdf(tmp_path / "book.pdf", [(600 + (n * 7) % 20, 792, f"Page {n}") for n in range(1, 31)])
    env = dict(app_env, GDK_SCALE=scale, GTK_OVERLAY_SCROLLING="0")
    app = start(env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, env)
        person.press("button[aria-label='Fit width (Ctrl+2)']")
        wait_until(lambda: app.execute("return document.querySelector('.zoom-input').value") != "100%", 5)
        fitted(app)
        # The sidebar closed and opened again.
        for _ in range(2):
            before = app.execute(FIT_JS)["client"]
            keys(app, "F9")
            wait_until(lambda: app.execute(FIT_JS)["client"] != before, 5)
            fitted(app)
        # Another page, the keys, a smaller window.
        person.fill(".page-input", "17")
        keys(app, "Return")
        app.wait_for("return document.querySelector('.pdf-page-wrapper.current')?.dataset.page === '17'", 10)
        fitted(app)
        # The keys reach the document once a press on the page has given it the focus.
        person.press(".pdf-page-wrapper.current")
        keys(app, "ctrl+1")
        wait_until(lambda: app.execute("return document.querySelector('.zoom-input').value") == "100%", 5)
        keys(app, "ctrl+2")
        fitted(app)
        window = window_of(app, env)
        before = app.execute(FIT_JS)["client"]
        xdotool(env, "windowsize", window, "1000", "700")
        wait_until(lambda: app.execute(FIT_JS)["client"] != before, 5)
        fitted(app)
    finally:
        app.close()


PAGE_TOP = """
const c = document.querySelector('.pdf-viewer-container');
const w = document.querySelector(`.pdf-page-wrapper[data-page='${arguments[0]}']`);
return {box: document.querySelector('.page-input').value, zoom: document.querySelector('.zoom-input').value,
        top: w ? w.getBoundingClientRect().top - c.getBoundingClientRect().top : null};
"""


def test_the_page_box_lands_on_the_page_typed_when_the_fit_changes_the_zoom(app_env, tmp_path):
    # A landscape page 1, then pages of five sizes; 200, 350 and 120 are portrait letter pages.
    sizes = [(612, 792), (842, 595), (420, 595), (612, 1008), (595, 842)]
    pdf = make_pdf(tmp_path / "long.pdf", [(*sizes[(n * n) % 5], f"Page {n}") for n in range(1, 401)])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        person.press(".pdf-page-wrapper[data-page='1']")
        keys(app, "ctrl+2")
        wait_until(lambda: app.execute(PAGE_TOP, 1)["zoom"] != "100%", 5)
        # Each page typed is fitted on the way there (page 1's zoom is not page
        # 200's): the view ends at its top, and the box keeps its number.
        for target in (200, 1, 350, 120):
            person.fill(".page-input", str(target))
            keys(app, "Return")
            time.sleep(1.5)
            try:
                wait_until(lambda: (at := app.execute(PAGE_TOP, target))["box"] == str(target)
                           and abs(at["top"]) < 2, 5)
            except TimeoutError:
                raise AssertionError(f"page {target}: {app.execute(PAGE_TOP, target)}") from None
    finally:
        app.close()


CUT_LABELS_JS = """
const root = document.querySelector(arguments[0]);
if (!root) return null;
const cut = [];
const measure = document.createElement('canvas').getContext('2d');
const ownText = (e) => [...e.childNodes].filter(n => n.nodeType === 3).map(n => n.textContent).join('').trim();
for (const e of root.querySelectorAll('*')) {
  const r = e.getBoundingClientRect(), s = getComputedStyle(e);
  // Not shown, or kept for screen readers only.
  if (r.width <= 1 || r.height <= 1 || s.visibility === 'hidden') continue;
  if (e.tagName === 'SELECT') {
    const text = e.selectedOptions[0]?.textContent.trim() ?? '';
    measure.font = `${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
    const room = e.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight) - 16;
    if (measure.measureText(text).width > room + 1) cut.push(['choice', text]);
    continue;
  }
  const text = ownText(e);
  if (!text) continue;
  if (s.overflowX !== 'visible' && e.scrollWidth > e.clientWidth + 1) { cut.push(['cut', text]); continue; }
  if (r.right > innerWidth + 1) { cut.push(['past the window', text]); continue; }
  for (let a = e.parentElement; a && a !== document.body; a = a.parentElement) {
    if (getComputedStyle(a).overflowX === 'visible') continue;
    const ar = a.getBoundingClientRect();
    if (r.right > ar.right + 1 || r.left < ar.left - 1) cut.push(['clipped', text]);
    break;
  }
}
return cut;
"""

GERMAN_DIALOGS = [("file", "newBlank"), ("file", "saveWithPassword"), ("file", "compressPdf"), ("file", "export"),
                  ("file", "exportPdfa"), ("file", "editMetadata"), ("edit", "preferences"),
                  ("search", "findReplace"), ("tools", "ocr"), ("tools", "headerFooter"),
                  ("tools", "batesNumbering"), ("tools", "findAndRedact"), ("tools", "digitalSignature"),
                  ("tools", "manageSignatures"), ("help", "reportBug")]


def test_in_german_no_label_is_cut_in_the_tool_rows_the_sidebar_and_the_dialogs(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "brief.pdf", [(612, 792, f"Seite {n}") for n in range(1, 4)])
    env = dict(app_env, LANG="de_DE.UTF-8")
    app = start(env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, env)
        assert app.execute("return document.querySelector('.zoom-input').title").startswith("Geben Sie")
        cut = {"window": app.execute(CUT_LABELS_JS, "#root")}
        for tool in ("text", "rectangle", "freehand", "highlight", "edit-object", "stamp", "redact", "form-text"):
            person.press(f"[data-tool={tool}]")
            app.wait_for("return window.__vellumo.currentTool() === arguments[0]", 5, tool)
            time.sleep(0.5)
            cut[tool] = app.execute(CUT_LABELS_JS, "#root")
        person.press("[data-tool=select]")
        for menu, item in GERMAN_DIALOGS:
            person.menu(menu, item)
            app.wait_for("return !!document.querySelector('[role=dialog]')", 10)
            time.sleep(0.8)
            cut[item] = app.execute(CUT_LABELS_JS, "[role=dialog]")
            # Every section and tab of the dialog.
            for choice in ("[role=dialog] [data-section]", "[role=dialog] [role=tab]"):
                for i in range(app.execute("return document.querySelectorAll(arguments[0]).length", choice)):
                    person.press(choice, index=i)
                    time.sleep(0.4)
                    cut[f"{item} {choice} {i}"] = app.execute(CUT_LABELS_JS, "[role=dialog]")
            keys(app, "Escape")
            app.wait_for("return !document.querySelector('[role=dialog]')", 5)
    finally:
        app.close()
    assert {where: labels for where, labels in cut.items() if labels} == {}


LEFT_JS = """
const c = document.querySelector('.pdf-viewer-container').getBoundingClientRect();
const p = document.querySelector('.pdf-page-wrapper.current').getBoundingClientRect();
return {page: p.left - c.left, right: c.right - p.right, scrollLeft: document.querySelector('.pdf-viewer-container').scrollLeft};
"""


@pytest.mark.parametrize("before", ["as opened", "zoomed in and scrolled right"])
def test_fit_width_keeps_the_pages_left_edge_in_view(app_env, tmp_path, before):
    # A book of letter pages with a fold-out twice as wide among them.
    pages = [(612, 792, f"Page {n}") for n in range(1, 9)]
    pages[5] = (1224, 792, "Fold-out")
    pdf = make_pdf(tmp_path / "book.pdf", pages)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        person.press(".pdf-page-wrapper.current")
        if before != "as opened":
            zoom = app.execute("return document.querySelector('.zoom-input').value")
            keys(app, "ctrl+plus", "ctrl+plus", "ctrl+plus")
            wait_until(lambda: app.execute("return document.querySelector('.zoom-input').value") != zoom, 5)
            # Scrolled to the right, as a person reading the zoomed page's right column does.
            for _ in range(8):
                xdotool(app_env, "click", "7")
            wait_until(lambda: app.execute(LEFT_JS)["scrollLeft"] > 0, 5)
        keys(app, "ctrl+2")
        # The current page, fitted to the view's width, is whole in view: its left edge too.
        wait_until(lambda: (lambda s: s if s["page"] >= 0 and s["right"] >= 0 else None)(
            app.execute(LEFT_JS)), 8)
    finally:
        app.close()
