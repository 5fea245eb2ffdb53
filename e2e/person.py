"""What a person does in the program's window, for the window tests, in one
place: presses with the real pointer at an element or at a point of a page,
drags, menu entries and tools chosen as a pointer chooses them, keys typed,
GTK choosers and question boxes answered, documents opened through whatever
they ask on the way; and the saved file read back with qpdf --json, pdfinfo
and pdftotext (a test that compares pictures draws them with pdftoppm itself,
each at the size and in the form it compares).

Every press and key goes through xdotool to the X server, so the program gets
it as it gets a person's: hit-tested where the pointer is, focused where the
focus is. A press on something covered, moved or disabled misses, as it would
for a person; nothing here calls an element's DOM click()."""
import json
import re
import subprocess
import time

from conftest import app_pid, wait_until, xdotool

# The point of the element matching arguments[0] (the arguments[1]th of them)
# arguments[2], arguments[3] pixels from its left and top edges (null: the
# middle), once it is shown and can be pressed; with arguments[4], scrolled
# into the middle of the view first. Answers the point and whether the element
# is what shows there (not something over it, nor outside the view).
POINT_JS = """
const [selector, index, dx, dy, scroll] = arguments;
const e = document.querySelectorAll(selector)[index];
if (!e || e.disabled || e.getAttribute('aria-disabled') === 'true' || e.classList.contains('disabled')) return null;
if (scroll) e.scrollIntoView({block: 'center', inline: 'center'});
const r = e.getBoundingClientRect();
if (r.width === 0 || r.height === 0) return null;
const x = r.left + (dx === null ? r.width / 2 : dx), y = r.top + (dy === null ? r.height / 2 : dy);
const hit = document.elementFromPoint(x, y);
return [x, y, !!hit && (hit === e || e.contains(hit))];
"""

PAGE_RECT_JS = """
const w = document.querySelector(`.pdf-page-wrapper[data-page='${arguments[0]}']`);
if (!w) return null;
const r = w.getBoundingClientRect();
return [r.left, r.top, r.width, r.height];
"""


def _area(env, window):
    size = re.search(r"Geometry: (\d+)x(\d+)", xdotool(env, "getwindowgeometry", window, check=False))
    return int(size.group(1)) * int(size.group(2)) if size else 0


def window_of(app, env=None):
    """The program's main window (X id), given the keyboard focus: the largest
    of its shown windows, not a question box or chooser it has up."""
    env = env or app.env
    window = max(xdotool(env, "search", "--onlyvisible", "--pid", str(app_pid(app))).split(),
                 key=lambda w: _area(env, w))
    xdotool(env, "windowfocus", "--sync", window)
    return window


def pointer_offset(app, env, window, scale=1):
    """Where the web view's client area starts in the window, in device pixels,
    read from a pointer move and confirmed by a second one: the web view repeats
    the pointer's last place after a scroll or a relayout, and such an event,
    late on a busy machine, must not be taken for the answer."""
    app.execute("window.__moves = window.__moves || [];"
                "if (!window.__movesHooked) { window.__movesHooked = true;"
                " document.addEventListener('mousemove', e => window.__moves.push([e.clientX, e.clientY])); }")

    def moved_to(x, y):
        # Away first: a pointer already at (x, y) would not move there.
        xdotool(env, "mousemove", "--window", window, str(x + 6), str(y + 6))
        app.execute("window.__moves = []")
        xdotool(env, "mousemove", "--window", window, str(x), str(y))
        wait_until(lambda: app.execute("return window.__moves.length"), 10)
        time.sleep(0.3)
        cx, cy = app.execute("return window.__moves.at(-1)")
        return x - cx * scale, y - cy * scale

    for attempt in range(5):
        first = moved_to(300 + 20 * attempt, 300 + 10 * attempt)
        if moved_to(420, 380) == first:
            return first
    raise AssertionError("the pointer offset did not settle")


def turned(rotation, x, y, width=612, height=792):
    """A point of an unturned page (points from its top-left corner) on the page
    as shown when turned clockwise by `rotation`."""
    return {0: (x, y), 90: (height - y, x), 180: (width - x, height - y), 270: (y, width - x)}[rotation]


