"""Redaction in the real window, driven by the person and keys through xdotool:
a mark drawn with the redaction tool over a word, a bookmark renamed in the
sidebar, then Save & Flatten answering the question with Apply: the saved copy
has no text under the mark, a black box there and the renamed bookmark. And
printing to a cups-pdf printer without applying: the printed page shows the
black box where the word was."""
import re
import subprocess
import time

from conftest import start, wait_for_window, wait_until, xdotool
from person import Person, answer, open_through_prompts, text_in, type_path_and_accept, wait_for_picture

# The mark, in points from the page's top-left corner: over "Secret one" on page 1.
MARK = (60, 66, 260, 100)
SECRET = (72, 70, 120, 26)


# Whether page 1's text layer (once drawn) holds "Secret" is SECRET.
TEXT_LAYER_HAS_SECRET = """
const items = [...document.querySelectorAll(".pdf-page-wrapper[data-page='1'] .text-layer-item")];
return items.length > 0 && items.some(i => i.textContent.includes('Secret')) === SECRET
  || items.length === 0 && !SECRET && !!document.querySelector(".pdf-page-wrapper[data-page='1'] canvas");
"""


def words_pdf(path):
    """Two Letter pages: "Secret one" and "Public one" on page 1, a bookmark on each page."""
    ps = path.with_suffix(".ps")
    ps.write_text(
        "<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 24 scalefont setfont "
        "72 700 moveto (Secret one) show 72 600 moveto (Public one) show showpage "
        "72 700 moveto (Page two) show showpage "
        "[/Title (First bookmark) /Page 1 /OUT pdfmark [/Title (Second bookmark) /Page 2 /OUT pdfmark\n")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def mark_the_secret(app, env):
    """Chooses the redaction tool and drags a mark over "Secret one"."""
    open_through_prompts(app)
    wait_for_picture(app)
    person = Person(app, env)
    person.press("[data-tool=redact]")
    app.wait_for("return !!document.querySelector('.tool-layer')", 5)
    person.drag_page(MARK[:2], MARK[2:])
    app.wait_for("return document.querySelectorAll('.annotation-layer .annotation.redaction').length === 1", 10)
    # The first mark of a document says, in passing, that it only covers.
    app.wait_for("return document.querySelector('[data-testid=passing-notice]')?.textContent.trim()"
                 ".startsWith('Redaction marks only cover the content on screen')", 10)
    return person


def darkness(path, page, box, tmp_path, tag):
    """The mean grey (0 black … 255 white) of a box of a page, rendered at 72 dpi."""
    x, y, w, h = box
    out = tmp_path / tag
    subprocess.run(["pdftoppm", "-r", "72", "-gray", "-f", str(page), "-l", str(page), "-x", str(x), "-y", str(y),
                    "-W", str(w), "-H", str(h), "-singlefile", str(path), str(out)], check=True)
    data = out.with_suffix(".pgm").read_bytes()
    pixels = data[-w * h:]
    return sum(pixels) / len(pixels)


