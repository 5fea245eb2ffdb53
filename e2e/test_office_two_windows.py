"""Office sharing between two real windows on this computer: office A hosts a
library of PDFs made by gs and qpdf on loopback; window B pairs with it by
the address 127.0.0.1 and the code A's window shows, signs in, and both work
on the same library document with the real pointer. Each window runs in its
own X server, with its own home, data and configuration folders; the office
is never advertised (the system bus that Avahi is reached by does not exist).

The tests run in order on one pair of windows: pairing and fingerprints
(openssl s_client reads the one the host serves), live markup and holds, an
Editor's check-out and check-in read back with qpdf, the history with a
restore and a copy, a reconnect after B drew while the office was away, a
Reviewer's page turn that comes back, and last a replacement host of the
same name (another data folder) that must receive nothing of office A's
document. Highlights are not picked up by the select tool, so the hold is
shown on a rectangle."""
import hashlib
import json
import os
import pwd
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from conftest import app_pid, start, wait_for_window, wait_until
from person import Person, answer, open_through_prompts, wait_for_picture
from xvfb import start_session_bus, start_xvfb

PASSWORD = "correct horse battery"
OFFICE = "Studio"

# The text the highlight is drawn over: a line of gs's Helvetica, 28 points,
# its baseline 100 points below the top of a Letter page.
TEXT = "Plans for the office move"


def make_library(folder):
    """Plan.pdf written by gs, Notes.pdf put together by qpdf --empty."""
    plan = folder / "Plan.pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sPAPERSIZE=letter",
                    "-o", str(plan), "-c",
                    f"/Helvetica 28 selectfont 72 692 moveto ({TEXT}) show "
                    "/Helvetica 14 selectfont 72 600 moveto (Second floor) show showpage"],
                   check=True, capture_output=True)
    subprocess.run(["qpdf", "--empty", "--pages", str(plan), "1", "--", str(folder / "Notes.pdf")],
                   check=True, capture_output=True)


def host_person_name():
    """The name the host's person goes by: the account's full name, else its login."""
    entry = pwd.getpwuid(os.getuid())
    return entry.pw_gecos.split(",")[0].strip() or entry.pw_name


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def qpdf_json(pdf):
    return json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages", str(pdf)],
                                     capture_output=True, text=True, check=True).stdout)


def page_of(pdf):
    """The first page's dictionary and its annotations, as qpdf --json shows them."""
    data = qpdf_json(pdf)
    objects = data["qpdf"][1]
    page = objects[f"obj:{data['pages'][0]['object']}"]["value"]
    return page, [objects[f"obj:{ref}"]["value"] for ref in page.get("/Annots", [])]


def window_env(root, display, bus):
    home, runtime = root / "home", root / "runtime"
    home.mkdir(parents=True)
    runtime.mkdir(mode=0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "WAYLAND"))}
    env.update(
        DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=bus, HOME=str(home),
        XDG_DATA_HOME=str(home / ".local" / "share"), XDG_CONFIG_HOME=str(home / ".config"),
        XDG_CACHE_HOME=str(home / ".cache"), XDG_RUNTIME_DIR=str(runtime),
        GDK_BACKEND="x11", NO_AT_BRIDGE="1", LANG="C.UTF-8",
        VELLUMO_UPDATE_URL="https://127.0.0.1:9",
        # Nothing is advertised on the network: no system bus, no Avahi.
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent/bus",
    )
    return env


# Finds the shown element among `selector` whose text holds arguments[1] and
# names it data-e2e=arguments[2], for the pointer to press.
MARK_JS = """
const [selector, text, name] = arguments;
const e = [...document.querySelectorAll(selector)].reverse()
  .find(x => x.textContent.includes(text) && x.getClientRects().length);
if (!e) return false;
document.querySelectorAll(`[data-e2e='${name}']`).forEach(x => x.removeAttribute('data-e2e'));
e.setAttribute('data-e2e', name);
return true;
"""


