"""Page work in the real window: merging files chosen in the GTK chooser, adding
a page and undoing it, pictures dropped on the window made into a PDF, and a
split saved through the GTK save dialog."""
import re
import subprocess
import sys
import time
from pathlib import Path

from conftest import start, wait_for_window, xdotool
from person import Person, open_through_prompts, page_count, press_key, type_path_and_accept
from test_main_road import make_pdf, tab_titles


def shown_pages(app):
    return app.execute("return document.querySelectorAll('.pdf-page-wrapper').length")


def action(app, name, arg=None):
    assert app.execute("return window.__vellumo.action(arguments[0], arguments[1] ?? undefined)", name, arg)


def press(person, testid):
    person.press(f"[data-testid={testid}]", timeout=30)


def fill(person, testid, value):
    person.fill(f"[data-testid={testid}]", value)


def photo(path, size="640x480"):
    subprocess.run(["convert", "-size", size, "gradient:navy-gold", str(path)], check=True)
    return path


def test_merge_through_the_gtk_chooser(app_env, tmp_path):
    first = make_pdf(tmp_path / "first.pdf", [(612, 792, "One"), (612, 792, "Two")])
    second = make_pdf(tmp_path / "second.pdf", [(300, 400, "Three")])
    picture = photo(tmp_path / "scan.jpg")
    app = start(app_env)
    try:
        action(app, "merge")
        person = Person(app)
        for n, chosen in enumerate((first, second, picture), 1):
            press(person, "merge-add")
            type_path_and_accept(app_env, wait_for_window(app_env, "Open"), chosen)
            app.wait_for("return document.querySelectorAll('[data-testid=merge-file]').length === arguments[0]",
                         20, n)
            # The chooser is gone before the next one opens under the same title.
            while xdotool(app_env, "search", "--onlyvisible", "--name", "^Open$", check=False):
                time.sleep(0.1)
        assert app.execute("return document.querySelectorAll('[data-testid=merge-file]').length") == 3
        assert app.execute("return document.querySelector('[data-testid=merge-run]').textContent.trim()") \
            == "Merge (3 files)"
        press(person, "merge-run")
        open_through_prompts(app)
        assert tab_titles(app) == ["Merged Document.pdf"]
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 4", 30)
        # The merge exists only in the program: it is modified, and closing it asks.
        assert app.execute("return !!document.querySelector('[data-testid=modified-dot]')")
        press_key(app, "ctrl+w")
        app.wait_for("return document.querySelector('[data-testid=save-confirm]')?.textContent"
                     ".includes('\"Merged Document.pdf\" has unsaved changes.')", 10)
        press(person, "save-confirm-cancel")
        assert tab_titles(app) == ["Merged Document.pdf"]
    finally:
        app.close()


