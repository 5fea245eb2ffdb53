"""The text tools from the keyboard alone, at scale factor 2 on a 1400×900
screen (a window of 700×450 CSS pixels): the header's search (Ctrl+F, a query
typed, Enter and Shift+Enter, the next and previous buttons reached with Tab);
Find and Redact chosen from the Tools menu with Alt+T, its kinds ticked with
Space, its words typed, the hits marked; Find and Replace with Ctrl+H, one
Ctrl+Z taking back every mark; and the batch window from the File menu, a
file and the output folder chosen in the GTK choosers by typing, one action
run and its result read back; and the plain-text export from Ctrl+E. Every dialog fits the window, and the control
that has the focus is in view."""
import subprocess
import time

import pytest

from conftest import _served, start, wait_for_window, wait_until, xdotool
from person import answer, open_through_prompts, type_path_and_accept, wait_for_picture, window_of
from test_text_search import COUNTER, MARKS, secrets_pdf
from xvfb import start_xvfb

SCREEN = (1400, 900)


@pytest.fixture(scope="module")
def display():
    """This file's own X server, the size of a small laptop's screen."""
    yield from _served(*start_xvfb(f"{SCREEN[0]}x{SCREEN[1]}"))


@pytest.fixture
def scaled(app_env):
    return dict(app_env, GDK_SCALE="2")


def keys(env, *names):
    for k in names:
        xdotool(env, "key", "--clearmodifiers", k)
        time.sleep(0.08)


def type_text(env, text):
    xdotool(env, "type", "--delay", "20", text)


FOCUSED = """
const a = document.activeElement;
if (!a || a === document.body) return null;
const r = a.getBoundingClientRect();
return {testid: a.dataset?.testid ?? null, item: a.dataset?.item ?? null, tag: a.tagName,
        label: a.getAttribute('aria-label'), type: a.type ?? null,
        inView: r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 1 && r.bottom <= innerHeight + 1};
"""


def focused(app):
    return app.execute(FOCUSED)


def tab_to(app, env, want, limit=40, back=False):
    """Presses Tab (Shift+Tab with `back`) until the focused element matches the
    selector `want`; answers what has the focus, which must be in view."""
    for _ in range(limit):
        if app.execute("return !!document.activeElement?.matches(arguments[0])", want):
            f = focused(app)
            assert f["inView"], (want, f)
            return f
        keys(env, "shift+Tab" if back else "Tab")
    raise AssertionError(f"Tab never reached {want}: {focused(app)}")


def down_to(app, env, item, limit=40):
    """Presses Down inside the open menu until its entry `item` has the focus."""
    for _ in range(limit):
        if (focused(app) or {}).get("item") == item:
            return
        keys(env, "Down")
    raise AssertionError(f"Down never reached {item}: {focused(app)}")


def menu_entry(app, env, letter, item):
    keys(env, f"alt+{letter}")
    app.wait_for("return !!document.querySelector('[data-menu][aria-expanded=true]')", 5)
    down_to(app, env, item)
    keys(env, "Return")


def assert_dialog_fits(app):
    box = app.wait_for("const d = document.querySelector('[role=dialog]'); if (!d) return null;"
                       " const r = d.getBoundingClientRect();"
                       " return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight]", 10)
    left, top, right, bottom, width, height = box
    assert left >= 0 and top >= 0 and right <= width + 1 and bottom <= height + 1, box