class Window:
    """One program window with the person at it."""

    def __init__(self, name, root, display, bus):
        self.name = name
        self.env = window_env(root, display, bus)
        self.app = start(self.env)
        self.person = Person(self.app)

    def js(self, script, *args):
        return self.app.execute(script, *args)

    def wait(self, script, timeout=20, *args):
        return self.app.wait_for(script, timeout, *args)

    def press_text(self, selector, text, timeout=20):
        """Presses the shown element among `selector` that reads `text`."""
        self.wait(MARK_JS, timeout, selector, text, "target")
        self.person.press("[data-e2e=target]")

    def fill_text(self, selector, text):
        self.person.fill(selector, text)

    def shows(self, text):
        return self.js("return document.body.innerText.includes(arguments[0])", text)

    def wait_text(self, text, timeout=20):
        self.wait("return document.body.innerText.includes(arguments[0])", timeout, text)

    def modal_open(self):
        return self.js("return !!document.querySelector('.modal-panel')")

    def close_modals(self):
        for _ in range(4):
            if not self.modal_open():
                return
            self.person.press(".modal-panel .modal-close", timeout=5)
            time.sleep(0.3)
        assert not self.modal_open(), "a dialog did not close"

    def sharing(self):
        self.close_modals()
        self.person.menu("file", "officeSharing")
        self.wait("return !!document.querySelector('.modal-panel .sharing')", 10)

    def tab(self, which):
        self.press_text(".modal-panel .tabs .tab", which)

    def open_library_document(self, name):
        """Opens `name` from the office library (or answers at once when this
        window already shows it)."""
        self.close_modals()
        if self.js("return [...document.querySelectorAll('.gtk-tab')].some(t => t.textContent.includes(arguments[0]))",
                   name):
            self.press_text(".gtk-tab", name)
            self.wait("return document.querySelector('.gtk-tab.active')?.textContent.includes(arguments[0])", 10, name)
            return
        self.person.menu("file", "officeLibrary")
        self.press_text(".modal-panel .doc-row .doc", name)
        open_through_prompts(self.app)
        wait_for_picture(self.app)
        self.close_modals()
        self.wait("return !!window.__vellumo && document.querySelector('.pdf-page-wrapper[data-page=\"1\"]')", 10)

    def annotations(self):
        return self.js("return window.__vellumo.annotations()")

    def wait_annotations(self, predicate, timeout=20):
        return wait_until(lambda: predicate(self.annotations()), timeout)

    def close(self):
        self.app.close()


@pytest.fixture(scope="module")
def office():
    """Office A hosting a library on loopback, window B paired with it and
    signed in as Ann, an Editor; each window on its own X server."""
    root = Path(tempfile.mkdtemp(prefix="vellumo-office-"))
    servers = []
    windows = []
    try:
        bus_server, bus = start_session_bus()
        servers.append(bus_server)
        displays = []
        for _ in range(2):
            server, display = start_xvfb()
            servers.append(server)
            displays.append(display)
        library = root / "library"
        library.mkdir()
        make_library(library)
        a = Window("A", root / "a", displays[0], bus)
        windows.append(a)
        b = Window("B", root / "b", displays[1], bus)
        windows.append(b)

        # The host's own setup (the folder chooser and the people form are
        # the host's business, tested with the dialogs).
        assert "ok" in a.app.invoke("share_set_library", {"folder": str(library)})
        assert "ok" in a.app.invoke("share_set_office_name", {"name": OFFICE})
        for login, name, role in [("ann", "Ann", "editor"), ("rob", "Rob", "reviewer")]:
            added = a.app.invoke("share_add_person", {"login": login, "displayName": name, "role": role,
                                                      "password": PASSWORD})
            assert "ok" in added, added

        # A starts sharing and shows a pairing code.
        a.sharing()
        a.tab("Host from this computer")
        a.press_text(".modal-panel button", "Start sharing")
        a.press_text(".modal-panel button", "Add a computer")
        code = a.wait("const c = document.querySelector('.code-card .code'); return c && c.textContent.trim()", 20)
        address = a.wait("const s = [...document.querySelectorAll('.modal-panel .card .small')]"
                         ".map(e => e.textContent).find(t => /:\\d+ ·/.test(t));"
                         "return s && s.split(' · ')[0].trim()", 20)
        port = int(address.rsplit(":", 1)[1])

        # B pairs by address 127.0.0.1 with that code, and signs in.
        b.sharing()
        b.press_text(".modal-panel button", "Pair by address")
        b.fill_text(".modal-panel input.address", f"127.0.0.1:{port}")
        b.fill_text(".modal-panel input.code", code)
        b.press_text(".modal-panel button[type=submit]", "Pair")
        b.wait("return !!document.querySelector('.modal-panel form.sign-in')", 30)
        b.fill_text(".modal-panel form.sign-in input[autocomplete=username]", "ann")
        b.fill_text(".modal-panel form.sign-in input[type=password]", PASSWORD)
        b.press_text(".modal-panel form.sign-in button[type=submit]", "Connect")
        b.wait_text(f"Connected to {OFFICE}", 30)
        yield {"a": a, "b": b, "library": library, "port": port, "root": root, "bus": bus,
               "displays": displays, "windows": windows}
    finally:
        for w in windows:
            try:
                w.close()
            except Exception:
                pass
        for server in servers:
            server.terminate()
            try:
                server.wait(5)
            except subprocess.TimeoutExpired:
                server.kill()
        shutil.rmtree(root, ignore_errors=True)


