"""Editing printed page text in the real window, by pointer and keys
(xdotool): the text menu's "Edit Whole Paragraph" covers a three-line
paragraph and sets one text box as wide as it in the matched bold font;
typing past the paragraph's room shows the warning, which goes when the box
is left; one Ctrl+Z takes the cover and the box away together; the
text-editing tool replaces a white word on a dark blue band with a dark blue
cover and white text; a press between two paragraphs adds nothing and says
why. The saved file passes qpdf --check, shows the new words where the old
ones were, and the old words under the covers have left the page's content."""
import subprocess
import time

from conftest import start, wait_until
from person import Person, annotations, open_through_prompts, save_with_keys, wait_for_picture
from text_pages import content_words, placed, under

PARA_A = ["Alpha bravo charlie delta echo", "foxtrot golf hotel india juliet", "kilo lima mike"]
PARA_B = ["November oscar papa quebec romeo", "sierra tango uniform victor", "whiskey xray yankee"]


def fixture(path):
    """A letter page: two paragraphs of 14 pt Helvetica-Bold (17 pt apart,
    baselines from 700 and from 620) and a dark blue band at 380..410 with
    the white word "Bannerword"."""
    def paragraph(top, lines):
        return " ".join(f"72 {top - 17 * i} moveto ({line}) show" for i, line in enumerate(lines))
    ps = path.with_suffix(".ps")
    ps.write_text(
        "<< /PageSize [612 792] >> setpagedevice /Helvetica-Bold findfont 14 scalefont setfont "
        f"{paragraph(700, PARA_A)} {paragraph(620, PARA_B)} "
        "0 0 0.545 setrgbcolor 60 380 300 30 rectfill 1 1 1 setrgbcolor 72 390 moveto (Bannerword) show "
        "showpage")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def marks(app):
    return app.execute("return window.__vellumo.annotations()")


def pixel(pdf, x, y):
    """The colour of the page at (x, y) points from the top-left, at 72 dpi."""
    out = subprocess.run(["pdftoppm", "-r", "72", "-x", str(x), "-y", str(y), "-W", "1", "-H", "1",
                          "-singlefile", str(pdf)], capture_output=True, check=True).stdout
    return tuple(out[-3:])


def test_edit_paragraph_and_words(app_env, tmp_path):
    pdf = fixture(tmp_path / "paragraphs.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\").length >= 7", 30)
        person = Person(app)

        # A selection from A's last line into B's first: its middle lies between
        # the two paragraphs, so nothing is added and the window says why.
        person.drag_page((80, 121), (150, 167))
        app.wait_for("return document.getSelection().toString().includes('November')", 10)
        person.press_at(*person.on_page(120, 144), button=3)
        person.press("[data-action=edit-paragraph]", timeout=10)
        notice = app.wait_for("const n = document.querySelector('.paragraph-notice'); return n && n.textContent", 10)
        assert notice.strip() == "Could not tell which paragraph that is. Try selecting somewhere in the middle of it."
        assert marks(app) == []

        # Select words of paragraph A's middle line (baseline 683: 109 from the top) and ask for the menu.
        person.drag_page((80, 104), (200, 104))
        app.wait_for("return document.getSelection().toString().length > 3", 10)
        person.press_at(*person.on_page(140, 104), button=3)
        person.press("[data-action=edit-paragraph]", timeout=10)
        found = wait_until(lambda: (m := marks(app)) and len(m) == 2 and m, 15)
        cover, box = found
        assert cover["type"] == "rectangle" and cover["locked"] and cover["color"] == "#FFFFFF"
        assert box["type"] == "text" and box["content"] == " ".join(PARA_A)
        assert (box["fontFamily"], box["fontWeight"], box["fontSize"], box["color"]) == \
            ("Helvetica", "bold", 14, "#000000")
        # The cover: the paragraph from 0.9 em above its first baseline. The
        # box: its text starts on the paragraph's first baseline, inside the
        # box's 2-point margin, and wraps at the paragraph's width.
        assert abs(cover["x"] - 72) < 1 and abs(cover["y"] - (792 - 700 - 12.6)) < 1
        assert abs(box["x"] - 70) < 1 and abs(box["y"] - (792 - 700 - 14 - 2)) < 1
        assert abs(box["width"] - cover["width"] - 4) < 0.01
        assert app.execute("return !document.querySelector('.reflow-banner')")

        # Typing on past the paragraph's three lines shows the warning.
        # A press on the box shows its font settings above the page, which moves
        # the page down: the double press goes where the box is then.
        person.press_at(*person.on_page(100, 104))
        wait_until(lambda: (a := person.on_page(100, 104)) == (time.sleep(0.4) or person.on_page(100, 104)) and a, 10)
        person.press_at(*person.on_page(100, 104), repeat=2)
        app.wait_for("return !!document.querySelector('.text-annotation-editor')", 10)
        person.keys("ctrl+End")
        person.type(" and then a good many more words than the paragraph ever had room for")
        banner = app.wait_for("const b = document.querySelector('.reflow-banner'); return b && b.textContent", 10)
        assert "3 more lines" in banner

        # Leaving the box (a press on the empty page) removes it for good.
        person.press_at(*person.on_page(450, 300))
        app.wait_for("return !document.querySelector('.reflow-banner')", 10)
        wait_until(lambda: "room for" in marks(app)[1]["content"], 10)
        person.press_at(*person.on_page(100, 104))
        time.sleep(0.5)
        assert app.execute("return !document.querySelector('.reflow-banner')")

        # Undo: the typing, then the cover and the box together.
        person.press_at(*person.on_page(450, 300))
        person.keys("ctrl+z")
        wait_until(lambda: marks(app)[1]["content"] == " ".join(PARA_A), 10)
        person.keys("ctrl+z")
        wait_until(lambda: marks(app) == [], 10)
        person.keys("ctrl+y")
        wait_until(lambda: len(marks(app)) == 2, 10)

        # The text-editing tool: a white word on the blue band.
        person.press("[data-tool=edit-text]")
        app.wait_for("return window.__vellumo.currentTool() === 'edit-text'", 5)
        person.drag_page((74, 397), (150, 397))
        found = wait_until(lambda: (m := marks(app)) and len(m) == 4 and m, 15)
        band_cover, band_text = found[2], found[3]
        assert band_cover["color"] == "#00008B" and band_text["color"] == "#FFFFFF"
        assert band_text["content"] == "Bannerword"
        assert app.execute("return window.__vellumo.currentTool()") == "select"

        save_with_keys(app, pdf)
    finally:
        app.close()

    subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
    kinds = sorted(a.get("/Subtype") for a in annotations(pdf))
    assert kinds == ["/FreeText", "/FreeText", "/Square", "/Square"]
    # The old words under the covers left the page; the other paragraph stayed.
    content = [w[0] for w in content_words(pdf)]
    assert content == " ".join(PARA_B).split(), content
    text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    assert text.count("Bannerword") == 1 and text.count("kilo lima mike") == 1, text
    # On the page: the band's cover is its own blue, the words white over it.
    assert pixel(pdf, 300, 395)[2] > 120 and pixel(pdf, 300, 395)[0] < 20


