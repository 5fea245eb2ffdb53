"""Where a document is being read, in the real window: a tab left on page 4,
a little way down it, and clicked again shows page 4 at the same place (the
pages are made by Ghostscript, the tabs clicked and the pages scrolled with
xdotool)."""
import time

from conftest import start, wait_until, xdotool
from test_main_road import make_pdf, open_through_prompts, wait_for_picture
from test_viewer import scroll_top, settled_scroll_top
from person import pointer_offset, window_of

PLACE_JS = """
const v = document.querySelector('.pdf-viewer-container').getBoundingClientRect();
const w = document.querySelector(`.pdf-page-wrapper[data-page='${arguments[0]}']`)?.getBoundingClientRect();
return w ? Math.round(w.top - v.top) : null;
"""


MOST_SHOWN_JS = """
const v = document.querySelector('.pdf-viewer-container').getBoundingClientRect();
let best = null, most = 0;
for (const w of document.querySelectorAll('.pdf-page-wrapper')) {
  const r = w.getBoundingClientRect();
  const shown = Math.min(r.bottom, v.bottom) - Math.max(r.top, v.top);
  if (shown > most) { most = shown; best = w.dataset.page; }
}
return best;
"""


def steady_page(app):
    """The current page once it has stayed the same for half a second (the
    view may still be settling on a busy machine), unless it is the first."""
    first = current_page(app)
    time.sleep(0.5)
    return first if first not in (None, "1") and current_page(app) == first else None


def current_page(app):
    return app.execute("return document.querySelector('.pdf-page-wrapper.current')?.dataset.page")


def click_tab(app, env, window, offset, name):
    box = app.execute("const t = [...document.querySelectorAll('.gtk-tab')]"
                      ".find(t => t.textContent.includes(arguments[0])).getBoundingClientRect();"
                      "return [t.left + 20, t.top + t.height / 2];", name)
    xdotool(env, "mousemove", "--window", window, str(round(box[0] + offset[0])), str(round(box[1] + offset[1])))
    xdotool(env, "click", "1")


def test_a_tab_come_back_to_shows_the_page_and_place_it_was_left_at(app_env, tmp_path):
    long = make_pdf(tmp_path / "long.pdf", [(612, 792, f"Page {n}") for n in range(1, 8)])
    other = make_pdf(tmp_path / "other.pdf", [(612, 792, "Other")])
    app = start(app_env, str(long))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        window = window_of(app, app_env)
        offset = pointer_offset(app, app_env, window)
        xdotool(app_env, "mousemove", "--window", window, "400", "400")
        # Each key is seen to move the view before the next is pressed, so that
        # no key is still on its way when the page is read.
        for key in ["Next", "Next", "Next", "Down"]:
            before = scroll_top(app)
            xdotool(app_env, "key", key)
            wait_until(lambda: scroll_top(app) != before, 10)
            settled_scroll_top(app)
        page = wait_until(lambda: steady_page(app), 10)
        place = app.execute(PLACE_JS, page)
        # Far enough that page 1 would be wrong (a key may come slowly under load).
        assert int(page) >= 2

        subprocess_open(app, app_env, other)
        click_tab(app, app_env, window, offset, "long.pdf")
        app.wait_for("return document.querySelector('[data-testid=header-title]')?.textContent === 'long.pdf'", 10)
        wait_for_picture(app, int(page))
        time.sleep(1)
        # The same place: the page left is where it was in the view. Between two
        # pages the one called current may be either (the view keeps the page it
        # had while scrolling, and takes the one most in view when it starts again).
        assert abs(app.execute(PLACE_JS, page) - place) <= 2
        assert current_page(app) in (page, app.execute(MOST_SHOWN_JS))
    finally:
        app.close()


def subprocess_open(app, env, path):
    """Opens another file in the running window, as a second launch does."""
    import subprocess
    from conftest import BINARY
    subprocess.run([str(BINARY), str(path)], env=env, timeout=30, check=True)
    open_through_prompts(app, 2)
    app.wait_for("return document.querySelector('[data-testid=header-title]')?.textContent === 'other.pdf'", 20)