def fingerprint_shown(window):
    """The fingerprint beside "Fingerprint" in the window's sharing dialog, as typed there."""
    text = window.wait("const e = [...document.querySelectorAll('.modal-panel .small')]"
                       ".map(x => x.textContent).find(t => /Fingerprint [0-9A-F ]{19}/.test(t));"
                       "return e || null", 20)
    return re.search(r"Fingerprint ((?:[0-9A-F]{4} ?){4})", text).group(1).replace(" ", "")


def served_fingerprint(port):
    """The SHA-256 fingerprint of the certificate the host serves, as openssl reads it."""
    shown = subprocess.run(["openssl", "s_client", "-connect", f"127.0.0.1:{port}"], input="",
                           capture_output=True, text=True, timeout=30).stdout
    out = subprocess.run(["openssl", "x509", "-noout", "-fingerprint", "-sha256"], input=shown,
                         capture_output=True, text=True, timeout=30, check=True).stdout
    return out.split("=", 1)[1].strip().replace(":", "")


def test_both_windows_show_the_fingerprint_the_host_serves(office):
    a, b = office["a"], office["b"]
    served = served_fingerprint(office["port"])
    assert len(served) == 64
    a.sharing()
    a.tab("Host from this computer")
    assert fingerprint_shown(a) == served[:16]
    b.sharing()
    b.tab("Connect to an office")
    assert fingerprint_shown(b) == served[:16]
    # The remembered office holds the pinned fingerprint in full.
    known = b.app.invoke("share_status")["ok"]["known_hosts"]
    assert [h["fingerprint"].replace(":", "").upper() for h in known] == [served.upper()], known
    a.close_modals()
    b.close_modals()


def count_of(window, kind):
    return sum(1 for i in window.annotations() if i.get("type") == kind)


