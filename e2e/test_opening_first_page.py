"""Page 1 on opening, in the real window: drawn as soon as pdf.js has parsed the
file, beside the encryption check and the security scan, and asked of pdf.js's
worker before the other pages and the outline; the viewer shows that picture.
A document the scan warns about still shows nothing before the user answers."""
import subprocess
import time

from conftest import BINARY, start
from person import Person, open_through_prompts, wait_for_picture, window_of

# The document core's steps, in order, from the moment a window test arms it.
NOTES = (
    "const done = arguments[0]; window.__notes = [];"
    "window.__vellumo.documentCore().then(core => { core.setDiagnosticsSink((stage, detail) =>"
    "  window.__notes.push(stage + ': ' + detail.replace(/\\d+ms/, 'Nms'))); done(true); });"
)


def scanned(tmp_path):
    """A scanned page as a scanner's software makes one (ImageMagick's picture,
    img2pdf's PDF): its left half black, its right half white, then a second
    page."""
    left = tmp_path / "left.png"
    subprocess.run(["convert", "-size", "850x1100", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 424,1099",
                    "-density", "100", str(left)], check=True)
    second = tmp_path / "second.png"
    subprocess.run(["convert", "-size", "850x1100", "xc:gray", "-density", "100", str(second)], check=True)
    pdf = tmp_path / "scan.pdf"
    subprocess.run(["img2pdf", "-o", str(pdf), str(left), str(second)], check=True)
    return pdf


def halves(app):
    """The mean grey of the left and right halves of page 1's picture."""
    return app.execute(
        "const img = document.querySelector(`.pdf-page-wrapper[data-page='1'] canvas.pdf-page-canvas`);"
        "const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;"
        "const ctx = c.getContext('2d'); ctx.drawImage(img, 0, 0);"
        "const d = ctx.getImageData(0, 0, c.width, c.height).data; const sums = [0, 0], counts = [0, 0];"
        "for (let y = 0; y < c.height; y += 7) for (let x = 0; x < c.width; x += 7) {"
        "  const i = (y * c.width + x) * 4, h = x < c.width / 2 ? 0 : 1;"
        "  sums[h] += (d[i] + d[i + 1] + d[i + 2]) / 3; counts[h]++; }"
        "return [sums[0] / counts[0], sums[1] / counts[1]];")


def test_page_one_is_drawn_beside_the_checks_before_the_other_pages(app_env, tmp_path):
    pdf = scanned(tmp_path)
    app = start(app_env)
    try:
        app.wait_for("return !!document.querySelector('[data-testid=welcome-screen]')")
        app.execute_async(NOTES)
        subprocess.run([str(BINARY), str(pdf)], env=app_env, timeout=30, check=True)
        open_through_prompts(app)
        wait_for_picture(app)
        notes = app.execute("return window.__notes")
        assert "view/drawn-ahead: started" in notes, notes
        started = notes.index("view/drawn-ahead: started")
        # Asked before the other pages are read, and before the viewer exists.
        assert started < notes.index("open/pages-read: started"), notes
        assert started < next(i for i, n in enumerate(notes) if n.startswith("view/created")), notes
        # The viewer showed that picture rather than drawing page 1 again.
        assert "view/first-page/step: drawn ahead" in notes, notes
        assert "render/canvas 1: started" not in notes, notes
        # It is the page: black on the left, white on the right.
        left, right = halves(app)
        assert left < 40 and right > 215, (left, right)
    finally:
        app.close()


def test_a_document_warned_about_shows_nothing_before_the_answer(app_env, tmp_path):
    pdf = scanned(tmp_path)
    scripted = tmp_path / "scripted.pdf"
    # An open action that runs JavaScript.
    subprocess.run(["qpdf", "--qdf", str(pdf), str(tmp_path / "q.pdf")], check=True)
    text = (tmp_path / "q.pdf").read_bytes().replace(
        b"/Type /Catalog", b"/Type /Catalog /OpenAction << /S /JavaScript /JS (app.alert\\(1\\)) >>", 1)
    (tmp_path / "q.pdf").write_bytes(text)
    subprocess.run(["fix-qdf"], stdin=open(tmp_path / "q.pdf", "rb"), stdout=open(scripted, "wb"), check=True)
    app = start(app_env)
    try:
        app.wait_for("return !!document.querySelector('[data-testid=welcome-screen]')")
        app.execute_async(NOTES)
        subprocess.run([str(BINARY), str(scripted)], env=app_env, timeout=30, check=True)
        app.wait_for("return !!document.querySelector('[data-testid=security-warning]')")
        # Page 1 may be drawn behind the question, but no tab, page or picture is shown.
        app.wait_for("return window.__notes.includes('view/drawn-ahead: started') || null", 20)
        time.sleep(0.5)
        shown = app.execute("return [document.querySelectorAll('.gtk-tab').length,"
                            " document.querySelectorAll('.pdf-page-wrapper, canvas.pdf-page-canvas').length]")
        assert shown == [0, 0]
        Person(app).press("[data-testid=security-proceed]")
        open_through_prompts(app)
        wait_for_picture(app)
        left, right = halves(app)
        assert left < 40 and right > 215, (left, right)
    finally:
        app.close()


def dark_share(env, window):
    """The share of the window's pixels that are near black, from a grab of the
    X screen (what a person sees, not the page's DOM)."""
    shot = subprocess.run(["import", "-window", window, "png:-"], env=env, capture_output=True, check=True).stdout
    share = subprocess.run(["convert", "png:-", "-colorspace", "Gray", "-threshold", "12%", "-negate", "-format",
                            "%[fx:mean]", "info:"], input=shot, capture_output=True, check=True).stdout
    return float(share)


def test_page_one_drawn_while_the_scan_answers_late_shows_only_once_it_has_passed(app_env, tmp_path):
    pdf = scanned(tmp_path)
    app = start(app_env)
    try:
        app.wait_for("return !!document.querySelector('[data-testid=welcome-screen]')")
        app.execute_async(NOTES)
        # The security scan runs, but its answer reaches the page only when released.
        app.execute("window.__vellumo.holdAnswers('scan_pdf_security')")
        subprocess.run([str(BINARY), str(pdf)], env=app_env, timeout=30, check=True)
        app.wait_for("return window.__notes.includes('view/drawn-ahead: drawn') || null", 30)
        time.sleep(0.5)
        shown = app.execute("return [document.querySelectorAll('.gtk-tab').length,"
                            " document.querySelectorAll('.pdf-page-wrapper, canvas.pdf-page-canvas').length]")
        assert shown == [0, 0]
        # Nor on the screen: the page's black half is nowhere.
        window = window_of(app)
        before = dark_share(app_env, window)
        assert before < 0.05, before
        app.execute("window.__vellumo.releaseAnswers('scan_pdf_security')")
        open_through_prompts(app)
        wait_for_picture(app)
        notes = app.execute("return window.__notes")
        # The picture drawn while the scan ran is the one shown.
        assert "view/first-page/step: drawn ahead" in notes, notes
        assert "render/canvas 1: started" not in notes, notes
        left, right = halves(app)
        assert left < 40 and right > 215, (left, right)
        deadline = time.time() + 10
        while dark_share(app_env, window) < before + 0.05 and time.time() < deadline:
            time.sleep(0.1)
        assert dark_share(app_env, window) >= before + 0.05
    finally:
        app.close()
