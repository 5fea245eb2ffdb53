"""Text recognition, export and scanning in the real window with the real
engines: a scanned page made searchable (Tesseract), the pages exported as
pictures into a folder chosen in the GTK chooser, and three pages scanned from
SANE's test backend, added to the document in one undo step and opened as a new
document. One window session."""
import re
import subprocess
import time

from conftest import start, wait_for_window, wait_until, xdotool
from person import Person, answer, open_through_prompts, page_count, press_key, save_with_keys, type_path_and_accept
from test_main_road import tab_titles


def shown_pages(app):
    return app.execute("return document.querySelectorAll('.pdf-page-wrapper').length")


def scanned_pdf(tmp_path):
    """A two-page scan: pages of text rendered at 200 dpi, the second stored sideways with /Rotate 90."""
    ps = tmp_path / "text.ps"
    ps.write_text(
        "<< /PageSize [612 300] >> setpagedevice /Helvetica findfont 28 scalefont setfont "
        "60 200 moveto (Harbour office report) show 60 140 moveto (Invoice 4471 paid) show showpage "
        "/Helvetica findfont 28 scalefont setfont 60 200 moveto (Second page shipment) show showpage")
    for n in (1, 2):
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray", "-r200",
                        f"-dFirstPage={n}", f"-dLastPage={n}", f"-sOutputFile={tmp_path}/p{n}.png", str(ps)],
                       check=True)
    subprocess.run(["convert", f"{tmp_path}/p2.png", "-rotate", "270", f"{tmp_path}/p2.png"], check=True)
    subprocess.run(["img2pdf", "--imgsize", "200dpi", "-o", f"{tmp_path}/raw.pdf", f"{tmp_path}/p1.png",
                    f"{tmp_path}/p2.png"], check=True)
    out = tmp_path / "scan.pdf"
    subprocess.run(["qpdf", "--rotate=+90:2", f"{tmp_path}/raw.pdf", str(out)], check=True)
    return out


def text_of(pdf, page):
    return subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), str(pdf), "-"],
                          capture_output=True, text=True, check=True).stdout


def test_recognise_export_and_scan(app_env, tmp_path):
    conf = tmp_path / "sane"
    conf.mkdir()
    (conf / "dll.conf").write_text("test\n")
    app_env["SANE_CONFIG_DIR"] = str(conf)
    pdf = scanned_pdf(tmp_path)
    assert text_of(pdf, 1).strip() == ""
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 2", 30)
        person = Person(app)

        # Make searchable: the dialog from the Tools menu, Start, the summary, Done.
        person.menu("tools", "ocr")
        person.press("[data-testid=ocr-start]:not([disabled])", timeout=30)
        # Minutes of recognition on a loaded machine: the limit only ends one that never finishes.
        app.wait_for("return !!document.querySelector('[data-testid=ocr-results]')", 900)
        summary = app.execute("return document.querySelector('[data-testid=ocr-summary]').textContent")
        assert summary.startswith("Processed 2 pages")
        person.press("[data-testid=ocr-done]")
        save_with_keys(app, pdf)
        assert "Harbour" in text_of(pdf, 1) and "4471" in text_of(pdf, 1)
        assert "shipment" in text_of(pdf, 2)

        # Pictures of both pages into a folder chosen once.
        out = tmp_path / "pictures"
        out.mkdir()
        (out / "scan_page1.png").write_bytes(b"already here")
        press_key(app, "ctrl+e")
        app.wait_for("return !!document.querySelector('[data-testid=export-modal]')", 10)
        person.press("[data-testid=export-pages]")
        xdotool(app_env, "key", "Down", "Return")
        app.wait_for("return document.querySelector('[data-testid=export-pages]').value === 'all'", 10)
        person.press("[data-testid=export-confirm]")
        type_path_and_accept(app_env, wait_for_window(app_env, "Choose the folder for the pictures"),
                             str(out) + "/")
        wait_until(lambda: len(list(out.glob("scan_page*.png"))) == 3, 60)
        assert (out / "scan_page1.png").read_bytes() == b"already here"
        size = subprocess.run(["identify", "-format", "%w %h", str(out / "scan_page2.png")],
                              capture_output=True, text=True).stdout
        # Page 2 is stored sideways and shown upright: its picture stands upright too (612 x 300 pt at 150 dpi).
        assert size == "1275 625"
        # And it says so, so that other programs print it at the page's size.
        density = subprocess.run(["identify", "-units", "PixelsPerInch", "-format", "%x",
                                  str(out / "scan_page2.png")], capture_output=True, text=True).stdout
        assert round(float(density)) == 150, density
        # The box that tells where the pictures went.
        answer(app_env, "Vellumo", "Return", box=True)

        # Three pages from the scanner added to the document, then undone in one step.
        def scan_pages(n):
            person.menu("tools", "scanDocument")
            person.press("[data-testid=scanner-scan]:not([disabled])", timeout=60)
            for i in range(1, n):
                app.wait_for("return document.querySelectorAll('[data-testid=scanner-pages] img').length"
                             " === arguments[0]", 60, i)
                person.press("[data-testid=scanner-more]:not([disabled])", timeout=60)
            app.wait_for("return document.querySelectorAll('[data-testid=scanner-pages] img').length"
                         " === arguments[0]", 60, n)

        scan_pages(3)
        person.press("[data-testid=scanner-add]")
        person.press("[data-testid=scanner-create]")
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 5", 60)
        press_key(app, "ctrl+z")
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 2", 30)

        scan_pages(3)
        person.press("[data-testid=scanner-add]")
        person.press("[data-testid=scanner-create]")
        open_through_prompts(app, 2)
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 3", 60)
        assert tab_titles(app)[-1] == "Scanned Document.pdf"
        assert page_count(pdf) == 2
        time.sleep(0.2)
    finally:
        app.close()