def test_markup_drawn_in_one_window_shows_in_the_other_and_holds_refuse(office):
    a, b = office["a"], office["b"]
    a.open_library_document("Plan.pdf")
    b.open_library_document("Plan.pdf")

    # B highlights the line of text with the pointer; A sees it come.
    b.person.choose_tool("toolHighlight")
    b.person.drag_page((74, 82), (360, 82), steps=10)
    b.wait_annotations(lambda items: any(i.get("type") == "highlight" for i in items), 10)
    a.wait_annotations(lambda items: any(i.get("type") == "highlight" for i in items), 15)
    a.wait("return !!document.querySelector('.annotation-layer .annotation.highlight')", 10)

    # Highlights are not picked up with the select tool; a rectangle is. B
    # draws one, A selects it, and B's press on it is refused with the notice.
    b.person.choose_tool("toolRectangle")
    b.person.drag_page((100, 420), (220, 500))
    wait_until(lambda: count_of(b, "rectangle") == 1, 10)
    wait_until(lambda: count_of(a, "rectangle") == 1, 15)
    box = ".annotation-layer .annotation.rectangle"
    a.person.choose_tool("toolSelect")
    a.person.press(box)
    a.wait(f"return !!document.querySelector('{box}.selected')", 10)
    b.person.choose_tool("toolSelect")
    b.wait(f"return !!document.querySelector('{box}.held')", 15)
    b.person.press(box)
    toast = b.wait("const t = document.querySelector('.office-toast'); return t && t.textContent.trim()", 10)
    assert "is editing this right now" in toast, toast
    # The person at the host is named by their account's name, not by the computer's.
    assert toast.startswith(host_person_name()), toast
    assert socket.gethostname() not in toast, toast
    assert not b.js(f"return !!document.querySelector('{box}.selected')")

    # A drag of the held mark is refused the same way, and moves nothing.
    b.wait("return !document.querySelector('.office-toast')", 10)
    before = [i for i in a.annotations() if i.get("type") == "rectangle"][0]
    x, y = b.person.centre(box)
    b.person.drag((x, y), (x + 60, y + 40))
    toast = b.wait("const t = document.querySelector('.office-toast'); return t && t.textContent.trim()", 10)
    assert "is editing this right now" in toast, toast
    time.sleep(1)
    for window in (a, b):
        now = [i for i in window.annotations() if i.get("type") == "rectangle"][0]
        assert (now["x"], now["y"]) == (before["x"], before["y"]), (window.name, now, before)

    # A lets go (a press on the bare page): B may select it now.
    a.person.press_page(520, 250)
    b.wait(f"return !document.querySelector('{box}.held')", 30)
    b.person.press(box)
    b.wait(f"return !!document.querySelector('{box}.selected')", 10)
    b.person.press_page(520, 250)


def test_a_stopped_host_is_shown_as_not_answering_and_again_when_it_answers(office):
    a, b = office["a"], office["b"]
    b.close_modals()
    b.wait_text(f"Connected to {OFFICE}", 10)
    host = app_pid(a.app)
    os.kill(host, signal.SIGSTOP)
    stopped = time.monotonic()
    try:
        banner = b.wait("const e = document.querySelector('.office-banner.not-answering');"
                        "return e && e.textContent.trim()", 40)
        shown = time.monotonic() - stopped
        assert f"{OFFICE} is not answering" in banner, banner
        # A quiet office is asked twice a second and an unanswered question shows the
        # banner after 5 s: about 6 s, with room for the driver's own polling here.
        assert shown < 8, f"shown {shown:.1f} s after the host froze"
    finally:
        os.kill(host, signal.SIGCONT)
    banner = b.wait("const e = document.querySelector('.office-banner'); const t = e && e.textContent.trim();"
                    "return t && t.includes('answering again') && t", 60)
    assert banner == f"{OFFICE} is answering again.", banner
    b.wait_text(f"Connected to {OFFICE}", 20)


