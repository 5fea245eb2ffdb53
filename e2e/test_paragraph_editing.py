"""Editing printed page text in the real window, by pointer and keys
(xdotool): the text menu's "Edit Whole Paragraph" covers a three-line
paragraph and sets one text box as wide as it in the matched bold font;
typing past the paragraph's room shows the warning, which goes when the box
is left; one Ctrl+Z takes the cover and the box away together; the
text-editing tool replaces a white word on a dark blue band with a dark blue
cover and white text; a press between two paragraphs adds nothing and says
why. The saved file passes qpdf --check, shows the new words where the old
ones were, and still holds the old words (only covered)."""
import subprocess
import time

from conftest import start, wait_until
from person import Person, annotations, open_through_prompts, save_with_keys, wait_for_picture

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
        # As wide as the paragraph's longest line; from 0.9 em above its first baseline.
        assert abs(box["x"] - 72) < 1 and abs(box["y"] - (792 - 700 - 12.6)) < 1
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
    # The old words are only covered: still in the file for copying and search.
    text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    assert "Bannerword" in text and "kilo lima mike" in text
    # On the page: the band's cover is its own blue, the words white over it.
    assert pixel(pdf, 300, 395)[2] > 120 and pixel(pdf, 300, 395)[0] < 20
