"""Redaction in the real window, driven by the person and keys through xdotool:
a mark drawn with the redaction tool over a word, a bookmark renamed in the
sidebar, then Save & Flatten answering the question with Apply (Enter): the
saved copy has no text under the mark, a black box there and the renamed
bookmark. Printing to a cups-pdf printer without applying: the printed page
shows the mark's outline around the word, not a box that looks redacted. A
run killed a second after a redacted save leaves no copy of the words for the
next start to offer."""
import os
import signal
import subprocess
import time
from pathlib import Path

import pikepdf

from conftest import app_pid, start, wait_for_window, wait_until, xdotool
from person import (Person, answer, open_through_prompts, page_count, save_with_keys, text_in, type_path_and_accept,
                    wait_for_picture)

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
        # "Apply Redactions": Enter applies.
        answer(app_env, "Apply Redactions", "Return")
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
        # Escape cancels: nothing is written, the mark stays (Enter would apply).
        before = pdf.read_bytes()
        answer(env, "Apply Redactions", "Escape")
        wait_until(lambda: not xdotool(env, "search", "--onlyvisible", "--name", "^Apply Redactions$",
                                       check=False).split(), 10)
        time.sleep(2)
        assert pdf.read_bytes() == before
        assert not list(pdf.parent.glob("*.pdf.*")), list(pdf.parent.iterdir())
        assert app.execute(MARKS) == 1
        assert not app.execute("return !!document.querySelector('[data-testid=passing-notice]')?.textContent"
                               ".trim().startsWith('Saved')")
    finally:
        app.close()


def test_printing_without_applying_draws_the_mark_as_an_outline(cups_printer, app_env, tmp_path):
    pdf = words_pdf(tmp_path / "secret.pdf")
    app = start(app_env, str(pdf))
    try:
        mark_the_secret(app, app_env)
        xdotool(app_env, "key", "--clearmodifiers", "ctrl+p")
        # Enter would apply; Shift+Tab reaches "Print without applying".
        answer(app_env, "Apply Redactions", "shift+Tab", "space")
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
    # The words under the mark are printed as they are, inside its outline: no
    # filled box makes the page look redacted over them.
    assert 120 < darkness(out, 1, SECRET, tmp_path, "printed-secret") < 250
    # The outline's top edge, dashed, is a dark row near the mark's top (the printer
    # fits the Letter page on A4, so a few points off).
    edge = min(darkness(out, 1, (MARK[0], y, 150, 1), tmp_path, f"edge-{y}") for y in range(MARK[1] - 12, MARK[1] + 12))
    assert edge < 200, edge
    png = tmp_path / "printed"
    subprocess.run(["pdftoppm", "-r", "100", "-f", "1", "-l", "1", "-png", "-singlefile", str(out), str(png)],
                   check=True)
    words = subprocess.run(["tesseract", str(png.with_suffix(".png")), "-"], capture_output=True, text=True).stdout
    assert "Public one" in words, words


def test_a_run_killed_after_a_redacted_save_leaves_nothing_to_recover(app_env, tmp_path):
    pdf = words_pdf(tmp_path / "secret.pdf")
    root = Path(app_env["XDG_DATA_HOME"]) / "vellumo" / "recovery"
    app = start(app_env, str(pdf))
    try:
        mark_the_secret(app, app_env)
        # The regular run (every 15 s) keeps a copy of the marked document: bytes with the words.
        copy = wait_until(lambda: next((c for c in root.glob("*/*.json") if "redaction" in c.read_text()), None),
                          25)
        assert "Secret" in subprocess.run(["pdftotext", str(copy.with_suffix(".pdf")), "-"],
                                          capture_output=True, text=True).stdout
        xdotool(app_env, "key", "--clearmodifiers", "ctrl+s")
        answer(app_env, "Apply Redactions", "Return")  # Enter applies
        app.wait_for("return document.querySelector('[data-testid=passing-notice]')?.textContent.trim()"
                     " === 'Saved “secret.pdf”.'", 30)
        time.sleep(1)
        os.kill(app_pid(app), signal.SIGKILL)
    finally:
        app.close()
    assert "Secret" not in subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True).stdout
    # The saved document's copy went before the save said it was done.
    assert [p.name for p in root.glob("*/*") if p.suffix in (".pdf", ".json")] == []

    again = start(app_env, str(pdf))
    try:
        open_through_prompts(again)
        wait_for_picture(again)
        # The copies of earlier runs are looked for once the handed-over file is shown.
        time.sleep(3)
        assert again.execute("return !!document.querySelector('[data-testid=recovery-dialog]')") is False
    finally:
        again.close()