def test_an_editors_rotation_checks_out_and_saving_checks_in(office):
    a, b, library = office["a"], office["b"], office["library"]
    plan = library / "Plan.pdf"
    before = sha256(plan)
    b.open_library_document("Plan.pdf")
    b.wait_annotations(lambda items: any(i.get("type") == "highlight" for i in items), 15)

    # The rotation checks the document out: B's pill says so, A's names Ann.
    b.person.menu("view", "rotatePage")
    pill = b.wait("const p = document.querySelector('.checkout-pill.mine'); return p && p.textContent.trim()", 20)
    assert "Checked out to you" in pill, pill
    theirs = a.wait("const p = document.querySelector('.checkout-pill'); return p && p.textContent.trim()", 20)
    assert "Ann is changing the pages" in theirs, theirs

    # Saving checks it in: a new file in the library, whole, turned, the markup written in.
    b.person.keys("ctrl+s")
    wait_until(lambda: sha256(plan) != before, 30)
    b.wait("return !document.querySelector('.checkout-pill')", 20)
    a.wait("return !document.querySelector('.checkout-pill')", 20)
    subprocess.run(["qpdf", "--check", str(plan)], check=True, capture_output=True, timeout=30)
    page, annots = page_of(plan)
    assert page.get("/Rotate") == 90, page
    assert "/Highlight" in [x.get("/Subtype") for x in annots], annots

    # A follows the new version: its page is turned too.
    a.wait("const w = document.querySelector('.pdf-page-wrapper[data-page=\"1\"]');"
           "return w && w.getBoundingClientRect().width > w.getBoundingClientRect().height", 30)


def test_history_lists_the_versions_and_restores_one(office):
    b, library = office["b"], office["library"]
    plan = library / "Plan.pdf"
    b.close_modals()
    b.person.menu("file", "documentHistory")
    b.wait("return document.querySelectorAll('.modal-panel .versions .version').length >= 2", 20)
    numbers = b.js("return [...document.querySelectorAll('.modal-panel .versions .version .number')]"
                   ".map(e => e.textContent.trim())")
    assert "Version 1" in numbers and "Version 2" in numbers, numbers
    turned = sha256(plan)
    # Version 1's row: its Restore, then the question box's Restore.
    b.wait(MARK_JS, 10, ".modal-panel .versions .version", "Version 1", "version-one")
    b.person.press("[data-e2e=version-one] .actions button:last-child")
    answer(b.env, "Restore an earlier version", "Tab", "space")
    wait_until(lambda: sha256(plan) != turned, 30)
    subprocess.run(["qpdf", "--check", str(plan)], check=True, capture_output=True, timeout=30)
    page, _ = page_of(plan)
    assert page.get("/Rotate", 0) == 0, page
    b.wait_text("Version 1 has been restored as version 3", 20)
    b.wait("return document.querySelectorAll('.modal-panel .versions .version').length >= 3", 20)

    # Version 2 opens as a copy of B's own: its very bytes, under its own name.
    b.wait(MARK_JS, 10, ".modal-panel .versions .version", "Version 2", "version-two")
    b.person.press("[data-e2e=version-two] .actions button:first-child")
    b.wait("return [...document.querySelectorAll('.gtk-tab')].some(t => t.textContent.includes('Plan (version 2).pdf'))",
           20)
    b.close_modals()
    digest = b.app.execute_async("const done = arguments[0]; window.__vellumo.documentDigest().then(done, e => done(String(e)))")
    assert digest == turned


def sign_in_again(b, login="ann"):
    """B signs in once more to the office it has paired with."""
    b.sharing()
    b.tab("Connect to an office")
    b.press_text(".modal-panel .known button", "Sign in")
    b.fill_text(".modal-panel form.sign-in input[autocomplete=username]", login)
    b.fill_text(".modal-panel form.sign-in input[type=password]", PASSWORD)
    b.press_text(".modal-panel form.sign-in button[type=submit]", "Connect")
    b.wait_text(f"Connected to {OFFICE}", 30)
    b.close_modals()