def test_save_and_flatten_applies_the_mark_and_keeps_the_renamed_bookmark(app_env, tmp_path):
    pdf = words_pdf(tmp_path / "secret.pdf")
    target = tmp_path / "flat" / "secret_flattened.pdf"
    target.parent.mkdir()
    app = start(app_env, str(pdf))
    try:
        person = mark_the_secret(app, app_env)
        # Rename the first bookmark in the sidebar's outline.
        person.press(".sidebar-tab:nth-child(2)")
        app.wait_for("return document.querySelectorAll('.outline-title').length === 2", 10)
        person.press(".outline-row:first-child .outline-title", repeat=2)
        app.wait_for("return !!document.querySelector('.outline-rename')", 5)
        person.keys("ctrl+a")
        person.type("Renamed bookmark")
        person.keys("Return")
        app.wait_for("return document.querySelector('.outline-row:first-child .outline-title')?.textContent"
                     " === 'Renamed bookmark'", 5)

        person.menu("file", "saveFlatten")
        # "Apply Redactions": Enter would save without applying; Tab reaches Apply.
        answer(app_env, "Apply Redactions", "Tab", "space")
        type_path_and_accept(app_env, wait_for_window(app_env, "Save", 60), target, select_name=True)
        # "Document saved and flattened successfully." is said in passing: no box to answer.
        app.wait_for("return document.querySelector('[data-testid=passing-notice]')?.textContent.trim()"
                     " === 'Document saved and flattened successfully.'", 20)
        wait_until(lambda: target.exists() and target.stat().st_size > 0, 20)
        time.sleep(0.5)
        # The open document holds the applied page: no mark left to apply, no text under it.
        assert app.execute("return document.querySelectorAll('.annotation-layer .annotation.redaction').length") == 0
        app.wait_for(TEXT_LAYER_HAS_SECRET.replace("SECRET", "false"), 20)
        # One Ctrl+Z brings back the mark and the words beneath it.
        person.move(5, 300)
        person.keys("ctrl+z")
        app.wait_for("return document.querySelectorAll('.annotation-layer .annotation.redaction').length === 1", 10)
        app.wait_for(TEXT_LAYER_HAS_SECRET.replace("SECRET", "true"), 20)
    finally:
        app.close()

    subprocess.run(["qpdf", "--check", str(target)], check=True, capture_output=True)
    assert text_in(target, 1, SECRET) == ""
    assert "Secret" not in subprocess.run(["pdftotext", str(target), "-"], capture_output=True, text=True).stdout
    assert text_in(target, 2, (60, 60, 200, 60)) == "Page two"
    assert darkness(target, 1, SECRET, tmp_path, "secret") < 30
    # Below the mark the page still shows its words (as a picture).
    assert 60 < darkness(target, 1, (72, 170, 110, 26), tmp_path, "public") < 245
    outline = subprocess.run(["qpdf", "--json", "--json-key=outlines", str(target)],
                             capture_output=True, text=True, check=True).stdout
    assert "Renamed bookmark" in outline and "Second bookmark" in outline, outline
    assert "First bookmark" not in outline


def test_the_first_marks_notice_takes_no_key_meant_for_the_window(app_env, tmp_path):
    pdf = words_pdf(tmp_path / "secret.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        env = app_env
        person = Person(app, env)
        person.press("[data-tool=redact]")
        app.wait_for("return !!document.querySelector('.tool-layer')", 5)
        person.drag_page(MARK[:2], MARK[2:])
        # Ctrl+S right after the first mark reaches the window: the save asks about the mark.
        person.keys("ctrl+s")
        assert wait_for_window(env, "Apply Redactions", 20)
        assert not xdotool(env, "search", "--onlyvisible", "--name", "^Redaction marks$", check=False).split()
        answer(env, "Apply Redactions", "Escape")
    finally:
        app.close()


def test_printing_without_applying_covers_the_word_with_the_box(cups_printer, app_env, tmp_path):
    pdf = words_pdf(tmp_path / "secret.pdf")
    app = start(app_env, str(pdf))
    try:
        mark_the_secret(app, app_env)
        xdotool(app_env, "key", "--clearmodifiers", "ctrl+p")
        # Enter answers "Print without applying": printed as marked.
        answer(app_env, "Apply Redactions", "Return")
        window = wait_for_window(app_env, "Print")
        xdotool(app_env, "windowfocus", "--sync", window)

        def printed():
            found = list(cups_printer.glob("*.pdf"))
            if not found and xdotool(app_env, "search", "--name", "^Print$", check=False).split():
                xdotool(app_env, "key", "--window", window, "Return", check=False)
                time.sleep(0.5)
            return found
        out = wait_until(printed, 60)[0]
        time.sleep(3)  # cups-pdf writes the file in place
        # The document itself still holds its mark.
        assert app.execute("return document.querySelectorAll('.annotation-layer .annotation.redaction').length") == 1
    finally:
        app.close()

    # cups-pdf turns text into glyph drawings: the page is read back as a picture.
    assert darkness(out, 1, SECRET, tmp_path, "printed-secret") < 30
    png = tmp_path / "printed"
    subprocess.run(["pdftoppm", "-r", "100", "-f", "1", "-l", "1", "-png", "-singlefile", str(out), str(png)],
                   check=True)
    words = subprocess.run(["tesseract", str(png.with_suffix(".png")), "-"], capture_output=True, text=True).stdout
    assert "Public one" in words and not re.search("Secret", words), words