NAME = "Moriarty Holdings"
MARKS = "return document.querySelectorAll('.annotation-layer .annotation.redaction').length"
# Over "Report for Moriarty Holdings" on page 1 (baseline 92 points below the top).
LINE = (60, 64, 420, 100)


def named_pdf(path):
    """Ghostscript's three pages holding the name in page 1's text, a filled text
    field (page 2), a FreeText and a note (page 3), the Author (and so the XMP)
    and a bookmark."""
    ps = path.with_suffix(".ps")
    ps.write_text("\n".join([
        "<< /PageSize [612 792] >> setpagedevice",
        f"[ /Author ({NAME}) /Title (Report) /DOCINFO pdfmark",
        f"[ /Title ({NAME} chapter) /Page 1 /OUT pdfmark",
        f"/Helvetica findfont 24 scalefont setfont 72 700 moveto (Report for {NAME}) show showpage",
        f"[ /_objdef {{company}} /Subtype /Widget /FT /Tx /T (company) /V ({NAME}) /Rect [72 500 300 520] /F 4 "
        "/DA (/Helv 12 Tf 0 g) /ANN pdfmark",
        "[ {Catalog} << /AcroForm << /Fields [ {company} ] /DA (/Helv 12 Tf 0 g) /NeedAppearances true >> >> "
        "/PUT pdfmark",
        "72 700 moveto (Page two) show showpage",
        f"[ /Rect [72 400 300 430] /Subtype /FreeText /Contents (Call {NAME}) /DA (/Helv 12 Tf 0 g) /ANN pdfmark",
        f"[ /Rect [400 400 420 420] /Subtype /Text /Contents (Ask {NAME}) /Title (Reviewer) /ANN pdfmark",
        "72 700 moveto (Page three) show showpage",
    ]) + "\n")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def decompressed(path):
    """The file as qpdf writes it with every stream decompressed and no object streams."""
    return subprocess.run(["qpdf", "--qdf", "--object-streams=disable", str(path), "-"],
                          capture_output=True, check=False).stdout.decode("latin-1")


def mark_the_name(app, env):
    """Find and Redact marks the name in the field, the FreeText and the note; its
    hit in page 1's text is unticked and covered by a hand-drawn mark instead."""
    open_through_prompts(app)
    wait_for_picture(app)
    person = Person(app, env)
    person.menu("tools", "findAndRedact")
    app.wait_for("return !!document.querySelector('[data-testid=redact-search]')", 10)
    for kind in ("email", "phone", "ssn", "card", "iban"):
        person.press(f"[data-testid=redact-kind-{kind}]")
    person.press("[data-testid=redact-terms]")
    person.type(NAME)
    person.press("[data-testid=redact-search-button]")
    # Page 1's text, page 2's field value, page 3's FreeText and note.
    app.wait_for("return document.querySelectorAll('[data-testid=redact-hits] .hit').length === 4", 30)
    assert app.execute("return [...document.querySelectorAll('[data-testid=redact-hits] section')]"
                       ".map(s => s.querySelectorAll('.hit').length)") == [1, 1, 2]
    person.press("[data-testid=redact-hits] .hit input")
    person.press("[data-testid=redact-mark]")
    answer(env, "Vellumo", "Return")  # "3 items marked for redaction…"
    app.wait_for("return window.__vellumo.currentTool() === 'redact'", 5)
    wait_until(lambda: app.execute("return document.querySelectorAll("
                                   "'.annotation-layer .annotation.redaction').length") >= 1, 10)
    person.move(5, 300)
    app.execute("document.querySelector(\".pdf-page-wrapper[data-page='1']\").scrollIntoView()")
    time.sleep(0.5)
    before = app.execute("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] "
                         ".annotation.redaction\").length")
    person.drag_page(LINE[:2], LINE[2:])
    app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .annotation.redaction\")"
                 ".length === arguments[0] + 1", 10, before)
    return person


def apply_and_remove_everywhere(app_env):
    """Answers Apply (the default), then "Remove There Too" (the default) for
    the Author, the XMP and the bookmark."""
    answer(app_env, "Apply Redactions", "Return")
    wait_until(lambda: not xdotool(app_env, "search", "--onlyvisible", "--name", "^Apply Redactions$",
                                   check=False).split(), 30)
    answer(app_env, "Apply Redactions", "Return", timeout=60)