def test_marks_drawn_offline_reach_the_office_on_reconnect(office):
    a, b = office["a"], office["b"]
    a.open_library_document("Plan.pdf")
    b.open_library_document("Plan.pdf")
    a.wait("return !!document.querySelector('.pdf-page-wrapper[data-page=\"1\"]')", 10)
    # A circle of A's, live in both windows.
    a.person.choose_tool("toolCircle")
    a.person.drag_page((100, 300), (180, 360))
    wait_until(lambda: count_of(a, "circle") == 1, 10)
    wait_until(lambda: count_of(b, "circle") == 1, 15)
    highlights, rectangles = count_of(a, "highlight"), count_of(a, "rectangle")

    # A stops sharing; B is told, and draws a rectangle while away.
    a.sharing()
    a.tab("Host from this computer")
    a.press_text(".modal-panel button", "Stop sharing")
    a.wait_text("Start sharing", 20)
    a.close_modals()
    wait_until(lambda: b.app.invoke("share_status")["ok"]["session"] is None, 20)
    answer(b.env, "Connection lost", "Return")
    b.person.choose_tool("toolRectangle")
    b.person.drag_page((320, 300), (420, 380))
    wait_until(lambda: count_of(b, "rectangle") == rectangles + 1, 10)
    time.sleep(1)
    assert count_of(a, "rectangle") == rectangles

    # A shares again; B signs in: B's rectangle reaches A, nothing of A's is lost.
    a.sharing()
    a.tab("Host from this computer")
    a.press_text(".modal-panel button", "Start sharing")
    a.wait_text("Stop sharing", 20)
    a.close_modals()
    sign_in_again(b)
    wait_until(lambda: count_of(a, "rectangle") == rectangles + 1, 20)
    time.sleep(1)
    assert count_of(a, "circle") == 1 and count_of(a, "highlight") == highlights
    assert count_of(b, "circle") == 1 and count_of(b, "highlight") == highlights
    assert count_of(b, "rectangle") == rectangles + 1


UPRIGHT_JS = ("return (w => w.getBoundingClientRect().width < w.getBoundingClientRect().height)"
              "(document.querySelector('.pdf-page-wrapper[data-page=\"1\"]'))")


def test_a_lapsed_check_out_is_taken_again_and_keeps_the_page_change(office):
    """B turns a page (checked out), then B's program stands still past the
    120 s lease while A looks at the library (the office drops the lease); on
    resume B's renewal is told it lapsed, B checks out again on the same
    version, keeps its turned page, and Save checks it in."""
    a, b, library = office["a"], office["b"], office["library"]
    plan = library / "Plan.pdf"
    a.open_library_document("Plan.pdf")
    b.open_library_document("Plan.pdf")
    upright = b.js(UPRIGHT_JS)
    b.person.menu("view", "rotatePage")
    b.wait("return !!document.querySelector('.checkout-pill.mine')", 20)
    a.wait("return document.querySelector('.checkout-pill')?.textContent.includes('Ann')", 20)

    pid = app_pid(b.app)
    os.kill(pid, signal.SIGSTOP)
    try:
        time.sleep(123)
        # A looks at the library: the lease has run out and the office drops it.
        a.close_modals()
        a.person.menu("file", "officeLibrary")
        a.wait("return !!document.querySelector('.modal-panel .doc-row')", 20)
        a.close_modals()
        a.wait("return !document.querySelector('.checkout-pill')", 20)
    finally:
        os.kill(pid, signal.SIGCONT)
    # B's next renewal hears of the lapse and checks out again, the turn kept.
    a.wait("return document.querySelector('.checkout-pill')?.textContent.includes('Ann')", 60)
    b.wait("return !!document.querySelector('.checkout-pill.mine')", 10)
    assert b.js(UPRIGHT_JS) != upright
    before = sha256(plan)
    b.person.keys("ctrl+s")
    wait_until(lambda: sha256(plan) != before, 30)
    subprocess.run(["qpdf", "--check", str(plan)], check=True, capture_output=True, timeout=30)
    assert page_of(plan)[0].get("/Rotate", 0) == 90
    b.wait("return !document.querySelector('.checkout-pill')", 20)


