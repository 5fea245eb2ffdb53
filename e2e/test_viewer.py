"""The page viewer in the real window: the scrolling keys without a click, a
page turned while its picture is being drawn, a high-density screen, a long
document opened before the sizes of its pages are read, and Ctrl+V's text box
placed in the part of a later page that is in view."""
import re
import subprocess
import time

from conftest import BINARY, start, wait_until, xdotool
from person import Person, open_through_prompts, press_key, wait_for_picture, window_of
from webdriver import web_process_rss
from test_main_road import make_pdf


def scroll_top(app):
    return app.execute("return document.querySelector('.pdf-viewer-container').scrollTop")


def settled_scroll_top(app):
    """The scroll offset once a smooth scroll has come to rest."""
    def rested():
        a = scroll_top(app)
        time.sleep(0.3)
        b = scroll_top(app)
        return a if a == b else None
    return wait_until(rested, 10)


def test_scrolling_keys_work_without_a_click(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "keys.pdf", [(612, 792, f"Page {n}") for n in range(1, 9)])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        # Real key presses, from the X server to whatever has the focus in the window.
        window_of(app)
        assert scroll_top(app) == 0
        xdotool(app_env, "key", "Next")
        wait_until(lambda: scroll_top(app) > 300, 10)
        after_page_down = scroll_top(app)
        xdotool(app_env, "key", "Down")
        wait_until(lambda: scroll_top(app) > after_page_down, 10)
        # End moves to the last page; the page view keeps the focus, so the
        # keys go on working.
        xdotool(app_env, "key", "End")
        app.wait_for("return document.querySelector('.pdf-page-wrapper.current')?.dataset.page === '8'")
        wait_until(lambda: app.execute(
            "return document.activeElement === document.querySelector('.pdf-viewer-container')"), 10)
        at_end = settled_scroll_top(app)
        assert at_end > 3000
        xdotool(app_env, "key", "Prior")
        wait_until(lambda: scroll_top(app) < at_end - 300, 10)
        before_space = scroll_top(app)
        xdotool(app_env, "key", "space")
        wait_until(lambda: scroll_top(app) > before_space + 300, 10)
    finally:
        app.close()