def save_through_dialog(app_env, target, *keys, apply=False):
    """Answers the redaction question (when keys are given or `apply`), then the save dialog."""
    if apply:
        apply_and_remove_everywhere(app_env)
    elif keys:
        answer(app_env, "Apply Redactions", *keys)
    type_path_and_accept(app_env, wait_for_window(app_env, "Save", 60), target, select_name=True)
    wait_until(lambda: target.exists() and target.stat().st_size > 0, 60)
    time.sleep(1)


def test_no_save_route_leaves_a_redacted_name_in_the_file(cups_printer, app_env, tmp_path):
    out = tmp_path / "out"
    out.mkdir()
    pdf = named_pdf(tmp_path / "named.pdf")
    assert decompressed(pdf).count(NAME) >= 6  # text, value, FreeText, note, Author, XMP, bookmark
    again = tmp_path / "again.pdf"
    again.write_bytes(pdf.read_bytes())
    kept, flattened, saved_as, saved = (out / "kept.pdf", out / "flattened.pdf", out / "saved-as.pdf", again)

    app = start(app_env, str(pdf))
    try:
        person = mark_the_name(app, app_env)
        # Save & Flatten, "Save without applying" (Shift+Tab reaches it): the marks stay marks, and the
        # notice says so.
        person.menu("file", "saveFlatten")
        save_through_dialog(app_env, kept, "shift+Tab", "space")
        app.wait_for("return document.querySelector('[data-testid=passing-notice]')?.textContent.trim()"
                     ".startsWith('Flattened copy saved. Its 4 redaction marks were not applied')", 20)
        # Save & Flatten, Apply (Enter).
        person.menu("file", "saveFlatten")
        save_through_dialog(app_env, flattened, apply=True)
        assert app.execute(MARKS) == 0
        # Save As: nothing left to apply.
        person.move(5, 300)
        person.keys("ctrl+shift+s")
        save_through_dialog(app_env, saved_as)
        # Printing to a file (a cups-pdf printer): nothing left to apply, so no question.
        person.keys("ctrl+p")
        window = wait_for_window(app_env, "Print")
        xdotool(app_env, "windowfocus", "--sync", window)

        def printed():
            found = list(cups_printer.glob("*.pdf"))
            if not found and xdotool(app_env, "search", "--name", "^Print$", check=False).split():
                xdotool(app_env, "key", "--window", window, "Return", check=False)
                time.sleep(0.5)
            return found
        printout = wait_until(printed, 60)[0]
        time.sleep(3)  # cups-pdf writes the file in place
    finally:
        app.close()

    # Save, applying (Enter), in a second window on a fresh copy.
    app = start(app_env, str(again))
    try:
        person = mark_the_name(app, app_env)
        person.move(5, 300)
        import threading
        saver = threading.Thread(target=save_with_keys, args=(app, again), kwargs={"timeout": 90})
        saver.start()
        apply_and_remove_everywhere(app_env)
        saver.join()
        app.wait_for(MARKS + " === 0", 20)
    finally:
        app.close()

    # cups-pdf draws text as glyphs: the printout is read back by its strings and by eye (OCR).
    assert NAME.split()[0] not in decompressed(printout)
    png = tmp_path / "printed"
    subprocess.run(["pdftoppm", "-r", "100", "-png", str(printout), str(png)], check=True)
    seen = " ".join(subprocess.run(["tesseract", str(picture), "-"], capture_output=True, text=True).stdout
                    for picture in sorted(tmp_path.glob("printed*.png")))
    assert "Page two" in seen and "Page three" in seen, seen
    assert "Moriarty" not in seen and "Holdings" not in seen, seen
    for route in (flattened, saved_as, saved):
        subprocess.run(["qpdf", "--check", str(route)], check=True, capture_output=True)
        assert NAME.split()[0] not in decompressed(route), route.name
        shown = subprocess.run(["pdftotext", str(route), "-"], capture_output=True, text=True).stdout
        assert "Moriarty" not in shown, (route.name, shown)
        # Every page held the name, so every page is a picture of itself now.
        assert page_count(route) == 3
        info = subprocess.run(["pdfinfo", str(route)], capture_output=True, text=True).stdout
        assert "Moriarty" not in info

    # The copy saved without applying does not look redacted: no black box over
    # the words it keeps (here pictured: the form field has no appearance, so the
    # copy is made of page pictures); the marks are kept as marks.
    assert darkness(kept, 1, (72, 70, 300, 26), tmp_path, "kept") > 120
    keywords = subprocess.run(["qpdf", "--json", "--json-key=qpdf", str(kept)], capture_output=True,
                              text=True).stdout
    assert keywords.count('\\"type\\":\\"redaction\\"') == 4, keywords[:2000]