def test_a_reviewers_rotation_comes_back(office):
    a, b, library = office["a"], office["b"], office["library"]
    plan = library / "Plan.pdf"
    before = sha256(plan)
    b.sharing()
    b.tab("Connect to an office")
    b.press_text(".modal-panel button", "Disconnect")
    b.wait("return !!document.querySelector('.modal-panel .known')", 20)
    b.close_modals()
    sign_in_again(b, "rob")
    b.wait_text("Connected to Studio as Rob", 20)
    b.open_library_document("Plan.pdf")
    upright = b.js(UPRIGHT_JS)

    b.person.menu("view", "rotatePage")
    toast = b.wait("const t = document.querySelector('.office-toast'); return t && t.textContent.trim()", 20)
    assert "Only Editors can change the pages" in toast, toast
    b.wait(f"return ({UPRIGHT_JS.replace('return ', '')}) === arguments[0]", 20, upright)
    assert not b.js("return !!document.querySelector('.checkout-pill')")
    assert not a.js("return !!document.querySelector('.checkout-pill')")
    assert sha256(plan) == before


def test_a_replacement_host_of_the_same_name_gets_nothing_of_office_a(office):
    a, b, root = office["a"], office["b"], office["root"]
    b.open_library_document("Plan.pdf")
    first = b.app.invoke("share_status")["ok"]["known_hosts"][0]["fingerprint"]

    # A goes away; C starts on the same computer: another data folder, the same office name.
    office["windows"].remove(a)
    a.close()
    library = root / "library-c"
    library.mkdir()
    make_library(library)
    before = {p.name: sha256(p) for p in library.glob("*.pdf")}
    c = Window("C", root / "c", office["displays"][0], office["bus"])
    office["windows"].append(c)
    assert "ok" in c.app.invoke("share_set_library", {"folder": str(library)})
    assert "ok" in c.app.invoke("share_set_office_name", {"name": OFFICE})
    assert "ok" in c.app.invoke("share_add_person", {"login": "ann", "displayName": "Ann", "role": "editor",
                                                     "password": PASSWORD})
    c.sharing()
    c.tab("Host from this computer")
    c.press_text(".modal-panel button", "Start sharing")
    c.press_text(".modal-panel button", "Add a computer")
    code = c.wait("const e = document.querySelector('.code-card .code'); return e && e.textContent.trim()", 20)
    address = c.wait("const s = [...document.querySelectorAll('.modal-panel .card .small')]"
                     ".map(e => e.textContent).find(t => /:\\d+ ·/.test(t));"
                     "return s && s.split(' · ')[0].trim()", 20)
    port = int(address.rsplit(":", 1)[1])
    served = served_fingerprint(port)
    assert served.upper() != first.replace(":", "").upper()

    # B pairs with C and signs in, then saves office A's document: refused, nothing sent.
    wait_until(lambda: b.app.invoke("share_status")["ok"]["session"] is None, 20)
    answer(b.env, "Connection lost", "Return")
    b.sharing()
    b.tab("Connect to an office")
    b.press_text(".modal-panel button", "Pair by address")
    b.fill_text(".modal-panel input.address", f"127.0.0.1:{port}")
    b.fill_text(".modal-panel input.code", code)
    b.press_text(".modal-panel button[type=submit]", "Pair")
    b.wait("return !!document.querySelector('.modal-panel form.sign-in')", 30)
    b.fill_text(".modal-panel form.sign-in input[autocomplete=username]", "ann")
    b.fill_text(".modal-panel form.sign-in input[type=password]", PASSWORD)
    b.press_text(".modal-panel form.sign-in button[type=submit]", "Connect")
    b.wait_text(f"Connected to {OFFICE}", 30)
    assert fingerprint_shown(b) == served[:16]
    b.close_modals()

    # A change of the pages is not checked out from C, and Save is refused with the offer of a copy.
    b.person.menu("view", "rotatePage")
    time.sleep(2)
    assert not b.js("return !!document.querySelector('.checkout-pill')")
    b.person.keys("ctrl+s")
    wait_for_window(b.env, "Not saved to the office", 30)
    answer(b.env, "Not saved to the office", "Escape")
    time.sleep(1)
    assert {p.name: sha256(p) for p in library.glob("*.pdf")} == before
    # Nor did any of B's marks reach C's document of the same name.
    c.open_library_document("Plan.pdf")
    time.sleep(1)
    assert c.annotations() == []
    status = c.app.invoke("share_status")["ok"]
    assert status["hosting"]["on"]