# On pages from LibreOffice and Ghostscript (text_pages): the replaced text is
# drawn whole, in the viewer and in the saved file, and nothing else changes.

import shutil

import pytest

from text_pages import (PRODUCERS, VOLUNTEERS, annotation_words, changes_outside, inside, own_boxes, picture,
                        same_line, word_boxes)


def find_word(words, text, after=None):
    """The first of poppler's words reading `text` (below `after`'s line, when given)."""
    return next(w for w in words if w[0] == text and (after is None or w[2] > after[2] + 1))


def open_page(app_env, pdf):
    app = start(app_env, str(pdf))
    open_through_prompts(app)
    wait_for_picture(app)
    app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\").length >= 5", 30)
    return app, Person(app)


def leave_editor(app, person):
    """A press on the empty page: the editor commits and the box is no longer selected."""
    person.press_at(*person.on_page(450, 400))
    app.wait_for("return !document.querySelector('.text-annotation-editor')", 10)


def open_editor(app, person, x, y):
    """Presses the selected text box (the page moves under its font settings), then twice to edit it."""
    person.press_at(*person.on_page(x, y))
    wait_until(lambda: (a := person.on_page(x, y)) == (time.sleep(0.4) or person.on_page(x, y)) and a, 10)
    person.press_at(*person.on_page(x, y), repeat=2)
    app.wait_for("return !!document.querySelector('.text-annotation-editor')", 10)


