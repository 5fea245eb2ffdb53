"""The main road in the real window: opening PDFs from the command line, the GTK
Open dialog, a real drag from another X client and a second launch; the page
viewer against pdftoppm; tabs, edits, saving, Save As and the close questions;
the password prompt, the active-content warning and the repair offer."""
import json
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

from conftest import BINARY, start, wait_for_window, wait_until, xdotool
from person import Person, open_through_prompts, press_key, type_password, type_path_and_accept, wait_for_picture  # noqa: F401
from webdriver import WebDriverError


def make_pdf(path, pages):
    """A PDF of (width, height, text) pages with an embedded font and a coloured box, by Ghostscript."""
    ps = path.with_suffix(".ps")
    ps.write_text("\n".join(
        f"<< /PageSize [{w} {h}] >> setpagedevice /Helvetica findfont 40 scalefont setfont "
        f"0 0 0 setrgbcolor 60 {h - 120} moveto ({text}) show "
        f"0.15 0.35 0.8 setrgbcolor 60 60 {w // 2} {h // 4} rectfill showpage"
        for w, h, text in pages))
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    "-dPDFSETTINGS=/prepress", f"-sOutputFile={path}", str(ps)], check=True)
    return path


BLOCK = 3


def page_gray(app, page=1):
    """The page's picture in the viewer, as grey levels averaged over 3x3 blocks."""
    return app.execute_async(
        "const [page, block, done] = arguments;"
        "const img = document.querySelector(`.pdf-page-wrapper[data-page='${page}'] canvas.pdf-page-canvas`);"
        "const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;"
        "const ctx = c.getContext('2d'); ctx.drawImage(img, 0, 0);"
        "const d = ctx.getImageData(0, 0, c.width, c.height).data;"
        "const w = Math.floor(c.width / block), h = Math.floor(c.height / block), out = [];"
        "for (let by = 0; by < h; by++) for (let bx = 0; bx < w; bx++) { let s = 0;"
        "  for (let y = 0; y < block; y++) for (let x = 0; x < block; x++) {"
        "    const i = ((by * block + y) * c.width + bx * block + x) * 4;"
        "    s += 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2]; }"
        "  out.push(Math.round(s / (block * block))); }"
        "done({w, h, values: out});", page, BLOCK)


def pdftoppm_gray(path, page, dpi, tmp_path):
    out = tmp_path / f"ref-{page}"
    subprocess.run(["pdftoppm", "-f", str(page), "-l", str(page), "-r", str(dpi), "-gray",
                    str(path), str(out)], check=True)
    data = next(tmp_path.glob(f"ref-{page}*.pgm")).read_bytes()
    # P5 header: magic, width, height, maximum, each separated by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    w, h = width // BLOCK, height // BLOCK
    values = []
    for by in range(h):
        for bx in range(w):
            s = 0
            for y in range(BLOCK):
                row = (by * BLOCK + y) * width + bx * BLOCK
                s += sum(pixels[row:row + BLOCK])
            values.append(round(s / (BLOCK * BLOCK)))
    return {"w": w, "h": h, "values": values}


def test_pdf_worker_runs_in_its_own_worker(app):
    assert app.execute_async("window.__vellumo.pdfWorker().then(arguments[0], e => arguments[0]({error: String(e)}))") \
        == {"worker": True}
    # The data files pdf.js fetches as it needs them are the program's own assets.
    assert app.execute_async(
        "const done = arguments[0]; Promise.all(['/pdfjs/standard_fonts/FoxitSans.pfb',"
        " '/pdfjs/cmaps/Adobe-Japan1-UCS2.bcmap', '/pdfjs/wasm/openjpeg.wasm']"
        ".map(u => fetch(u).then(r => r.ok && r.arrayBuffer()).then(b => b && b.byteLength > 0))).then(done)") \
        == [True, True, True]