def open_scaled(env, pdf):
    app = start(env, str(pdf))
    open_through_prompts(app)
    wait_for_picture(app)
    assert app.execute("return window.devicePixelRatio") == 2
    assert app.execute("return [innerWidth, innerHeight]") == [SCREEN[0] // 2, SCREEN[1] // 2]
    window_of(app, env)
    return app


def test_search_and_find_and_redact_from_the_keyboard(scaled, tmp_path):
    env = scaled
    pdf = secrets_pdf(tmp_path / "secrets.pdf")
    app = open_scaled(env, pdf)
    try:
        # Ctrl+F puts the focus in the header's search field.
        keys(env, "ctrl+f")
        app.wait_for("return document.activeElement?.classList.contains('search-input')", 5)
        assert focused(app)["inView"]
        type_text(env, "secret")
        app.wait_for(COUNTER + " === '1/2'", 20)
        keys(env, "Return")
        app.wait_for(COUNTER + " === '2/2' && window.__vellumo.currentPage() === 2", 10)
        keys(env, "shift+Return")
        app.wait_for(COUNTER + " === '1/2' && window.__vellumo.currentPage() === 1", 10)
        # The previous and next buttons follow the field in the Tab order.
        keys(env, "Tab")
        assert focused(app)["label"] == "Previous result", focused(app)
        keys(env, "space")
        app.wait_for(COUNTER + " === '2/2' && window.__vellumo.currentPage() === 2", 10)
        keys(env, "Tab")
        assert focused(app)["label"] == "Next result", focused(app)
        keys(env, "space")
        app.wait_for(COUNTER + " === '1/2' && window.__vellumo.currentPage() === 1", 10)
        keys(env, "Escape")

        # Find and Redact from the Tools menu: only e-mail addresses, and "secret".
        menu_entry(app, env, "t", "findAndRedact")
        app.wait_for("return !!document.querySelector('[data-testid=redact-search]')", 10)
        assert_dialog_fits(app)
        for kind in ("phone", "ssn", "card", "iban"):
            tab_to(app, env, f"[data-testid=redact-kind-{kind}]")
            keys(env, "space")
            app.wait_for("return !document.querySelector(`[data-testid=redact-kind-${arguments[0]}]`).checked", 5,
                         kind)
        tab_to(app, env, "[data-testid=redact-terms]")
        type_text(env, "secret")
        tab_to(app, env, "[data-testid=redact-search-button]")
        keys(env, "Return")
        app.wait_for("return document.querySelectorAll('[data-testid=redact-hits] .hit').length === 3", 30)
        assert_dialog_fits(app)
        tab_to(app, env, "[data-testid=redact-mark]")
        keys(env, "Return")
        # "3 item(s) marked for redaction…"
        answer(env, "Vellumo", "Return")
        window_of(app, env)
        app.wait_for("return window.__vellumo.currentTool() === 'redact'", 10)
        wait_until(lambda: app.execute(MARKS) >= 1, 10)
        assert app.execute("return document.querySelectorAll('[role=dialog]').length") == 0
    finally:
        app.close()


def cats_pdf(path):
    ps = path.with_suffix(".ps")
    ps.write_text("<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 20 scalefont setfont "
                  "72 700 moveto (cat one) show 72 650 moveto (the cat two) show "
                  "72 600 moveto (cat three) show 72 500 moveto (category stays) show showpage")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def test_find_and_replace_from_the_keyboard(scaled, tmp_path):
    env = scaled
    pdf = cats_pdf(tmp_path / "cats.pdf")
    marks = "return document.querySelectorAll('.annotation-layer .annotation').length"
    app = open_scaled(env, pdf)
    try:
        keys(env, "ctrl+h")
        app.wait_for("return !!document.querySelector('[data-testid=find-replace]')", 10)
        assert_dialog_fits(app)
        tab_to(app, env, "[data-testid=find-query]")
        type_text(env, "cat")
        tab_to(app, env, "[data-testid=find-replacement]")
        type_text(env, "dog")
        # Whole words: "category" stays.
        tab_to(app, env, "[data-testid=find-replace] .options label:nth-child(2) input")
        keys(env, "space")
        tab_to(app, env, "[data-testid=find-all]")
        keys(env, "Return")
        app.wait_for("return document.querySelectorAll('[data-testid=find-hits] .hit').length === 3", 30)
        assert_dialog_fits(app)
        tab_to(app, env, "[data-testid=find-replace-button]")
        keys(env, "Return")
        # "3 line(s) changed. Check them before you save."
        answer(env, "Vellumo", "Return")
        window_of(app, env)
        wait_until(lambda: app.execute(marks) == 6, 20)
        app.wait_for("return !document.querySelector('[role=dialog]')", 5)
        keys(env, "ctrl+z")
        wait_until(lambda: app.execute(marks) == 0, 10)
    finally:
        app.close()


def choose_option(app, env, selector, option):
    """Picks `option` in the list `selector` by typing the start of its label while
    the list has the focus, or through its popup list with the arrows."""
    tab_to(app, env, selector)
    label = app.execute("const s = document.querySelector(arguments[0]);"
                        "return [...s.options].find(o => o.value === arguments[1]).textContent.trim()",
                        selector, option)
    value = "return document.querySelector(arguments[0]).value === arguments[1]"
    type_text(env, label[:5])
    try:
        app.wait_for(value, 3, selector, option)
        return
    except TimeoutError:
        pass
    keys(env, "space")
    time.sleep(0.5)
    for _ in range(12):
        keys(env, "Up")
    index = app.execute("return [...document.querySelector(arguments[0]).options]"
                        ".findIndex(o => o.value === arguments[1])", selector, option)
    for _ in range(index):
        keys(env, "Down")
    keys(env, "Return")
    app.wait_for(value, 5, selector, option)


def same_words(written, pdf):
    """The text written page by page under its headings holds pdftotext's words."""
    pages = written.split("\n\n")
    assert [p.split("\n")[0] for p in pages] == ["--- Page 1 ---", "--- Page 2 ---", "--- Page 3 ---"], written
    theirs = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    assert " ".join(" ".join(p.split("\n")[1:]) for p in pages).split() == theirs.split()


def test_batch_text_and_the_text_export_from_the_keyboard(scaled, tmp_path):
    env = scaled
    pdf = secrets_pdf(tmp_path / "secrets.pdf")
    out = tmp_path / "results"
    out.mkdir()
    app = open_scaled(env, pdf)
    try:
        menu_entry(app, env, "f", "batchConvert")
        app.wait_for("return !!document.querySelector('[data-testid=batch-modal]')", 10)
        assert_dialog_fits(app)
        tab_to(app, env, "[data-testid=batch-files]")
        keys(env, "Return")
        type_path_and_accept(env, wait_for_window(env, "Open"), pdf)
        window_of(app, env)
        app.wait_for("return document.querySelector('[data-testid=batch-files-line]')?.textContent"
                     ".includes('1 file')", 10)
        choose_option(app, env, "[data-testid=batch-action]", "txt")
        assert not app.execute("return !!document.querySelector('[data-testid=batch-unavailable]')")
        tab_to(app, env, "[data-testid=batch-output]")
        keys(env, "Return")
        type_path_and_accept(env, wait_for_window(env, "Select where the results should go"), out)
        window_of(app, env)
        app.wait_for("return document.querySelector('[data-testid=batch-output-path]')?.textContent.trim()"
                     " === arguments[0]", 10, str(out))
        assert_dialog_fits(app)
        tab_to(app, env, "[data-testid=batch-start]")
        keys(env, "Return")
        app.wait_for("return !!document.querySelector('[data-testid=batch-results]')", 60)
        summary = app.execute("return document.querySelector('[data-testid=batch-results] strong').textContent")
        assert "1 done, 0 failed" in summary, summary
        assert_dialog_fits(app)
        keys(env, "Escape")
        app.wait_for("return !document.querySelector('[role=dialog]')", 5)

        # The document's own text through Export (Ctrl+E), as plain text.
        keys(env, "ctrl+e")
        app.wait_for("return !!document.querySelector('[data-testid=export-modal]')", 10)
        assert_dialog_fits(app)
        choose_option(app, env, "[data-testid=export-format]", "txt")
        tab_to(app, env, "[data-testid=export-confirm]")
        keys(env, "Return")
        exported = tmp_path / "exported.txt"
        type_path_and_accept(env, wait_for_window(env, "Save", 30), exported, select_name=True)
        wait_until(lambda: exported.exists() and exported.stat().st_size > 0, 30)
        app.wait_for("return !document.querySelector('[role=dialog]')", 10)
    finally:
        app.close()
    written = out / "secrets.txt"
    assert written.exists(), list(out.iterdir())
    same_words(written.read_text(), pdf)
    same_words(exported.read_text(), pdf)