def test_add_a_blank_page_and_undo(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "three.pdf", [(612, 792, "A"), (612, 792, "B"), (400, 500, "C")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 3", 30)
        action(app, "add-pages")
        person = Person(app)
        press(person, "add-blank")
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 4", 30)
        assert not app.execute("return !!document.querySelector('[data-testid=add-pages-modal]')")
        press_key(app, "ctrl+z")
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 3", 30)
    finally:
        app.close()


def test_dropped_pictures_become_a_pdf(app_env, tmp_path):
    picture = photo(tmp_path / "receipt.jpg", "800x600")
    subprocess.run(["exiftool", "-q", "-overwrite_original", "-Orientation#=6", str(picture)], check=True)
    app = start(app_env)
    try:
        source = subprocess.Popen([sys.executable, str(Path(__file__).parent / "drag_source.py"),
                                   "1410", "50", str(picture)], env=app_env, stdout=subprocess.PIPE, text=True)
        try:
            assert source.stdout.readline().strip() == "ready"
            wait_for_window(app_env, "Vellumo drag source")
            xdotool(app_env, "mousemove", "--sync", "1500", "110")
            xdotool(app_env, "mousedown", "1")
            for step in range(1, 21):
                xdotool(app_env, "mousemove", str(1500 - step * 40), str(110 + step * 17))
                time.sleep(0.03)
            xdotool(app_env, "mouseup", "1")
            source.wait(15)
        finally:
            if source.poll() is None:
                source.kill()
        app.wait_for("return document.querySelectorAll('[data-testid=picture-cell]').length === 1", 30)
        assert app.execute("return document.querySelector('[data-testid=images-create]').textContent.trim()") \
            == "Create PDF (1 page)"
        person = Person(app)
        press(person, "images-create")
        open_through_prompts(app)
        assert tab_titles(app) == ["receipt.pdf"]
        # Orientation 6: the 800 × 600 photo stands upright, 600 wide and 800 high.
        size = app.wait_for(
            "const w = document.querySelector('.pdf-page-wrapper');"
            "return w && w.offsetWidth > 0 ? [w.offsetWidth, w.offsetHeight] : null", 30)
        assert size[1] > size[0]
    finally:
        app.close()


def test_split_saves_through_the_gtk_dialog(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "Report.PDF", [(612, 792, f"P{n}") for n in range(1, 6)])
    target = tmp_path / "out" / "middle.pdf"
    target.parent.mkdir()
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 5", 30)
        action(app, "split")
        app.wait_for("return !!document.querySelector('[data-testid=split-from]')", 10)
        person = Person(app)
        fill(person, "split-from", "4")
        fill(person, "split-to", "2")
        # From after To: no split, and a hint says why.
        app.wait_for("return !!document.querySelector('[data-testid=split-problem]')", 10)
        assert app.execute("return document.querySelector('[data-testid=split-run]').disabled")
        fill(person, "split-from", "2")
        fill(person, "split-to", "4")
        press(person, "split-run")
        type_path_and_accept(app_env, wait_for_window(app_env, "Save"), target, select_name=True)
        open_through_prompts(app, 2)
        assert tab_titles(app) == ["Report.PDF", "middle.pdf"]
        assert page_count(target) == 3
        text = subprocess.run(["pdftotext", str(target), "-"], capture_output=True, text=True).stdout
        assert [t.strip() for t in text.split("\f") if t.strip()] == ["P2", "P3", "P4"]
    finally:
        app.close()


def dark_share(pdf, page=1):
    """The share of dark pixels on a page, drawn at 30 dpi in grey by pdftoppm."""
    pgm = subprocess.run(["pdftoppm", "-gray", "-r", "30", "-f", str(page), "-l", str(page), str(pdf)],
                         capture_output=True, check=True).stdout
    head = pgm.split(b"\n", 3)
    width, height = map(int, head[1].split())
    pixels = head[3][-width * height:]
    return sum(1 for p in pixels if p < 128) / len(pixels)


def office_files(tmp_path):
    """A Word document, a workbook and a CSV file made by LibreOffice, a text and a Markdown file."""
    src = tmp_path / "src"
    src.mkdir()
    (src / "letter.txt").write_text("\n".join(f"Line {n} of the letter, with some words to fill it." for n in range(1, 121)))
    (src / "sheet.csv").write_text("\n".join(f"{n},item {n},{n * 3.5}" for n in range(1, 301)))
    profile = tmp_path / "lo-profile"
    for target, source in (("docx:MS Word 2007 XML", "letter.txt"), ("xlsx:Calc MS Excel 2007 XML", "sheet.csv")):
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", target,
                        "--outdir", str(src), str(src / source)], check=True, capture_output=True, timeout=180)
    (src / "notes.md").write_text("# Notes\n\n" + "\n".join(f"- point **{n}** of the list" for n in range(1, 90)))
    (src / "japanese.txt").write_text("日本語のテキストです。\nΚαλημέρα κόσμε\n")
    return src, profile