def test_command_line_pdf_renders_like_pdftoppm(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "letter.pdf", [(612, 792, "First page"), (612, 792, "Second page")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        assert app.execute("return document.querySelector('[data-testid=header-title]').textContent") == "letter.pdf"
        # Opened at the default zoom, 1.25: one canvas pixel per CSS pixel, 90 dpi.
        assert wait_for_picture(app) == [765, 990]
        shown = page_gray(app)
        ref = pdftoppm_gray(pdf, 1, 90, tmp_path)
        assert (shown["w"], shown["h"]) == (ref["w"], ref["h"])
        diffs = [abs(a - b) for a, b in zip(shown["values"], ref["values"])]
        assert sum(diffs) / len(diffs) < 3
        assert sum(d > 48 for d in diffs) / len(diffs) < 0.005
    finally:
        app.close()


def test_scrolling_zoom_and_pictures_left_behind(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "long.pdf", [(612, 792, f"Page {n}") for n in range(1, 31)])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app, 1)
        app.execute("const c = document.querySelector('.pdf-viewer-container');"
                    "c.scrollTop = document.querySelector(`.pdf-page-wrapper[data-page='20']`).offsetTop - 20;")
        wait_for_picture(app, 20)
        wait_until(lambda: app.execute(
            "return document.querySelector('.pdf-page-wrapper.current').dataset.page") == "20")
        # Pages far from the view have given their pictures back; near ones are kept.
        kept = app.execute("return [...document.querySelectorAll('.pdf-page-wrapper')]"
                           ".filter(w => w.querySelector('canvas')).map(w => +w.dataset.page)")
        assert 20 in kept and all(16 <= p <= 24 for p in kept), kept
        # Only the placeholders near the view run their spinner.
        near = app.execute("return [...document.querySelectorAll('.pdf-page-wrapper.near')].map(w => +w.dataset.page)")
        assert 20 in near and all(17 <= p <= 23 for p in near), near
        assert app.execute("return [...document.querySelectorAll('.pdf-page-wrapper:not(.near) .gtk-spinner')]"
                           ".every(s => getComputedStyle(s).animationName === 'none')")
        # A page far from the view is its sized place alone.
        assert app.execute("return document.querySelector(`.pdf-page-wrapper[data-page='5']`).childElementCount") == 0
        # A zoom step renders the pages in view again at the new size; the
        # scroll offset stays in pixels.
        press_key(app, "ctrl+equal")
        app.wait_for("return document.querySelector(`.pdf-page-wrapper[data-page='20']`).style.width === '918px'")
        app.wait_for("return document.querySelector('.pdf-page-wrapper.current canvas')?.width === 918")
        # The pages around it show their old pictures, scaled, until each is
        # drawn again: then no picture of the old zoom is left.
        app.wait_for("return [...document.querySelectorAll('canvas.pdf-page-canvas')]"
                     ".every(c => c.width === 918)", 20)
    finally:
        app.close()


def test_second_launch_opens_a_tab_and_tabs_switch(app_env, tmp_path):
    a = make_pdf(tmp_path / "a.pdf", [(612, 792, "A")])
    b = make_pdf(tmp_path / "b.pdf", [(300, 400, "B")])
    app = start(app_env, str(a))
    try:
        open_through_prompts(app)
        later = subprocess.run([str(BINARY), "b.pdf"], env=app_env, cwd=tmp_path, capture_output=True, timeout=30)
        assert later.returncode == 0
        open_through_prompts(app, 2)
        tabs = lambda: app.execute("return [...document.querySelectorAll('.gtk-tab')]"
                                   ".map(t => [t.querySelector('.tab-title').textContent, t.classList.contains('active')])")
        assert tabs() == [["a.pdf", False], ["b.pdf", True]]
        person = Person(app)
        person.press(".gtk-tab", index=0)
        wait_until(lambda: tabs() == [["a.pdf", True], ["b.pdf", False]])
        wait_for_picture(app)
        # A file already open only comes to the front.
        subprocess.run([str(BINARY), str(b)], env=app_env, timeout=30, check=True)
        open_through_prompts(app, 2)
        wait_until(lambda: tabs() == [["a.pdf", False], ["b.pdf", True]])
        # An unmodified tab closes without a question.
        person.press(".gtk-tab .close-btn", index=1)
        wait_until(lambda: tabs() == [["a.pdf", True]])
    finally:
        app.close()


def test_a_file_name_that_is_not_text_handed_to_the_running_program_is_said(app_env, tmp_path):
    a = make_pdf(tmp_path / "a.pdf", [(612, 792, "A")])
    odd = os.fsencode(tmp_path) + b"/caf\xe9 \xff.pdf"
    shutil.copy(a, odd)
    app = start(app_env, str(a))
    try:
        open_through_prompts(app)
        later = subprocess.run([os.fsencode(BINARY), odd], env=app_env, cwd=tmp_path, capture_output=True, timeout=30)
        assert later.returncode == 0
        said = app.wait_for("return window.__vellumo.messages().find(m => m.includes('not valid text')) ?? null", 20)
        assert said.startswith("\u201ccaf\ufffd \ufffd.pdf\u201d was not opened: its name is not valid text (UTF-8)"), said
        assert app.execute("return window.__vellumo.messages().length") == 1
        assert tab_titles(app) == ["a.pdf"]
    finally:
        app.close()


def test_a_file_handed_over_while_the_first_still_opens_is_not_lost(app_env, tmp_path):
    a = make_pdf(tmp_path / "a.pdf", [(612, 792, "A")] * 40)
    b = make_pdf(tmp_path / "b.pdf", [(300, 400, "B")])
    app = start(app_env, str(a))
    try:
        # Handed over at once, while the command line's file is still being opened.
        subprocess.run([str(BINARY), str(b)], env=app_env, timeout=30, check=True)
        open_through_prompts(app, 2)
        titles = app.execute("return [...document.querySelectorAll('.gtk-tab .tab-title')].map(t => t.textContent)")
        assert sorted(titles) == ["a.pdf", "b.pdf"]
    finally:
        app.close()


def test_close_questions_for_a_modified_document(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "edit.pdf", [(612, 792, "Edit me")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        press_key(app, "ctrl+r")
        # The picture drawn before the turn stays until the turned one is ready.
        wait_until(lambda: wait_for_picture(app) == [990, 765])
        assert app.execute("return !!document.querySelector('[data-testid=modified-dot]')")
        # Closing the tab asks; Cancel keeps it.
        press_key(app, "ctrl+w")
        app.wait_for("return document.querySelector('[data-testid=save-confirm]')?.textContent"
                     ".includes('\"edit.pdf\" has unsaved changes.')")
        person = Person(app)
        person.press("[data-testid=save-confirm-cancel]")
        assert app.execute("return document.querySelectorAll('.gtk-tab').length") == 1
        # Closing the window asks too; Cancel keeps the window.
        app.invoke("plugin:window|close")
        app.wait_for("return !!document.querySelector('[data-testid=save-confirm]')")
        person.press("[data-testid=save-confirm-cancel]")
        time.sleep(0.5)
        assert app.execute("return document.querySelectorAll('.gtk-tab').length") == 1
        # Don't Save lets the window close.
        app.invoke("plugin:window|close")
        app.wait_for("return !!document.querySelector('[data-testid=save-confirm]')")
        person.press("[data-testid=save-confirm-dont-save]")

        def gone():
            try:
                app.execute("return 1")
                return False
            except WebDriverError:
                return True
        wait_until(gone)
    finally:
        app.close()


def tab_titles(app):
    return app.execute("return [...document.querySelectorAll('.gtk-tab .tab-title')].map(t => t.textContent)")


def page_rotation(path, page=1):
    info = subprocess.run(["pdfinfo", "-f", str(page), "-l", str(page), str(path)],
                          capture_output=True, text=True, check=True).stdout
    return int(re.search(rf"Page\s+{page} rot:\s+(\d+)", info).group(1))


def test_edit_save_and_reopen(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "saved.pdf", [(612, 792, "Turn me"), (612, 792, "Two")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        press_key(app, "ctrl+r")
        press_key(app, "ctrl+s")
        app.wait_for("return !document.querySelector('[data-testid=modified-dot]')")
        subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
        assert page_rotation(pdf) == 90
        Person(app).press(".gtk-tab .close-btn")
        app.wait_for("return !!document.querySelector('[data-testid=welcome-screen]')")
        subprocess.run([str(BINARY), str(pdf)], env=app_env, timeout=30, check=True)
        open_through_prompts(app)
        assert wait_for_picture(app) == [990, 765]
    finally:
        app.close()


def test_a_turned_page_saved_while_closing_its_tab(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "closing.pdf", [(612, 792, "Turn me"), (612, 792, "Two")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        press_key(app, "ctrl+r")
        wait_until(lambda: wait_for_picture(app) == [990, 765])
        press_key(app, "ctrl+r")
        wait_until(lambda: wait_for_picture(app) == [765, 990])
        press_key(app, "ctrl+w")
        before = pdf.stat().st_mtime_ns
        Person(app).press("[data-testid=save-confirm-save]")
        app.wait_for("return !!document.querySelector('[data-testid=welcome-screen]')")
        wait_until(lambda: pdf.stat().st_mtime_ns != before)
        subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
        assert [page_rotation(pdf, n) for n in (1, 2)] == [180, 0]
        assert "Turn me" in subprocess.run(["pdftotext", "-f", "1", "-l", "1", str(pdf), "-"],
                                           capture_output=True, text=True, check=True).stdout
    finally:
        app.close()


def test_password_protected_file_opens_after_the_prompt(app_env, tmp_path):
    plain = make_pdf(tmp_path / "plain.pdf", [(612, 792, "Secret")])
    locked = tmp_path / "locked.pdf"
    subprocess.run(["qpdf", "--encrypt", "s3cret", "owner", "256", "--", str(plain), str(locked)], check=True)
    app = start(app_env, str(locked))
    try:
        app.wait_for("return !!document.querySelector('[data-testid=password-prompt]')")
        person = Person(app)
        type_password(person, "wrong")
        app.wait_for("return document.querySelector('[data-testid=password-error]')?.textContent"
                     " === 'Incorrect password. Please try again.'")
        type_password(person, "s3cret")
        open_through_prompts(app)
        assert wait_for_picture(app) == [765, 990]
    finally:
        app.close()


def test_javascript_is_warned_about_and_sanitised(app_env, tmp_path):
    plain = make_pdf(tmp_path / "plain.pdf", [(612, 792, "Script")])
    scripted = tmp_path / "scripted.pdf"
    # An open action that runs JavaScript, added with qpdf's JSON update.
    subprocess.run(["qpdf", "--qdf", str(plain), str(tmp_path / "q.pdf")], check=True)
    text = (tmp_path / "q.pdf").read_bytes().replace(
        b"/Type /Catalog", b"/Type /Catalog /OpenAction << /S /JavaScript /JS (app.alert\\(1\\)) >>", 1)
    (tmp_path / "q.pdf").write_bytes(text)
    subprocess.run(["fix-qdf"], stdin=open(tmp_path / "q.pdf", "rb"), stdout=open(scripted, "wb"), check=True)
    app = start(app_env, str(scripted))
    try:
        app.wait_for("return !!document.querySelector('[data-testid=security-warning]')")
        assert "Automatic script" in app.execute("return document.querySelector('[data-testid=security-warning]').textContent")
        assert app.execute("return document.querySelector('[data-testid=security-sanitize]').textContent.trim()") \
            == "Open Sanitized"
        Person(app).press("[data-testid=security-sanitize]")
        app.wait_for("return !!document.querySelector('[data-testid=modified-dot]')")
        press_key(app, "ctrl+s")
        app.wait_for("return !document.querySelector('[data-testid=modified-dot]')")
        dump = subprocess.run(["qpdf", "--json", str(scripted)], capture_output=True, text=True).stdout
        assert "JavaScript" not in dump
    finally:
        app.close()



def test_open_dialog_and_a_real_drag_open_documents(app_env, tmp_path):
    picked = make_pdf(tmp_path / "picked.pdf", [(612, 792, "Picked")])
    dropped = make_pdf(tmp_path / "dropped.pdf", [(300, 400, "Dropped")])
    app = start(app_env)
    try:
        # The header's Open button shows the GTK chooser.
        Person(app).press("[data-testid=header-open]")
        type_path_and_accept(app_env, wait_for_window(app_env, "Open"), picked)
        open_through_prompts(app)
        assert tab_titles(app) == ["picked.pdf"]
        assert wait_for_picture(app) == [765, 990]

        # A file dragged from another X client, as from a file manager: the drop
        # overlay shows while the drag is over the window, and the drop opens it.
        source = subprocess.Popen([sys.executable, str(Path(__file__).parent / "drag_source.py"),
                                   "1410", "50", str(dropped)], env=app_env, stdout=subprocess.PIPE, text=True)
        try:
            assert source.stdout.readline().strip() == "ready"
            wait_for_window(app_env, "Vellumo drag source")
            xdotool(app_env, "mousemove", "--sync", "1500", "110")
            xdotool(app_env, "mousedown", "1")
            for step in range(1, 21):
                xdotool(app_env, "mousemove", str(1500 - step * 40), str(110 + step * 17))
                time.sleep(0.03)
            app.wait_for("return !!document.querySelector('[data-testid=drop-target]')", 10)
            xdotool(app_env, "mouseup", "1")
            source.wait(15)
        finally:
            if source.poll() is None:
                source.kill()
        open_through_prompts(app, 2)
        assert tab_titles(app) == ["picked.pdf", "dropped.pdf"]
        assert not app.execute("return !!document.querySelector('[data-testid=drop-target]')")
        assert wait_for_picture(app) == [375, 500]
    finally:
        app.close()


def test_save_as_writes_a_new_file(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "original.pdf", [(612, 792, "Keep me"), (612, 792, "Two")])
    before = pdf.read_bytes()
    target = tmp_path / "copies" / "turned copy.pdf"
    target.parent.mkdir()
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        press_key(app, "ctrl+r")
        press_key(app, "ctrl+shift+s")
        type_path_and_accept(app_env, wait_for_window(app_env, "Save"), target, select_name=True)
        app.wait_for("return !document.querySelector('[data-testid=modified-dot]')")
        # Said in passing, as every save is: the next key goes to the document.
        app.wait_for("return document.querySelector('[data-testid=passing-notice]')?.textContent.trim()"
                     " === 'Saved “turned copy.pdf”.'", 10)
        assert tab_titles(app) == ["turned copy.pdf"]
        assert app.execute("return document.querySelector('[data-testid=header-title]').textContent") \
            == "turned copy.pdf"
        subprocess.run(["qpdf", "--check", str(target)], check=True, capture_output=True)
        assert page_rotation(target) == 90
        assert pdf.read_bytes() == before
        # A later Save writes to the new file, not to the original.
        press_key(app, "ctrl+r")
        press_key(app, "ctrl+s")
        app.wait_for("return !document.querySelector('[data-testid=modified-dot]')")
        assert page_rotation(target) == 180
        assert pdf.read_bytes() == before
    finally:
        app.close()


def damaged_pdf(path, tmp_path):
    """A Ghostscript file whose cross-reference table is lost and whose catalog's line
    begins with a form feed (white space in PDF): pdf.js's recovery does not find
    the catalog and refuses the file; qpdf rebuilds it."""
    good = make_pdf(tmp_path / "good.pdf", [(612, 792, "Repaired"), (612, 792, "Two")])
    data = good.read_bytes()
    root = re.search(rb"/Root (\d+) 0 R", data).group(1)
    xref = data.rfind(b"\nxref")
    damaged = data[:xref + 1] + data[data.find(b"trailer", xref):]
    damaged = damaged.replace(b"\n" + root + b" 0 obj", b"\n\f" + root + b" 0 obj", 1)
    path.write_bytes(damaged)
    return path


def test_a_damaged_file_is_offered_for_repair(app_env, tmp_path):
    pdf = damaged_pdf(tmp_path / "damaged.pdf", tmp_path)
    before = pdf.read_bytes()
    app = start(app_env, str(pdf))
    try:
        # The native question, answered with its default button, "Repair and Open".
        offer = wait_for_window(app_env, "Damaged Document")
        xdotool(app_env, "windowfocus", "--sync", offer)
        xdotool(app_env, "key", "Return")
        open_through_prompts(app)
        assert tab_titles(app) == ["damaged.pdf"]
        assert wait_for_picture(app) == [765, 990]
        assert app.execute("return document.querySelectorAll('.pdf-page-wrapper').length") == 2
        assert not app.execute("return !!document.querySelector('[data-testid=modified-dot]')")
        # "Opened a repaired copy": the information box, titled with the product name
        # (the window itself is titled with the document now).
        wait_for_window(app_env, "Vellumo")
        assert pdf.read_bytes() == before
    finally:
        app.close()
