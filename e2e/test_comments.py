"""Comments and links made from selected text in the real window, the pointer
driven by xdotool: two words selected by a drag on an unturned page and on a
qpdf --rotate=+90 copy, "Comment" from the text menu, a note typed and saved
with Ctrl+Enter, the document saved with Ctrl+S and read back with qpdf --json
(a /Highlight holding the note, its quad over the words pdftotext -bbox
finds); the comment's bubble clicked to open it again (and in the saved file opened anew), its change undone in
one step, and opened from the keyboard; a link from a selection whose address entry refuses a javascript:
address and stores the https one only; words selected across two lines
marked by the toolbar's highlight button (two /Highlight records of one group
over the words, nothing added when pressed again over the same words)."""
import json
import subprocess
import time

import pytest

from conftest import start, wait_until, xdotool
from person import (Person, annotations, marks_shown, open_through_prompts, save_with_keys, wait_for_picture,
                    words)
from test_viewer_layers import variant

WRAPPER_JS = """
const r = document.querySelector(".pdf-page-wrapper[data-page='1']").getBoundingClientRect();
return [r.left, r.top, r.width, r.height];
"""


def reader(app, rotation):
    """A person at page 1, its text laid over its picture and in the middle of
    the view; `rotation` is how the page is shown."""
    app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\").length > 0", 30)
    person = Person(app)
    app.execute("[...document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\")]"
                "[0].scrollIntoView({block: 'center'})")
    time.sleep(0.5)
    person.rotation = rotation
    return person


# How far into a word a drag starts, in points: the text laid over a turned
# page may stand up to 2.5 points from where pdftotext finds its words, and a
# press in the space before a word starts the selection there.
INTO_WORD = 3


def drag_over_text(page, a, b):
    page.drag_page(a, b, pause=0.05, rotation=page.rotation)


def select_two_words(page, box):
    """Drags over "beta gamma" of the first line with the select tool."""
    beta, gamma = box["beta"], box["gamma"]
    mid = (beta[1] + beta[3]) / 2
    drag_over_text(page, (beta[0] + INTO_WORD, mid), (gamma[2] - 1, mid))
    page.app.wait_for("return document.getSelection().toString().includes('gamm')", 10)


def note_of(app):
    return app.execute("const b = document.querySelector('.comment-indicator'); return b && b.title")


@pytest.mark.parametrize("name", ["plain", "turned90"])
def test_a_comment_on_two_selected_words(app_env, tmp_path, name):
    pdf, unturned = variant(tmp_path, name)
    rotation = int(name[6:]) if name.startswith("turned") else 0
    box = words(unturned or pdf)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\").length >= 3", 30)
        page = reader(app, rotation)
        select_two_words(page, box)
        # The text menu on the selection, then its "Comment".
        xdotool(app_env, "click", "3")
        page.press(".context-menu [data-action=comment]")
        app.wait_for("return document.activeElement?.classList.contains('note-editor-text')", 10)
        assert "Add Comment" in app.execute("return document.querySelector('.note-editor').textContent")
        page.type("Check this")
        page.keys("ctrl+Return")
        wait_until(lambda: note_of(app) == "Check this", 10)

        # The bubble opens the comment again; the change is one undo step.
        page.press(".comment-indicator")
        app.wait_for("return document.activeElement?.classList.contains('note-editor-text')", 10)
        assert app.execute("return document.activeElement.value") == "Check this"
        assert "Edit Comment" in app.execute("return document.querySelector('.note-editor').textContent")
        page.keys("ctrl+a")
        page.type("Checked")
        page.keys("ctrl+Return")
        wait_until(lambda: note_of(app) == "Checked", 10)
        app.wait_for("return !document.querySelector('.note-editor')", 5)
        page.keys("ctrl+z")
        wait_until(lambda: note_of(app) == "Check this", 10)
        assert marks_shown(app, "comment") == 1
        # From the keyboard: the bubble takes the focus, Enter opens it, Escape closes.
        app.execute("document.querySelector('.comment-indicator').focus()")
        page.keys("Return")
        app.wait_for("return document.activeElement?.value === 'Check this'", 10)
        page.keys("Escape")
        app.wait_for("return !document.querySelector('.note-editor')", 5)
        save_with_keys(app, pdf)
    finally:
        app.close()

    # The saved file opened again: its comment's bubble opens the note.
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return !!document.querySelector('.comment-indicator')", 30)
        page = reader(app, rotation)
        page.press(".comment-indicator")
        app.wait_for("return document.activeElement?.value === 'Check this'", 10)
    finally:
        app.close()

    notes = [a for a in annotations(pdf) if a.get("/Subtype") == "/Highlight"]
    assert len(notes) == 1, annotations(pdf)
    assert notes[0].get("/Contents") == "u:Check this", notes[0]
    # The quad lies over the two words, in the page's own (unrotated) frame.
    x1, top, x2, _, _, bottom, _, _ = notes[0]["/QuadPoints"]
    beta, gamma = box["beta"], box["gamma"]
    assert abs(x1 - beta[0]) < 4 and abs(x2 - gamma[2]) < 4, (notes[0]["/QuadPoints"], beta, gamma)
    assert bottom <= 792 - (beta[1] + beta[3]) / 2 <= top, (notes[0]["/QuadPoints"], beta)
    assert top - bottom < 40