def test_builtin_converter_in_the_window_beside_libreoffice(app_env, tmp_path):
    import base64
    src, profile = office_files(tmp_path)
    app = start(app_env)
    try:
        for name in ("letter.docx", "sheet.xlsx", "sheet.csv", "letter.txt", "notes.md", "japanese.txt"):
            data = base64.b64encode((src / name).read_bytes()).decode()
            result = app.execute_async(
                "const [data, name, done] = arguments;"
                "const bytes = Uint8Array.from(atob(data), c => c.charCodeAt(0));"
                "window.__vellumo.builtinConverter()"
                "  .then(m => m.convertBuiltinToPdf(bytes, name))"
                "  .then(pdf => { let s = ''; for (const b of pdf) s += String.fromCharCode(b); done({pdf: btoa(s)}); },"
                "        e => done({error: String(e && e.message || e)}));",
                data, name)
            assert "error" not in result, f"{name}: {result}"
            ours = tmp_path / f"ours-{name}.pdf"
            ours.write_bytes(base64.b64decode(result["pdf"]))
            subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "pdf",
                            "--outdir", str(tmp_path / "lo"), str(src / name)], check=True, capture_output=True, timeout=180)
            theirs = tmp_path / "lo" / (Path(name).stem + ".pdf")
            print(f"{name}: built-in {page_count(ours)} pages, LibreOffice {page_count(theirs)} pages")
            assert page_count(ours) >= 1
            # Documents and text within a factor of three of LibreOffice's own
            # layout; sheets are pictured at 1,600 pixels wide and cut into
            # pages of that width, so a narrow sheet makes more pages.
            if not name.startswith("sheet"):
                assert page_count(theirs) / 3 <= page_count(ours) <= page_count(theirs) * 3 + 1
        # The pictured pages hold the text (dark lines on white), not a blank page.
        for name in ("letter.docx", "sheet.xlsx"):
            assert 0.005 < dark_share(tmp_path / f"ours-{name}.pdf") < 0.5, name
        # Converting opened no frame: the window's requests are still answered.
        assert app.execute("return window.frames.length") == 0
        assert app.invoke("get_app_version")["ok"]
        text = subprocess.run(["pdftotext", str(tmp_path / "ours-japanese.txt.pdf"), "-"],
                              capture_output=True, text=True).stdout
        assert "日本語のテキストです。" in text and "Καλημέρα κόσμε" in text
    finally:
        app.close()


def test_merge_converts_an_office_file_through_libreoffice(app_env, tmp_path):
    src, profile = office_files(tmp_path)
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "odt",
                    "--outdir", str(src), str(src / "letter.txt")], check=True, capture_output=True, timeout=180)
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "pdf",
                    "--outdir", str(tmp_path / "lo"), str(src / "letter.odt")], check=True, capture_output=True, timeout=180)
    expected = page_count(tmp_path / "lo" / "letter.pdf")
    app = start(app_env)
    try:
        action(app, "merge")
        person = Person(app)
        press(person, "merge-add")
        type_path_and_accept(app_env, wait_for_window(app_env, "Open"), src / "letter.odt")
        app.wait_for("return document.querySelectorAll('[data-testid=merge-file]').length === 1", 20)
        assert app.execute("return document.querySelector('[data-testid=merge-run]').textContent.trim()") \
            == "Convert to PDF"
        press(person, "merge-run")
        open_through_prompts(app, timeout=180)
        assert tab_titles(app) == ["letter.pdf"]
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === arguments[0]", 60, expected)
    finally:
        app.close()