class Person:
    """A person at the window: the real pointer and keyboard, in the web view's
    CSS pixels (`scale` device pixels each; GDK_SCALE's by default)."""

    def __init__(self, app, env=None, scale=None):
        self.app = app
        self.env = env or app.env
        self.scale = scale or int(self.env.get("GDK_SCALE", "1"))
        self.window = window_of(app, self.env)
        self.ox, self.oy = pointer_offset(app, self.env, self.window, self.scale)
        self._kept_keys = {}

    # The pointer.

    def move(self, x, y):
        """Moves the pointer to a point of the web view (CSS pixels)."""
        xdotool(self.env, "mousemove", "--window", self.window,
                str(round(self.ox + x * self.scale)), str(round(self.oy + y * self.scale)))

    def press_at(self, x, y, repeat=1, button=1):
        self.move(x, y)
        xdotool(self.env, "click", "--repeat", str(repeat), "--delay", "80", str(button))

    def centre(self, selector, timeout=20, index=0, within=(None, None)):
        """The middle of the element (the `index`th matching `selector`), once it
        is shown and can be pressed; `within` places the point that many pixels
        from the element's left and top edges instead (None: the middle). A
        point outside the view, or under something else, is scrolled into the
        middle of the view first, as a person scrolls to what they want to press."""
        dx, dy = within
        x, y, seen = self.app.wait_for(POINT_JS, timeout, selector, index, dx, dy, False)
        if not seen:
            x, y, _ = self.app.wait_for(POINT_JS, timeout, selector, index, dx, dy, True)
        return x, y

    def point_at(self, selector, timeout=20, within=(None, None)):
        """Rests the pointer on the element (a submenu opens under it)."""
        self.move(*self.centre(selector, timeout, within=within))
        time.sleep(0.15)

    def press(self, selector, repeat=1, button=1, timeout=20, index=0, within=(None, None)):
        """A press in the middle of the element (or at `within` it), once it is
        shown and can be pressed."""
        self.press_at(*self.centre(selector, timeout, index, within), repeat=repeat, button=button)
        time.sleep(0.3)

    def drag(self, a, b, steps=6, pause=0.03, at=None):
        """Presses at `a`, moves in steps to `b` and lets go; `at` maps each
        point to the web view (read anew at each step: the page may move)."""
        at = at or (lambda x, y: (x, y))
        self.move(*at(*a))
        xdotool(self.env, "mousedown", "1")
        for k in range(1, steps + 1):
            self.move(*at(a[0] + (b[0] - a[0]) * k / steps, a[1] + (b[1] - a[1]) * k / steps))
            time.sleep(pause)
        xdotool(self.env, "mouseup", "1")

    # Points of a page.

    def on_page(self, x, y, page=1, rotation=0, width=612, height=792):
        """A point of an unturned page (points from its top-left corner) in the
        web view, where the page is now: a tool's settings shown in the toolbar
        move the page down."""
        left, top, shown_width, _ = self.app.wait_for(PAGE_RECT_JS, 10, page)
        zoom = shown_width / (height if rotation in (90, 270) else width)
        dx, dy = turned(rotation, x, y, width, height)
        return left + dx * zoom, top + dy * zoom

    def move_on_page(self, x, y, **page):
        self.move(*self.on_page(x, y, **page))

    def press_page(self, x, y, repeat=1, **page):
        self.press_at(*self.on_page(x, y, **page), repeat=repeat)

    def drag_page(self, a, b, steps=6, pause=0.03, **page):
        self.drag(a, b, steps, pause, at=lambda x, y: self.on_page(x, y, **page))

    # Menus and tools.

    def open_menu(self, menu, item):
        """Presses a menu's title until its entry `item` shows: a window just
        shown (or given back the focus by a dialog) may take its first press
        for the focus."""
        for _ in range(3):
            self.press(f"[data-menu={menu}]")
            try:
                self.app.wait_for("return !!document.querySelector(`[data-item=${arguments[0]}]`)", 3, item)
                return
            except TimeoutError:
                pass
        raise AssertionError(f"the {menu} menu did not open")

    def menu(self, menu, item):
        """Chooses a menu entry as a pointer does: the menu's title, then the entry."""
        self.open_menu(menu, item)
        self.press(f"[data-item={item}]", timeout=5)

    def choose_tool(self, item):
        """Chooses a tool from the Tools menu, and waits until the window has
        taken it (a key pressed sooner would go to the tool before)."""
        before = self.app.execute("return window.__vellumo.currentTool()")
        self.menu("tools", item)
        # An entry that opens a dialog (the scale) leaves the tool as it was.
        try:
            self.app.wait_for("return window.__vellumo.currentTool() !== arguments[0]", 3, before)
        except TimeoutError:
            pass

    # The keyboard.

    def keys(self, *keys):
        """Presses keys (xdotool names, "ctrl+s") wherever the keyboard focus is."""
        for k in keys:
            xdotool(self.env, "key", "--clearmodifiers", k)

    def type(self, text):
        """Types `text` where the keyboard focus is and, when that is a field of
        the page, waits (a little) until it shows the last of it: the web view
        queues keys apart from pointer presses, so a press straight after typing
        could otherwise come before the last keys on a busy machine."""
        for run in re.findall(r"[\x00-\x7f]+|[^\x00-\x7f]", text):
            if run.isascii():
                xdotool(self.env, "type", "--delay", "10", run)
            else:
                xdotool(self.env, "key", "--clearmodifiers", self._key_for(run))
        tail = text.splitlines()[-1][-8:] if text.strip() else ""
        if not tail:
            return
        try:
            self.app.wait_for("const a = document.activeElement;"
                              "const v = a && (a.value ?? (a.isContentEditable ? a.innerText : null));"
                              "return typeof v !== 'string' || v.replace(/\\s+/g, ' ').includes(arguments[0])",
                              3, " ".join(tail.split()))
        except TimeoutError:
            pass

    def _key_for(self, letter):
        """The keysym of a letter outside the keyboard map, given a spare key of
        its own that stays: `xdotool type` maps a spare key for such a letter
        and restores the map straight after pressing it, and a busy web view
        that reads the map late then takes the restored key instead."""
        keysym = f"U{ord(letter):04X}"
        if letter not in self._kept_keys:
            table = subprocess.run(["xmodmap", "-pke"], env=self.env, capture_output=True,
                                   text=True, check=True).stdout
            spare = [int(n) for n in re.findall(r"^keycode\s+(\d+) =\s*$", table, re.M)]
            spare = [n for n in spare if n not in self._kept_keys.values()]
            if not spare:
                raise RuntimeError("no spare key left in the keyboard map")
            subprocess.run(["xmodmap", "-e", f"keycode {spare[-1]} = {keysym} {keysym}"],
                           env=self.env, check=True)
            self._kept_keys[letter] = spare[-1]
        return keysym

    def fill(self, selector, text):
        """Presses into a field, waits for it to take the focus, and types
        `text` over what it held; answers once the field shows it."""
        self.press(selector)
        self.app.wait_for("return document.activeElement === document.querySelector(arguments[0])", 10, selector)
        self.keys("ctrl+a")
        self.type(text)
        self.app.wait_for("return document.querySelector(arguments[0]).value === arguments[1]", 10, selector, text)