def mark_every_hit(app, env, word, hits=3):
    """Find and Redact: every hit of `word` (page text, form, invisible text, the note) marked."""
    open_through_prompts(app)
    wait_for_picture(app)
    person = Person(app, env)
    person.menu("tools", "findAndRedact")
    app.wait_for("return !!document.querySelector('[data-testid=redact-search]')", 10)
    for kind in ("email", "phone", "ssn", "card", "iban"):
        person.press(f"[data-testid=redact-kind-{kind}]")
    person.press("[data-testid=redact-terms]")
    person.type(word)
    person.press("[data-testid=redact-search-button]")
    app.wait_for(f"return document.querySelectorAll('[data-testid=redact-hits] .hit').length >= {hits}", 30)
    person.press("[data-testid=redact-mark]")
    answer(env, "Vellumo", "Return")  # "N items marked for redaction…"
    wait_until(lambda: app.execute(MARKS) >= hits, 10)
    person.move(5, 300)
    return person


def test_find_and_redact_keeps_its_buttons_where_they_were_before_typing(app_env, tmp_path):
    """The dialog keeps its size while terms are typed and hits listed: Search and
    Mark, pressed where they stood when it opened, do what they say."""
    pdf = named_pdf(tmp_path / "named.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        person.menu("tools", "findAndRedact")
        app.wait_for("return !!document.querySelector('[data-testid=redact-search]')", 10)
        time.sleep(0.5)  # opened and placed
        # Where each button stands now (Mark is not yet pressable).
        where = ("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                 "return [r.left + r.width / 2, r.top + r.height / 2]")
        search_at = app.execute(where, "[data-testid=redact-search-button]")
        mark_at = app.execute(where, "[data-testid=redact-mark]")
        for kind in ("email", "phone", "ssn", "card", "iban"):
            person.press(f"[data-testid=redact-kind-{kind}]")
        person.press("[data-testid=redact-terms]")
        person.type(NAME)
        person.keys("Return")
        person.type("and a second line long enough to wrap in the box, found nowhere in the file")
        person.press_at(*search_at)
        app.wait_for("return document.querySelectorAll('[data-testid=redact-hits] .hit').length === 4", 30)
        person.press_at(*mark_at)
        answer(app_env, "Vellumo", "Return")  # "4 items marked for redaction…"
        wait_until(lambda: app.execute(MARKS) >= 3, 10)
    finally:
        app.close()


def printed_file(app_env, cups_printer):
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
    return out


def places_holding(path, word):
    """Where a written file still holds the word: its objects with every stream
    inflated (as is, UTF-16BE, hexadecimal), its raw bytes, its text, every tag
    ExifTool reads (XMP included) and its attachments."""
    from secret_everywhere import forms
    found = []
    inflated = subprocess.run(["qpdf", "--qdf", "--object-streams=disable", "--decode-level=all", str(path), "-"],
                              capture_output=True).stdout.lower()
    raw = path.read_bytes().lower()
    for form in forms(word):
        if form.lower() in inflated:
            found.append(f"qpdf --qdf: {form!r}")
        if form.lower() in raw:
            found.append(f"strings: {form!r}")
    outputs = {
        "pdftotext": ["pdftotext", str(path), "-"],
        "exiftool": ["exiftool", "-a", "-G1", str(path)],
        "pdfdetach": ["pdfdetach", "-list", str(path)],
        "qpdf --json": ["qpdf", "--json", str(path)],
    }
    for name, command in outputs.items():
        if word.lower() in subprocess.run(command, capture_output=True, text=True).stdout.lower():
            found.append(name)
    if b"/thumb" in inflated:
        found.append("a page thumbnail")
    return found


def test_secret_in_every_place_is_gone_from_every_applied_output(cups_printer, app_env, tmp_path):
    """One document, the word in every place (secret_everywhere.py); each route
    from a fresh start: Find and Redact marks the hits, the route's question is
    answered with Enter (apply, then remove there too), and what it wrote is
    read back every way. Save & Flatten without applying keeps the marks as
    marks and draws no box over the words it keeps. A document whose only hit
    is a field without a widget (no page holds a mark) is saved with the field
    gone."""
    from secret_everywhere import WORD, make, make_field_only
    root = Path(app_env["XDG_DATA_HOME"]) / "vellumo" / "recovery"
    routes = ["save", "save as", "save & flatten", "print", "save & flatten without applying", "field only"]
    outputs = {}
    for route in routes:
        maker = make_field_only if route == "field only" else make
        source = maker(tmp_path / f"{route.replace(' ', '-').replace('&', 'and')}.pdf")
        target = tmp_path / "out" / source.name
        target.parent.mkdir(exist_ok=True)
        for old in cups_printer.glob("*.pdf"):
            old.unlink()
        app = start(app_env, str(source))
        try:
            person = mark_every_hit(app, app_env, WORD, hits=2 if route == "field only" else 3)
            if route == "field only":
                # Apply (Enter); nothing else holds the word, so nothing else is asked.
                before = source.stat().st_mtime_ns
                person.keys("ctrl+s")
                answer(app_env, "Apply Redactions", "Return")
                wait_until(lambda: source.stat().st_mtime_ns != before, 60)
                app.wait_for("return document.querySelector('[data-testid=passing-notice]')?.textContent"
                             ".trim().startsWith('Saved')", 30)
                target = source
            elif route == "save":
                before = source.stat().st_mtime_ns
                person.keys("ctrl+s")
                apply_and_remove_everywhere(app_env)
                wait_until(lambda: source.stat().st_mtime_ns != before, 60)
                app.wait_for("return document.querySelector('[data-testid=passing-notice]')?.textContent"
                             ".trim().startsWith('Saved')", 30)
                time.sleep(1)
                os.kill(app_pid(app), signal.SIGKILL)
                target = source
            elif route == "save as":
                person.keys("ctrl+shift+s")
                save_through_dialog(app_env, target, apply=True)
            elif route == "save & flatten":
                person.menu("file", "saveFlatten")
                save_through_dialog(app_env, target, apply=True)
            elif route == "print":
                person.keys("ctrl+p")
                apply_and_remove_everywhere(app_env)
                target = printed_file(app_env, cups_printer)
            else:
                person.menu("file", "saveFlatten")
                save_through_dialog(app_env, target, "shift+Tab", "space")
        finally:
            app.close()
        outputs[route] = target.read_bytes()
        (tmp_path / "out" / f"written-{source.name}").write_bytes(outputs[route])

    # The run killed a second after its save left no copy to offer.
    assert [p.name for p in root.glob("*/*") if p.suffix in (".pdf", ".json")] == []
    for route in routes[:-2]:
        written = tmp_path / "out" / f"written-{route.replace(' ', '-').replace('&', 'and')}.pdf"
        subprocess.run(["qpdf", "--check", str(written)], check=True, capture_output=True)
        assert places_holding(written, WORD) == [], route
        # Pages 1 to 3, 5 and 6 held a hit (page 3 its link's address, page 5 replacement texts, page 6
        # text drawn outside it) and are pictures of themselves now; page 4 held none and was kept,
        # without the files its /AF and its square's held.
        assert page_count(written) == 6, route
        if route != "print":
            assert "Page four" in subprocess.run(["pdftotext", "-f", "4", "-l", "4", str(written), "-"],
                                                 capture_output=True, text=True).stdout, route
    # The fields without a widget went, with the value one inherited from its parent; the
    # parent's kid with a widget keeps its own value, and both pages their text.
    written = tmp_path / "out" / "written-field-only.pdf"
    subprocess.run(["qpdf", "--check", str(written)], check=True, capture_output=True)
    assert places_holding(written, WORD) == []
    with pikepdf.open(written) as pdf:
        fields = [(str(f.T), [(str(k.T), str(k.V)) for k in f.get("/Kids", [])]) for f in pdf.Root.AcroForm.Fields]
    assert fields == [("ledger", [("total", "Public total")])]
    text = subprocess.run(["pdftotext", str(written), "-"], capture_output=True, text=True).stdout
    assert "Page one" in text and "Page two" in text
    kept = tmp_path / "out" / "written-save-and-flatten-without-applying.pdf"
    # Not applied: the words are there, and nothing looks redacted over them.
    assert WORD in subprocess.run(["pdftotext", str(kept), "-"], capture_output=True, text=True).stdout
    assert darkness(kept, 1, (72, 70, 300, 26), tmp_path, "kept-everywhere") > 120