def slow_test_scanner(folder, seconds_per_page=3):
    """SANE's test backend, reading a 300 dpi colour page (80 × 100 mm) in
    about `seconds_per_page` seconds."""
    folder.mkdir()
    (folder / "dll.conf").write_text("test\n")
    reads = 944 * 1181 * 3 // 65536 + 1
    (folder / "test.conf").write_text(
        "read-limit true\nread-limit-size 65536\nread-delay true\n"
        f"read-delay-duration {seconds_per_page * 1_000_000 // reads}\n")
    return folder


def scanimage_running(app):
    from conftest import app_pid
    from test_compress import children_named
    return children_named(app_pid(app), "scanimage")


def test_a_scanned_page_has_its_paper_size_and_a_scan_can_be_stopped(app_env, tmp_path):
    from test_main_road import make_pdf
    app_env["SANE_CONFIG_DIR"] = str(slow_test_scanner(tmp_path / "sane"))
    pdf = make_pdf(tmp_path / "letter.pdf", [(612, 792, "Covering letter")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 1", 30)
        person = Person(app)
        tiles = "return document.querySelectorAll('[data-testid=scanner-pages] img').length"

        # Escape while a page is being scanned: the scanner stops, the dialog closes.
        person.menu("tools", "scanDocument")
        person.press("[data-testid=scanner-scan]:not([disabled])", timeout=60)
        app.wait_for("return !!document.querySelector('[data-testid=scanner-scanning]')", 10)
        wait_until(lambda: scanimage_running(app), 10)
        press_key(app, "Escape")
        app.wait_for("return !document.querySelector('[data-testid=scanner-modal]')", 5)
        wait_until(lambda: not scanimage_running(app), 5)

        # One page scanned; Cancel, pressed during the next, stops that one too.
        person.menu("tools", "scanDocument")
        person.press("[data-testid=scanner-scan]:not([disabled])", timeout=60)
        app.wait_for(tiles + " === 1", 60)
        person.press("[data-testid=scanner-more]:not([disabled])")
        app.wait_for("return !!document.querySelector('[data-testid=scanner-scanning]')", 10)
        wait_until(lambda: scanimage_running(app), 10)
        person.press("[data-testid=scanner-cancel]")
        app.wait_for("return !document.querySelector('[data-testid=scanner-modal]')", 5)
        wait_until(lambda: not scanimage_running(app), 5)
        assert app.execute("return document.querySelectorAll('.pdf-page-wrapper').length") == 1

        # A page scanned at 300 dpi and added: a page of 80 × 100 mm (226.8 × 283.5 pt).
        person.menu("tools", "scanDocument")
        person.press("[data-testid=scanner-scan]:not([disabled])", timeout=60)
        app.wait_for(tiles + " === 1", 60)
        assert app.execute("return document.querySelector('[data-testid=scanner-resolution]').value") == "300"
        person.press("[data-testid=scanner-add]")
        person.press("[data-testid=scanner-create]")
        app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 2", 60)
        save_with_keys(app, pdf)
    finally:
        app.close()
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "2", str(pdf)], capture_output=True, text=True).stdout
    assert re.search(r"Page\s+1 size:\s+612 x 792 pts", info), info
    w, h = map(float, re.search(r"Page\s+2 size:\s+([\d.]+) x ([\d.]+) pts", info).groups())
    assert abs(w - 226.8) < 1 and abs(h - 283.5) < 1, info