def person_of(app):
    """The person at this program's window, found and calibrated once per session."""
    if getattr(app, "person", None) is None:
        app.person = Person(app)
    return app.person


def type_password(person, password):
    """Answers the program's password prompt: the field pressed, the password
    typed over whatever it held, then Open."""
    person.fill("[data-testid=password-input]", password)
    person.press("[data-testid=password-open]")


def press_key(app, *keys):
    """Gives the program's window the keyboard focus and presses the keys there."""
    window_of(app)
    for k in keys:
        xdotool(app.env, "key", "--clearmodifiers", k)


def answer(env, title, *keys, box=False, timeout=30):
    """Focuses the top-level window named `title` and presses the keys there.
    With `box`, the window is a question box named as the main window is while
    it shows no document: one smaller than the largest window shown."""
    def find():
        shown = xdotool(env, "search", "--onlyvisible", "--name", f"^{title}$", check=False).split()
        if not box:
            return shown[0] if shown else None
        largest = max((_area(env, w) for w in xdotool(env, "search", "--onlyvisible", "--name", ".",
                                                        check=False).split()), default=0)
        return next((w for w in shown if _area(env, w) < largest), None)
    window = wait_until(find, timeout)
    xdotool(env, "windowfocus", "--sync", window)
    time.sleep(0.3)
    for k in keys:
        xdotool(env, "key", "--clearmodifiers", k)


def type_path_and_accept(env, window, path, select_name=False, attempts=3):
    """Types a path into a GTK file chooser (its location field, or its name field
    in a save dialog) and accepts it. An open chooser still shown a few seconds
    after Return (keys lost while a busy machine was still putting it up) is
    given the path again."""
    def shown():
        return window in xdotool(env, "search", "--onlyvisible", "--name", ".", check=False).split()

    for attempt in range(1 if select_name else attempts):
        try:
            xdotool(env, "windowfocus", "--sync", window, check=False)
            if select_name:
                xdotool(env, "key", "--window", window, "ctrl+a")
            else:
                xdotool(env, "key", "--window", window, "ctrl+l")
                time.sleep(0.3)
                # Whatever an earlier attempt left in the location field goes.
                xdotool(env, "key", "--window", window, "ctrl+a")
        except RuntimeError:
            # The chooser went away while it was being given the path again:
            # the earlier Return was taken, late.
            if attempt > 0 and not shown():
                return
            raise
        time.sleep(0.3)
        xdotool(env, "type", "--delay", "10", str(path))
        time.sleep(0.3)
        xdotool(env, "key", "Return")
        if select_name:
            return
        deadline = time.time() + 8
        while time.time() < deadline:
            if not shown():
                return
            time.sleep(0.2)
    raise TimeoutError(f"the chooser did not take {path}")


# Opening a document.