@pytest.mark.parametrize("producer", sorted(PRODUCERS))
def test_edited_paragraph_and_word_are_drawn_whole_where_they_were(app_env, tmp_path, producer):
    pdf = PRODUCERS[producer](tmp_path)
    original = tmp_path / "original.pdf"
    shutil.copy(pdf, original)
    before = word_boxes(original)
    volunteers = find_word(before, "Volunteers")
    # A word far along its line, where a width that is not the font's own strays most.
    at = [w[0] for w in before].index("northern")
    the, northern, ridge = before[at - 1:at + 2]
    app, person = open_page(app_env, pdf)
    try:
        # "Edit Whole Paragraph" on the two-line paragraph, then one word changed.
        y = (volunteers[2] + volunteers[4]) / 2
        person.drag_page((volunteers[1] + 30, y), (volunteers[1] + 200, y))
        app.wait_for("return document.getSelection().toString().length > 10", 10)
        person.press_at(*person.on_page(volunteers[1] + 120, y), button=3)
        person.press("[data-action=edit-paragraph]", timeout=10)
        found = wait_until(lambda: (m := marks(app)) and len(m) == 2 and m, 15)
        assert found[1]["content"] == VOLUNTEERS
        open_editor(app, person, volunteers[1] + 120, y)
        person.keys("ctrl+End", *["BackSpace"] * len("spring."))
        more = ("summertime. Every gauge was read again in the autumn and the notes were filed with the valley "
                "office for the year to come.")
        person.type(more)
        # A line more than the paragraph had: the warning says so, and the box grows to hold it.
        banner = app.wait_for("const b = document.querySelector('.reflow-banner'); return b && b.textContent", 10)
        assert "1 more line" in banner
        leave_editor(app, person)
        paragraph_text = VOLUNTEERS.replace("spring.", more)
        wait_until(lambda: marks(app)[1]["content"] == paragraph_text, 10)

        # "Edit" on one word selected with the space before it: the cover is
        # the word's own, from its glyphs, and the box holds the word alone.
        y = (northern[2] + northern[4]) / 2
        person.drag_page((the[3] + 0.8, y), (northern[3] - 0.2, y))
        app.wait_for("return document.getSelection().toString().trim().length >= 5", 10)
        person.press_at(*person.on_page((northern[1] + northern[3]) / 2, y), button=3)
        person.press("[data-action=edit]", timeout=10)
        found = wait_until(lambda: (m := marks(app)) and len(m) == 4 and m, 15)
        word_cover, word_box = found[2], found[3]
        assert word_box["content"] == "northern"
        # Over the word's glyphs and a tenth of an em beside them, not the space before.
        left, right = word_cover["x"], word_cover["x"] + word_cover["width"]
        assert northern[1] - 1.5 <= left <= northern[1] and northern[3] <= right <= northern[3] + 1.5, \
            (left, right, northern)
        open_editor(app, person, (northern[1] + northern[3]) / 2, y)
        person.keys("ctrl+a")
        person.type("eastern")
        leave_editor(app, person)
        wait_until(lambda: marks(app)[3]["content"] == "eastern", 10)

        # The viewer shows every line of the paragraph's box.
        lines = app.execute(
            "const c = [...document.querySelectorAll('.annotation.text .text-annotation-content')]"
            ".find(e => e.textContent.includes('Volunteers')); const box = c.getBoundingClientRect();"
            "return [...c.querySelectorAll('.text-line')].map(l => { const r = l.getBoundingClientRect();"
            "  return [l.textContent, r.left >= box.left - 0.5 && r.right <= box.right + 0.5 && r.bottom <= box.bottom + 0.5]; });")
        assert " ".join(t for t, _ in lines) == paragraph_text and all(whole for _, whole in lines), lines
        save_with_keys(app, pdf)
    finally:
        app.close()

    after = word_boxes(pdf)
    boxes = own_boxes(pdf)
    texts = [b[1:] for b in boxes if b[0] == "/FreeText"]
    # Every word of the two boxes is in the saved page, inside its box: none
    # past its end, no line below its bottom, descenders included (poppler's
    # word boxes reach down by the font's descent).
    new = annotation_words(pdf)
    assert sorted(w[0] for w in new) == sorted(paragraph_text.split() + ["eastern"]), new
    for w in new:
        assert any(inside(w, box) for box in texts), (w, texts)
    # Where the old words stood: the first word on the old one, the new word on "northern".
    eastern = find_word(new, "eastern")
    first = find_word(new, "Volunteers")
    for now, then in ((eastern, northern), (first, volunteers)):
        assert abs(now[1] - then[1]) < 1.5 and same_line(now, then), (now, then)
    # The old words under the covers left the page's content, every other
    # word stayed where it was; the neighbours of the word are drawn as they
    # were, and nothing changed outside the boxes.
    covers = [b[1:] for b in boxes if b[0] == "/Square"]
    content = content_words(pdf)
    assert placed(content) == placed(w for w in before if not under(w, covers)), (content, covers)
    assert "northern" not in [w[0] for w in after] and "Volunteers" not in [w[0] for w in content]
    drawn, saved = picture(original, 144), picture(pdf, 144)
    assert changes_outside(drawn, saved, [b[1:] for b in boxes], dpi=144) == []
    changed = changes_outside(drawn, saved, [], dpi=144)
    for word in (the, ridge):
        assert not [p for p in changed if word[1] * 2 <= p[0] <= word[3] * 2 and word[2] * 2 <= p[1] <= word[4] * 2], word
