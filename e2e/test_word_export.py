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


def two_column_paper(tmp_path, paragraphs=150):
    """A long paper of two columns, written by the real LibreOffice: each
    paragraph a different sequence of words, so a cut word shows."""
    vocabulary = ("river sediment measurement survey transect northern tributary upstream estuary "
                  "discharge seasonal flooding gravel channel erosion deposition meander catchment "
                  "rainfall groundwater turbidity sampling analysis decades station observation").split()
    body = []
    for n in range(paragraphs):
        words = [vocabulary[(n * 7 + i * 3) % len(vocabulary)] for i in range(80)]
        body.append(f'<text:p text:style-name="Body">Paragraph {n + 1}: {" ".join(words)}.</text:p>')
    (tmp_path / "paper.fodt").write_text(f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="Body" style:family="paragraph">
   <style:text-properties fo:font-size="10pt" fo:language="en" fo:country="US"/>
  </style:style>
  <style:style style:name="Cols" style:family="section">
   <style:section-properties><style:columns fo:column-count="2" fo:column-gap="0.8cm"/></style:section-properties>
  </style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:section text:style-name="Cols" text:name="Cols">{"".join(body)}</text:section>
 </office:text></office:body>
</office:document>""")
    soffice(tmp_path, "pdf", tmp_path / "paper.fodt")
    return tmp_path / "paper.pdf"


def docx_words(path):
    import re
    import zipfile
    xml = zipfile.ZipFile(path).read("word/document.xml").decode()
    text = re.sub(r"<[^>]+>", "", re.sub(r"</w:p>|<w:tab/>|<w:br/>", " ", xml))
    return re.findall(r"\w+", text.lower())


def test_a_word_export_whose_libreoffice_hangs_is_made_by_the_built_in_route(app_env, tmp_path):
    from collections import Counter
    pdf = two_column_paper(tmp_path)
    pages = page_count(pdf)
    assert pages >= 12
    # A LibreOffice that answers --version and then hangs on every conversion.
    stand_in = tmp_path / "bin"
    stand_in.mkdir()
    for name in ("libreoffice", "soffice"):
        script = stand_in / name
        script.write_text("#!/usr/bin/env python3\nimport sys, time\n"
                          "if sys.argv[1:] == ['--version']:\n    print('LibreOffice 7.0.0.0')\n    sys.exit(0)\n"
                          "time.sleep(3600)\n")
        script.chmod(0o755)
    app_env["PATH"] = f"{stand_in}:{app_env.get('PATH', '/usr/bin:/bin')}"
    app_env["VELLUMO_CONVERTER_TIMEOUT"] = "8"
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        app.wait_for(f"return document.querySelectorAll('.pdf-page-wrapper').length === {pages}", 30)
        start_word_export(app, app_env)
        # The stand-in was asked, and passed its time.
        wait_until(lambda: processes_naming(str(stand_in / "soffice")) or
                   processes_naming(str(stand_in / "libreoffice")), 60)
        target = tmp_path / "paper.docx"
        type_path_and_accept(app_env, wait_for_window(app_env, "Save", 180), target, select_name=True)
        wait_until(lambda: target.exists() and target.stat().st_size > 0, 30)
        said = app.wait_for("return window.__vellumo.messages().find(m => m.includes('so Vellumo converted it'))", 30)
        assert said.startswith("The installed word processor could not convert the document"), said
        # The built-in route lost no words: nothing about missing words is said.
        assert "words are missing" not in said, said
        assert not processes_naming(str(stand_in)), "the hanging stand-in was left running"
    finally:
        app.close()
    theirs = Counter(subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True,
                                    check=True).stdout.lower().replace("-\n", "").split())
    theirs = Counter(w.strip(".:,") for w in theirs.elements())
    ours = Counter(docx_words(target))
    kept = sum(min(n, ours[w]) for w, n in theirs.items())
    assert kept / sum(theirs.values()) > 0.97