def open_through_prompts(app, count=1, timeout=30):
    """Waits for `count` tabs, pressing "Open As Is" on a security notice on the
    way (a build whose security scan cannot check the file shows one)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        state = app.execute("return document.querySelector('[data-testid=security-proceed]') ? 'notice'"
                            " : document.querySelectorAll('.gtk-tab').length")
        if state == "notice":
            person_of(app).press("[data-testid=security-proceed]", timeout=5)
        elif state >= count:
            return
        time.sleep(0.1)
    raise TimeoutError("the document did not open")


def wait_for_picture(app, page=1, timeout=30):
    """The size of the page's picture in the viewer, once it is painted (on
    opening, the places of the pages past it are made once it is: the spacer
    that stands for them has gone)."""
    return app.wait_for(
        "const c = document.querySelector(`.pdf-page-wrapper[data-page='${arguments[0]}'] canvas.pdf-page-canvas`);"
        "return c && c.width > 0 && !document.querySelector('.pdf-opening-rest') ? [c.width, c.height] : null;",
        timeout, page)


# Marks as the page shows them: elements (the one under the pointer, the
# selected one, text boxes, controls) and those drawn in the layer's one pass.

MARKS_SHOWN_JS = """
const [kind, page] = arguments;
const root = page ? document.querySelector(`.pdf-page-wrapper[data-page='${page}']`) : document;
if (!root) return 0;
const elements = root.querySelectorAll(kind ? `.annotation.${kind}` : '.annotation').length;
const painted = [...root.querySelectorAll('canvas.marks-pass')]
  .flatMap((c) => (c.dataset.painted || '').split(' ').filter(Boolean))
  .filter((t) => !kind || t.startsWith(kind + ':')).length;
return elements + painted;
"""


def marks_shown(app, kind=None, page=None):
    """How many marks (of `kind`, on page `page`) the page shows, however drawn."""
    return app.execute(MARKS_SHOWN_JS, kind, page)


# A mark's box on its page as shown, [left, top, width, height] in CSS pixels
# from the page's corner, then the page's [left, top, width]: its element's
# if it is one, else its record's box at the layer's zoom (an unturned page).
MARK_BOX_JS = """
const id = arguments[0];
const el = document.querySelector(`.annotation[data-annotation-id="${id}"]`);
if (el) {
  const w = el.closest('.pdf-page-wrapper').getBoundingClientRect();
  const r = el.getBoundingClientRect();
  return [r.left - w.left, r.top - w.top, r.width, r.height, w.left, w.top, w.width];
}
const a = window.__vellumo.annotations().find((x) => x.id === id);
if (!a) return null;
const c = [...document.querySelectorAll('canvas.marks-pass')]
  .find((x) => (x.dataset.painted || '').split(' ').includes(`${a.type}:${id}`));
if (!c) return null;
const layer = c.closest('.annotation-layer');
const z = parseFloat(layer.style.getPropertyValue('--z'));
const w = layer.closest('.pdf-page-wrapper').getBoundingClientRect();
const x = Math.min(a.x, a.x + a.width), y = Math.min(a.y, a.y + a.height);
return [x * z, y * z, Math.abs(a.width) * z, Math.abs(a.height) * z, w.left, w.top, w.width];
"""


def save_with_keys(app, pdf, keys="ctrl+s", timeout=20):
    """Saves with the keyboard, wherever its focus is in the program's window,
    and waits until the file on disk has changed."""
    before = pdf.stat().st_mtime_ns if pdf.exists() else None
    xdotool(app.env, "key", "--clearmodifiers", keys)
    wait_until(lambda: pdf.exists() and pdf.stat().st_mtime_ns != before, timeout)
    time.sleep(0.5)


# Reading the saved file back.

def annotations(pdf, page=1):
    """The standard annotations of a page as qpdf --json shows them."""
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages", str(pdf)],
                                     capture_output=True, text=True, check=True).stdout)
    objects = data["qpdf"][1]
    found = objects[f"obj:{data['pages'][page - 1]['object']}"]["value"]
    return [objects[f"obj:{ref}"]["value"] for ref in found.get("/Annots", [])]


def page_count(pdf):
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Pages:\s+(\d+)", info).group(1))


def words(pdf, page=1):
    """Poppler's words of a page: text → (xMin, yMin, xMax, yMax), top-left origin."""
    html = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-bbox", str(pdf), "-"],
                          capture_output=True, text=True, check=True).stdout
    return {m.group(5): tuple(map(float, m.group(1, 2, 3, 4))) for m in re.finditer(
        r'<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]+)</word>', html)}


def text_in(pdf, page, box, dpi=72):
    """The text pdftotext finds in a box (x, y, width, height) of a page."""
    x, y, w, h = box
    return subprocess.run(["pdftotext", "-r", str(dpi), "-f", str(page), "-l", str(page), "-x", str(x), "-y", str(y),
                           "-W", str(w), "-H", str(h), str(pdf), "-"],
                          capture_output=True, text=True, check=True).stdout.strip()