@pytest.mark.parametrize("name", ["plain", "turned90"])
def test_a_link_from_a_selection_stores_only_web_addresses(app_env, tmp_path, name):
    pdf, unturned = variant(tmp_path, name)
    rotation = int(name[6:]) if name.startswith("turned") else 0
    box = words(unturned or pdf)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\").length >= 3", 30)
        page = reader(app, rotation)
        select_two_words(page, box)
        # The link tool from the toolbar takes the selection over.
        page.press(".toolbar [data-tool=link]")
        app.wait_for("return document.activeElement?.id === 'link-address'", 10)
        assert app.execute("return document.querySelectorAll('.link-target-row').length") == 1
        page.type("javascript:alert(1)")
        page.keys("Return")
        app.wait_for("return !!document.querySelector('.link-entry [role=alert]')", 5)
        assert app.execute("return document.querySelectorAll('.annotation.link').length") == 0
        page.keys("ctrl+a")
        page.type("example.org/page")
        page.keys("Return")
        wait_until(lambda: app.execute("return document.querySelectorAll('.annotation.link').length") == 1, 10)
        save_with_keys(app, pdf)
    finally:
        app.close()

    links = [a for a in annotations(pdf) if a.get("/Subtype") == "/Link"]
    assert len(links) == 1, annotations(pdf)
    assert links[0]["/A"]["/URI"] == "u:https://example.org/page", links[0]
    assert "javascript" not in json.dumps(annotations(pdf))
    llx, lly, urx, ury = links[0]["/Rect"]
    beta, gamma = box["beta"], box["gamma"]
    assert abs(llx - beta[0]) < 4 and abs(urx - gamma[2]) < 4, (links[0]["/Rect"], beta, gamma)
    assert lly <= 792 - (beta[1] + beta[3]) / 2 <= ury


def stored_records(pdf):
    """The program's own records of page 1, kept in the Info dictionary's entry of its own."""
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", str(pdf)],
                                     capture_output=True, text=True, check=True).stdout)
    trailer, objects = data["qpdf"][1]["trailer"]["value"], data["qpdf"][1]
    info = objects["obj:" + trailer["/Info"]]["value"]
    records = info["/VellumoAnnotations"][2:]
    return json.loads(records[records.index(":") + 1:])["1"]


def first_mark_bottom(app, rotation):
    """The lower edge of the first line's highlight, in the unrotated page's units."""
    left, bottom, wl, wt, ww = app.execute(
        "const r = document.querySelector('.annotation.highlight').getBoundingClientRect();"
        "const w = document.querySelector(\".pdf-page-wrapper[data-page='1']\").getBoundingClientRect();"
        "return [r.left, r.bottom, w.left, w.top, w.width]")
    zoom = ww / (792 if rotation in (90, 270) else 612)
    return {0: (bottom - wt) / zoom, 90: 792 - (left - wl) / zoom}[rotation]


def settled(app):
    """Waits until the page stops moving (a tool's settings bar coming or going shifts it)."""
    last = None
    for _ in range(50):
        now = app.execute(WRAPPER_JS)
        if now == last:
            return
        last = now
        time.sleep(0.2)


def highlights(app):
    return marks_shown(app, "highlight")


@pytest.mark.parametrize("name", ["plain", "turned90"])
def test_selected_lines_highlighted_from_the_toolbar(app_env, tmp_path, name):
    pdf, unturned = variant(tmp_path, name)
    rotation = int(name[6:]) if name.startswith("turned") else 0
    box = words(unturned or pdf)
    beta, epsilon = box["beta"], box["epsilon"]

    def select_across(page, press_y=(beta[1] + beta[3]) / 2):
        """From the start of "beta" on the first line to the end of "epsilon" on the second."""
        drag_over_text(page, (beta[0] + INTO_WORD, press_y), (epsilon[2] - 1, (epsilon[1] + epsilon[3]) / 2))
        page.app.wait_for("return document.getSelection().toString().includes('epsilo')", 10)

    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\").length >= 3", 30)
        page = reader(app, rotation)
        settled(app)
        select_across(page)
        page.press(".toolbar [data-tool=highlight]")
        wait_until(lambda: highlights(app) == 2, 10)
        app.wait_for("return document.getSelection().isCollapsed", 5)
        # The same words once more: the button adds nothing over them.
        # A press on a mark picks the mark, so this drag starts on the first line's
        # text just below its highlight.
        page.press(".toolbar [data-tool=select]")
        app.wait_for("return !!document.querySelector('.toolbar [data-tool=select][aria-pressed=true]')", 5)
        settled(app)
        select_across(page, first_mark_bottom(app, rotation) + 1.5)
        page.press(".toolbar [data-tool=highlight]")
        app.wait_for("return document.getSelection().isCollapsed", 5)
        time.sleep(0.5)
        assert highlights(app) == 2
        save_with_keys(app, pdf)
    finally:
        app.close()

    marks = sorted((a for a in annotations(pdf) if a.get("/Subtype") == "/Highlight"),
                   key=lambda a: -a["/QuadPoints"][1])
    assert len(marks) == 2, annotations(pdf)
    # Each quad over its line's selected words, in the page's own (unrotated) frame.
    for mark, first, last in zip(marks, (beta, box["Delta"]), (box["gamma"], epsilon)):
        x1, top, x2, _, _, bottom, _, _ = mark["/QuadPoints"]
        assert abs(x1 - first[0]) < 4 and abs(x2 - last[2]) < 4, (mark["/QuadPoints"], first, last)
        assert bottom <= 792 - (first[1] + first[3]) / 2 <= top and top - bottom < 40, mark["/QuadPoints"]
    stored = [r for r in stored_records(pdf) if r["type"] == "highlight"]
    assert len(stored) == 2 and stored[0].get("groupId") and stored[0]["groupId"] == stored[1]["groupId"], stored
