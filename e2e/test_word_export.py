"""The Word export in the real window with the real LibreOffice: the dialog
shows the converter's stages as they come (LibreOffice reading the PDF, the
pages laid out up to the PDF's page count, LibreOffice writing the document),
the document saved through the GTK chooser reads back in LibreOffice with the
PDF's pages and its words in order; Cancel while LibreOffice works stops it at
once and leaves no LibreOffice running."""
import subprocess
import time

from conftest import processes_naming, start, wait_for_window, wait_until, xdotool
from person import Person, open_through_prompts, page_count, press_key, type_path_and_accept

STEP_IMPORT = "Step 1 of 3: LibreOffice is reading the PDF… A long document can take a few minutes."
STEP_EXPORT = "Step 3 of 3: LibreOffice is writing the document…"
# Shown until the back end tells its first stage (while it looks for a converter).
CONVERTING = "Converting with the installed word processor… A long document can take a few minutes."


def report_pdf(tmp_path, lines):
    text = "".join(f"Line {i} of the quarterly report\n" for i in range(1, lines + 1))
    (tmp_path / "report.txt").write_text(text)
    soffice(tmp_path, "pdf", tmp_path / "report.txt")
    return tmp_path / "report.pdf"


def soffice(tmp_path, target, source):
    subprocess.run(["soffice", f"-env:UserInstallation=file://{tmp_path}/profile", "--headless", "--convert-to",
                    target, "--outdir", str(tmp_path), str(source)], check=True, capture_output=True)


def start_word_export(app, app_env):
    """Opens the export dialog with Ctrl+E, chooses Word with the keys and
    presses Export; every text the progress line shows is kept in order."""
    person = Person(app)
    press_key(app, "ctrl+e")
    app.wait_for("return !!document.querySelector('[data-testid=export-modal]')", 10)
    person.press("[data-testid=export-format]")
    xdotool(app_env, "key", "Down", "Down", "Down", "Return")
    app.wait_for("return document.querySelector('[data-testid=export-format]').value === 'docx'", 10)
    app.execute(
        "window.__progressSeen = [];"
        "const note = () => { const p = document.querySelector('[data-testid=export-progress]');"
        "  const t = p && p.textContent.trim(); const seen = window.__progressSeen;"
        "  if (t && seen[seen.length - 1] !== t) seen.push(t); };"
        "new MutationObserver(note).observe(document.body, {subtree: true, childList: true, characterData: true});")
    person.press("[data-testid=export-confirm]")
    return person


def test_a_word_export_shows_its_stages_and_keeps_each_page(app_env, tmp_path):
    pdf = report_pdf(tmp_path, 150)
    pages = page_count(pdf)
    assert pages >= 3
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        app.wait_for(f"return document.querySelectorAll('.pdf-page-wrapper').length === {pages}", 30)
        start_word_export(app, app_env)
        target = tmp_path / "exported.docx"
        type_path_and_accept(app_env, wait_for_window(app_env, "Save", 180), target, select_name=True)
        wait_until(lambda: target.exists() and target.stat().st_size > 0, 30)
        app.wait_for("return !document.querySelector('[data-testid=export-modal]')", 20)
        seen = app.execute("return window.__progressSeen")
    finally:
        app.close()
    if seen and seen[0] == CONVERTING:
        seen = seen[1:]
    counted = [s for s in seen if s.startswith("Step 2 of 3: ")]
    assert seen[0] == STEP_IMPORT, seen
    assert counted and counted[-1] == f"Step 2 of 3: page {pages} of {pages} laid out", seen
    assert seen.index(STEP_IMPORT) < seen.index(counted[-1]) < seen.index(STEP_EXPORT), seen
    assert seen[-1] == STEP_EXPORT, seen

    # Read back with LibreOffice: the PDF's pages, the words in their order.
    soffice(tmp_path, "pdf", target)
    back = tmp_path / "exported.pdf"
    assert page_count(back) == pages
    words = subprocess.run(["pdftotext", str(back), "-"], capture_output=True, text=True, check=True).stdout
    at = 0
    for i in range(1, 151):
        at = words.find(f"Line {i} of the quarterly report", at)
        assert at >= 0, f"line {i} missing or out of order"


def test_cancel_stops_libreoffice_during_a_word_export(app_env, tmp_path):
    temp = tmp_path / "tmp"
    temp.mkdir(mode=0o700)
    pdf = report_pdf(tmp_path, 6000)
    app_env["TMPDIR"] = str(temp)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length > 0", 30)
        person = start_word_export(app, app_env)
        app.wait_for(f"return document.querySelector('[data-testid=export-progress]')?.textContent.trim() === "
                     f"{STEP_IMPORT!r}", 60)
        wait_until(lambda: [p for p in processes_naming(str(temp)) if b"soffice.bin" in
                            open(f"/proc/{p}/cmdline", "rb").read()], 60)
        person.press("[data-testid=export-cancel]")
        wait_until(lambda: not processes_naming(str(temp)), 120)
        app.wait_for("return !document.querySelector('[data-testid=export-modal]')", 10)
        # Nothing falls back to the built-in conversion: no save is asked for.
        time.sleep(2)
        assert not xdotool(app_env, "search", "--onlyvisible", "--name", "^Save$", check=False).strip()
        assert not list(temp.glob("vellumo_convert_*"))
    finally:
        app.close()
