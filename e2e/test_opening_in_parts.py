"""A large file in the real window: it is shown from the ranges pdf.js asks for
while its whole bytes cross once behind; saved at once (before they have all
arrived), the file written has the original's pages. The same for a large file
chosen in the GTK Open dialog."""
import subprocess

from conftest import BINARY, start, wait_for_window, wait_until
from person import Person, open_through_prompts, press_key, type_path_and_accept, wait_for_picture

# Every IPC request's name, and the bytes asked by ranges.
RECORD_REQUESTS = (
    "window.__asked = {names: [], ranged: 0};"
    "const posted = window.postMessage;"
    "window.postMessage = function (message, ...rest) {"
    "  const request = message && message.__vellumoIpc;"
    "  if (request) { window.__asked.names.push(request.name);"
    "    if (request.name === 'read_document_range') {"
    "      const a = JSON.parse(request.body); window.__asked.ranged += a.end - a.begin; } }"
    "  return posted.call(this, message, ...rest); };"
)

# The bytes asked for by ranges when page 1 was first laid out in the viewer.
AT_PAGE_ONE = (
    "window.__asked.atPageOne = null;"
    "const poll = setInterval(() => {"
    "  if (document.querySelector(\".pdf-page-wrapper[data-page='1']\")) {"
    "    window.__asked.atPageOne = window.__asked.ranged; clearInterval(poll); } }, 5);"
)


def noise_pdf(path, pages):
    """A PDF of `pages` pages, each one 1000 x 1000 picture of noise (3 MB that do not compress), by Ghostscript."""
    ps = path.with_suffix(".ps")
    ps.write_text(
        "/str 3000 string def\n"
        "/row { 0 1 2999 { str exch rand -16 bitshift 255 and put } for str } def\n"
        f"1 1 {pages} {{ /n exch def gsave 36 126 translate 540 540 scale "
        "1000 1000 8 [1000 0 0 -1000 0 1000] {row} false 3 colorimage grestore "
        "/Helvetica findfont 30 scalefont setfont 36 720 moveto (Page ) show n 3 string cvs show showpage } for\n")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    "-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode",
                    "-dDownsampleColorImages=false", f"-sOutputFile={path}", str(ps)], check=True)
    return path


def pages_of(pdf):
    info = subprocess.run(["pdfinfo", "-l", "1000", str(pdf)], capture_output=True, text=True, check=True).stdout
    return [line.split(":", 1)[1].strip() for line in info.splitlines() if line.startswith("Page") and "size" in line]


def picture(pdf, page, out):
    subprocess.run(["pdftoppm", "-f", str(page), "-l", str(page), "-r", "24", "-png", str(pdf), str(out)], check=True)
    return next(out.parent.glob(out.name + "*.png")).read_bytes()


def assert_saved_as(pdf, original, count, tmp_path):
    """The saved file is sound and has the original's pages: sizes, and the first
    and last pictures."""
    subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
    assert pages_of(pdf) == pages_of(original)
    assert len(pages_of(pdf)) == count
    for page in (1, count):
        assert picture(pdf, page, tmp_path / f"saved{page}") == picture(original, page, tmp_path / f"original{page}")


def test_a_large_file_opens_in_parts_and_saves_at_once(app_env, tmp_path):
    original = noise_pdf(tmp_path / "original.pdf", 8)
    size = original.stat().st_size
    assert size > 20_000_000
    pdf = tmp_path / "large.pdf"
    pdf.write_bytes(original.read_bytes())
    before = pdf.stat().st_ino

    app = start(app_env)
    try:
        app.execute(RECORD_REQUESTS)
        subprocess.run([str(BINARY), str(pdf)], env=app_env, timeout=30, check=True)
        open_through_prompts(app)
        # Saved at once: the save waits for the whole bytes, then writes them.
        press_key(app, "ctrl+s")
        wait_until(lambda: pdf.stat().st_ino != before, 60)
        wait_for_picture(app)
        asked = app.execute("return window.__asked")
        assert "read_document_range" in asked["names"]
        # The whole crossed once; pdf.js's own ranges are a small part beside it.
        assert size <= asked["ranged"] < size * 1.3
        # The file was read from the disk once.
        assert asked["names"].count("read_pdf_file") == 1
    finally:
        app.close()

    assert_saved_as(pdf, original, 8, tmp_path)


def test_a_large_file_chosen_in_the_open_dialog_opens_in_parts(app_env, tmp_path):
    original = noise_pdf(tmp_path / "original.pdf", 11)
    size = original.stat().st_size
    assert 30_000_000 < size < 40_000_000
    pdf = tmp_path / "chosen.pdf"
    pdf.write_bytes(original.read_bytes())
    before = pdf.stat().st_ino

    app = start(app_env)
    try:
        app.execute(RECORD_REQUESTS + AT_PAGE_ONE)
        Person(app).press("[data-testid=header-open]")
        type_path_and_accept(app_env, wait_for_window(app_env, "Open"), pdf)
        open_through_prompts(app)
        # Page 1 was in the viewer while the file had crossed only in pdf.js's
        # ranges: the whole had not been asked for yet.
        [at_page_one] = app.wait_for("const n = window.__asked.atPageOne; return n === null ? null : [n]", 10)
        assert 0 < at_page_one < size / 10
        wait_for_picture(app)
        press_key(app, "ctrl+s")
        wait_until(lambda: pdf.stat().st_ino != before, 60)
        asked = app.execute("return window.__asked")
        # The dialog's answer named the file; its bytes crossed once, by ranges.
        assert asked["names"].count("open_pdf_dialog") == 1
        assert "read_pdf_file" not in asked["names"]
        assert size <= asked["ranged"] < size * 1.3
    finally:
        app.close()

    assert_saved_as(pdf, original, 11, tmp_path)