def test_save_and_flatten_writes_a_flattened_copy(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "report.PDF", [(612, 792, "Kept text"), (400, 500, "Two")])
    target = tmp_path / "flat" / "report_flattened.pdf"
    target.parent.mkdir()
    # Input reaches the page late, as on a loaded machine: the menu chosen next
    # still comes after the turn.
    app = start(dict(app_env, VELLUMO_TEST_INPUT_LAG_MS="600"), str(pdf))
    try:
        open_through_prompts(app)
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 2", 30)
        person = Person(app)
        press_key(app, "ctrl+r")
        person.menu("file", "saveFlatten")
        type_path_and_accept(app_env, wait_for_window(app_env, "Save"), target, select_name=True)
        # Said in passing, as every save is.
        app.wait_for("return document.querySelector('[data-testid=passing-notice]')?.textContent.trim()"
                     " === 'Document saved and flattened successfully.'", 30)
        subprocess.run(["qpdf", "--check", str(target)], check=True, capture_output=True)
        assert page_count(target) == 2
        info = subprocess.run(["pdfinfo", "-f", "1", "-l", "1", str(target)], capture_output=True, text=True).stdout
        assert re.search(r"Page\s+1 rot:\s+90", info)
        assert "Kept text" in subprocess.run(["pdftotext", str(target), "-"], capture_output=True, text=True).stdout
        # The open document is not replaced by the copy.
        assert tab_titles(app) == ["report.PDF"]
    finally:
        app.close()


def test_crop_through_the_hub_and_undo(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "crop.pdf", [(612, 792, "Crop me"), (612, 792, "Two")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 2", 30)
        size = "const w = document.querySelector('.pdf-page-wrapper'); return [w.offsetWidth, w.offsetHeight]"
        before = app.execute(size)
        action(app, "crop", {"margins": {"left": 100, "bottom": 100, "right": 100, "top": 100}, "pageNumbers": [1]})
        app.wait_for(f"const s = (() => {{ {size} }})(); return s[0] < arguments[0] && s;", 30, before[0])
        cropped = app.execute(size)
        # 412 × 592 of 612 × 792 points, at the same zoom.
        assert abs(cropped[0] / before[0] - 412 / 612) < 0.02
        assert abs(cropped[1] / before[1] - 592 / 792) < 0.02
        press_key(app, "ctrl+z")
        app.wait_for(f"const s = (() => {{ {size} }})(); return s[0] === arguments[0];", 30, before[0])
    finally:
        app.close()


def test_split_into_parts_asks_for_one_folder_and_names_them_by_the_pattern(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "Minutes.pdf", [(612, 792, f"P{n}") for n in range(1, 8)])
    out = tmp_path / "parts"
    out.mkdir()
    # A name the pattern gives is taken already: it stays, the part is numbered.
    (out / "Minutes 1-3.pdf").write_bytes(b"kept")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 7", 30)
        action(app, "split")
        app.wait_for("return !!document.querySelector('[data-testid=split-mode]')", 10)
        person = Person(app)
        person.press("[data-testid=split-mode]")
        xdotool(app_env, "key", "Down", "Down", "Return")
        app.wait_for("return !!document.querySelector('[data-testid=split-every]')", 10)
        fill(person, "split-every", "3")
        fill(person, "split-pattern", "Minutes {start}-{end}")
        press(person, "split-run")
        type_path_and_accept(app_env, wait_for_window(app_env, "Choose the folder for the parts"), str(out) + "/")
        open_through_prompts(app, 4)
        # One folder dialog, and no save dialog at all.
        assert not xdotool(app_env, "search", "--onlyvisible", "--name", "^Save$", check=False).strip()
    finally:
        app.close()
    assert sorted(p.name for p in out.iterdir()) == ["Minutes 1-3 (2).pdf", "Minutes 1-3.pdf", "Minutes 4-6.pdf",
                                                       "Minutes 7-7.pdf"]
    assert (out / "Minutes 1-3.pdf").read_bytes() == b"kept"
    for name, words in (("Minutes 1-3 (2).pdf", ["P1", "P2", "P3"]), ("Minutes 4-6.pdf", ["P4", "P5", "P6"]),
                        ("Minutes 7-7.pdf", ["P7"])):
        text = subprocess.run(["pdftotext", str(out / name), "-"], capture_output=True, text=True).stdout
        assert [t.strip() for t in text.split("\f") if t.strip()] == words, name