def heavy_pdf(path):
    """A page that takes pdf.js a while to draw: many thousand separate strokes."""
    ps = path.with_suffix(".ps")
    ps.write_text("<< /PageSize [612 792] >> setpagedevice 0.2 setlinewidth 1 srand "
                  "0 1 120000 { pop newpath rand 612 mod rand 792 mod moveto "
                  "rand 612 mod rand 792 mod lineto stroke } for showpage "
                  "<< /PageSize [612 792] >> setpagedevice showpage")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def test_a_page_turned_while_it_is_drawn_is_drawn_turned(app_env, tmp_path):
    pdf = heavy_pdf(tmp_path / "heavy.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        # Turn page 1 while its first picture is still being drawn.
        app.wait_for("const w = document.querySelector(\".pdf-page-wrapper[data-page='1']\");"
                     " return !!w && !w.querySelector('canvas')")
        app.execute("document.dispatchEvent(new KeyboardEvent('keydown',"
                    " {key: 'r', ctrlKey: true, bubbles: true, cancelable: true}))")
        assert app.execute("return !document.querySelector(\".pdf-page-wrapper[data-page='1'] canvas\")"), \
            "the picture was already drawn: the page did not turn during the drawing"
        app.wait_for("const c = document.querySelector(\".pdf-page-wrapper[data-page='1'] canvas\");"
                     "return c && c.width === 990", 60)
        size = app.execute("const w = document.querySelector(\".pdf-page-wrapper[data-page='1']\");"
                           "return [w.style.width, w.style.height]")
        assert size == ["990px", "765px"]
    finally:
        app.close()


def test_a_high_density_screen_gets_pictures_at_its_pixel_ratio(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "sharp.pdf", [(612, 792, "Sharp")])
    app = start(dict(app_env, GDK_SCALE="2"), str(pdf))
    try:
        open_through_prompts(app)
        assert app.execute("return window.devicePixelRatio") == 2
        # 765 x 990 CSS pixels at the default zoom, drawn with two pixels to each.
        assert wait_for_picture(app) == [1530, 1980]
        assert app.execute("const c = document.querySelector('canvas.pdf-page-canvas');"
                           "return [c.getBoundingClientRect().width, c.getBoundingClientRect().height]") == [765, 990]
    finally:
        app.close()


def pdfinfo_pages(path):
    """[(width, height, rotation)] of every page as stored, by pdfinfo."""
    text = subprocess.run(["pdfinfo", "-f", "1", "-l", "100000", str(path)],
                          capture_output=True, text=True, check=True).stdout
    sizes = {int(n): (float(w), float(h)) for n, w, h in
             re.findall(r"^Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts", text, re.M)}
    turns = {int(n): int(r) for n, r in re.findall(r"^Page\s+(\d+) rot:\s+(\d+)", text, re.M)}
    return [(*sizes[n], turns[n]) for n in sorted(sizes)]


def test_a_long_document_shows_before_its_page_sizes_are_read_and_saves_them_all(app_env, tmp_path):
    count = 150
    # Every tenth page landscape; pages 101-110 turned by the file, the last upside down.
    made = make_pdf(tmp_path / "made.pdf", [(792, 612, f"Wide {n}") if n % 10 == 0 else (612, 792, f"Page {n}")
                                            for n in range(1, count + 1)])
    pdf = tmp_path / "long.pdf"
    subprocess.run(["qpdf", str(made), str(tmp_path / "turned.pdf"), "--rotate=+90:101-110"], check=True)
    subprocess.run(["qpdf", str(tmp_path / "turned.pdf"), str(pdf), f"--rotate=180:{count}"], check=True)
    before = pdfinfo_pages(pdf)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        assert wait_for_picture(app) == [765, 990]
        # Turned and saved at once: the save does not wait for the page list.
        press_key(app, "ctrl+r")
        press_key(app, "ctrl+s")
        app.wait_for("return !document.querySelector('[data-testid=modified-dot]')")
        subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
        assert pdfinfo_pages(pdf) == [(612.0, 792.0, 90)] + before[1:]
        # The page list takes each page's own size as it is read, without the
        # pages being shown: a landscape page far away, a page the file turns.
        slot = ("const [n] = arguments; const r = document.querySelector(`.pdf-page-wrapper[data-page='${n}']`)"
                ".getBoundingClientRect(); return [Math.round(r.width), Math.round(r.height)]")
        zoom = app.execute(slot, 2)[0] / 612  # page 1 is turned now
        for n, (w, h) in [(140, (792, 612)), (105, (792, 612)), (110, (612, 792)), (94, (612, 792))]:
            wait_until(lambda: all(abs(a - b) <= 2 for a, b in zip(app.execute(slot, n), (w * zoom, h * zoom))), 20)
    finally:
        app.close()


def test_paste_from_clipboard_lands_in_view_on_a_later_page(app_env, tmp_path):
    """Pages much taller than the view; paged down into page 3 with the keys,
    Ctrl+V puts the clipboard list's newest text on the current page, inside
    the view."""
    item = {"id": "c1", "type": "text", "content": "Pasted here", "preview": "Pasted here",
            "createdAt": "2026-12-01T10:00:00.000Z"}
    # The clipboard list is read as the program starts: stored by a first run.
    app = start(app_env)
    try:
        app.execute("localStorage.setItem('Vellumo_clipboard', JSON.stringify([arguments[0]]))", item)
    finally:
        app.close()
    pdf = make_pdf(tmp_path / "tall.pdf", [(612, 1584, f"Page {n}") for n in range(1, 5)])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        window_of(app)
        current = "return document.querySelector('.pdf-page-wrapper.current')?.dataset.page"
        for _ in range(30):
            if app.execute(current) == "3":
                break
            xdotool(app_env, "key", "Next")
            settled_scroll_top(app)
        assert app.execute(current) == "3"
        view = app.execute(
            "const c = document.querySelector('.pdf-viewer-container').getBoundingClientRect();"
            "const p = document.querySelector(\".pdf-page-wrapper[data-page='3']\").getBoundingClientRect();"
            "return [c.top, c.bottom, p.top, p.bottom];")
        # The page goes on well below the view (where a box at its foot would be unseen).
        assert view[3] > view[1] + 200, view
        xdotool(app_env, "key", "ctrl+v")
        box = app.wait_for(
            "const b = document.querySelector(\".pdf-page-wrapper[data-page='3'] [data-annotation-id].text\");"
            "if (!b) return null; const r = b.getBoundingClientRect();"
            "return [r.top, r.bottom, b.textContent.trim()];", 10)
        assert box[2] == "Pasted here"
        assert view[0] <= box[0] and box[1] <= view[1], (box, view)
    finally:
        app.close()


def numbered_pages(path, count):
    """A PDF of `count` letter pages, each with its number in large type above a
    filled box, written directly (Ghostscript takes minutes over 50,000 pages)."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for n in range(1, count + 1):
        body = f"BT /F1 72 Tf 72 640 Td (Page {n}) Tj ET 0.15 0.35 0.8 rg 72 72 468 400 re f".encode()
        objects.append(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(body), body))
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R"
                       b" /Resources << /Font << /F1 3 0 R >> >> >>" % len(objects))
        kids.append(b"%d 0 R" % len(objects))
    objects[1] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (count, b" ".join(kids))
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    path.write_bytes(bytes(out))
    return path


def page_shown(app):
    """The page box's number and whether the page it names shows a painted picture
    with ink on it (the page's number and its box, not a blank sheet)."""
    return app.execute(
        "const n = document.querySelector('.page-input').value;"
        "const c = document.querySelector(`.pdf-page-wrapper[data-page='${n}'] canvas.pdf-page-canvas`);"
        "if (!c || !c.width) return [n, false];"
        "const x = document.createElement('canvas'); x.width = c.width; x.height = c.height;"
        "const g = x.getContext('2d'); g.drawImage(c, 0, 0);"
        "const d = g.getImageData(0, 0, x.width, x.height).data; let ink = 0;"
        "for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] < 600) ink++;"
        "return [n, ink > x.width * x.height / 20];")


def test_every_page_of_a_50000_page_document_is_in_reach(app_env, tmp_path):
    pdf = numbered_pages(tmp_path / "long.pdf", 50000)
    app = start(app_env)
    try:
        app.wait_for("return !!window.__vellumo")
        time.sleep(1)
        empty = web_process_rss(app.driver.pid)
        subprocess.run([str(BINARY), str(pdf)], env=app_env, timeout=60, check=True)
        open_through_prompts(app, timeout=120)
        wait_for_picture(app, timeout=120)
        opened = web_process_rss(app.driver.pid)
        # End, a real key: the last page is in view, its number in the page box and its picture drawn.
        started = time.time()
        press_key(app, "End")
        wait_until(lambda: page_shown(app) == ["50000", True], 60)
        print(f"End: {time.time() - started:.1f} s")
        # Go to page: typed into the page box.
        person = Person(app)
        person.fill(".page-input", "40000")
        press_key(app, "Return")
        wait_until(lambda: page_shown(app) == ["40000", True], 60)
        # Home, once the page (not the page box) has the keys again, and back
        # to the last page with Ctrl+End.
        person.press(".pdf-page-wrapper[data-page='40000']")
        app.wait_for("return document.activeElement === document.querySelector('.pdf-viewer-container')", 10)
        # A zoom step keeps the page being read; Page Down goes on from it.
        press_key(app, "ctrl+equal")
        time.sleep(1.5)
        wait_until(lambda: page_shown(app) == ["40000", True], 30)
        for _ in range(3):
            press_key(app, "Next")
        wait_until(lambda: page_shown(app) == ["40001", True], 30)
        press_key(app, "ctrl+0")
        time.sleep(1.5)
        wait_until(lambda: page_shown(app) == ["40001", True], 30)
        # The two-page view and back keep the place: pages 40000 and 40001
        # side by side at the top, the first of them the current page.
        for _ in range(2):
            press_key(app, "ctrl+shift+b")
            time.sleep(1.5)
            wait_until(lambda: page_shown(app) == ["40000", True], 30)
        press_key(app, "Home")
        wait_until(lambda: page_shown(app) == ["1", True], 60)
        press_key(app, "ctrl+End")
        wait_until(lambda: page_shown(app) == ["50000", True], 60)
        # A thumbnail takes the view to its page, pressed once the view and the
        # sidebar have come to rest after Ctrl+End. (A press within a frame or
        # two of the end of that scroll was lost now and then.)
        tops = ("return [document.querySelector('.pdf-viewer-container').scrollTop,"
                " document.querySelector('.page-sidebar-content').scrollTop]")

        def at_rest():
            before = app.execute(tops)
            time.sleep(0.3)
            return app.execute(tops) == before
        wait_until(at_rest, 10)
        person.press(".page-thumbnail[data-page-number='49998']")
        wait_until(lambda: page_shown(app) == ["49998", True], 30)
        # The page view holds the pages near the view only, and going through
        # the document costs the web process no more than those pages.
        assert app.execute("return document.querySelectorAll('.pdf-page-wrapper').length") < 50
        used = web_process_rss(app.driver.pid)
        # What the pages let go of comes back as the web process collects its
        # garbage, late on a loaded machine: the memory is read again for a
        # while (bounded) before it is judged.
        deadline = time.time() + 30
        while used - opened >= 200 and time.time() < deadline:
            time.sleep(1)
            used = web_process_rss(app.driver.pid)
        print(f"web process: {empty:.0f} MiB empty, {opened:.0f} MiB opened, {used:.0f} MiB after the jumps")
        assert used - opened < 200, (opened, used)
        # What the document's opening holds beside the page list (its records,
        # pdf.js's parse of 50,000 pages) stays below this.
        assert used - empty < 1000, (empty, used)
    finally:
        app.close()
