"""Editing the page's own objects in the real window, by pointer and keys
(xdotool), through the real page content editor: the tool outlines the
page's marks; dragging a filled rectangle moves it; a click and Delete
remove another; Ctrl+Z and Ctrl+Y step the document back and forth through
exactly the bytes before and after each edit (SHA-256 of the document's
data); the saved file passes qpdf --check and pdftoppm shows the change
confined to the marks' old and new boxes. Then a corner drag resizes a
square, "Copy to page" puts it on page 2, and a picture is replaced with a
half-transparent PNG (an RGB picture with an SMask) and with a CMYK JPEG
(decoded to RGB), as pdfimages lists them."""
import subprocess

from conftest import start, wait_for_window, wait_until, xdotool
from person import Person, open_through_prompts, save_with_keys, type_path_and_accept, wait_for_picture


def fixture(path):
    """A letter page: a blue square at x 100..200, y 500..600 (PDF units, y up)
    and a red one at x 300..400, and a line of text."""
    ps = path.with_suffix(".ps")
    ps.write_text(
        "<< /PageSize [612 792] >> setpagedevice "
        "0 0 1 setrgbcolor 100 500 100 100 rectfill "
        "1 0 0 setrgbcolor 300 500 100 100 rectfill "
        "0 setgray /Helvetica findfont 14 scalefont setfont 72 700 moveto (Objects on a page) show showpage")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def raster(pdf):
    """Page 1 at 72 dpi as rows of (r, g, b)."""
    return raster_page(pdf, 1)


def raster_page(pdf, page):
    out = subprocess.run(["pdftoppm", "-r", "72", "-f", str(page), "-l", str(page), "-singlefile", str(pdf)],
                         capture_output=True, check=True).stdout
    header, pos = [], 0
    while len(header) < 4:
        end = out.index(b"\n", pos) if len(header) < 3 else pos + out[pos:].index(b"\n")
        header += out[pos:end].split()
        pos = end + 1
    w, h = int(header[1]), int(header[2])
    data = out[pos:]
    return [[tuple(data[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


def digest(app):
    return app.execute_async("const done = arguments[0]; window.__vellumo.documentDigest().then(done)")


def test_move_delete_undo_redo(app_env, tmp_path):
    pdf = fixture(tmp_path / "objects.pdf")
    before = raster(pdf)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        person.press("[data-tool=edit-object]")
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 3", 20)
        app.wait_for("return !!document.querySelector('.mark-toolbar .mark-hint')", 5)
        d0 = digest(app)

        # Drag the blue square (centre 150, 550 up; 242 from the top) 50 right and 40 down.
        person.drag_page((150, 242), (200, 282), steps=8, pause=0.05)
        d1 = wait_until(lambda: (d := digest(app)) != d0 and d, 20)
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 3", 20)

        # Select the red square and delete it with the key.
        person.press_page(350, 242)
        app.wait_for("return !!document.querySelector('.page-mark.selected')", 10)
        person.keys("Delete")
        d2 = wait_until(lambda: (d := digest(app)) not in (d0, d1) and d, 20)

        # Undo and redo step through exactly the bytes of each state.
        for key, want in [("ctrl+z", d1), ("ctrl+z", d0), ("ctrl+y", d1), ("ctrl+y", d2)]:
            person.keys(key)
            wait_until(lambda: digest(app) == want, 10)
        save_with_keys(app, pdf)
    finally:
        app.close()

    subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
    after = raster(pdf)
    # The blue square now spans 150..250 across and 232..332 down; the red one is gone.
    assert after[282][200][2] > 200 and after[282][200][0] < 60
    assert after[212][120] == (255, 255, 255)
    assert min(after[242][350]) > 240
    # Nothing changed outside the old and new boxes.
    boxes = [(100, 192, 200, 292), (150, 232, 250, 332), (300, 192, 400, 292)]
    changed = [(x, y) for y in range(len(before)) for x in range(len(before[0]))
               if before[y][x] != after[y][x]
               and not any(x0 - 2 <= x <= x1 + 2 and y0 - 2 <= y <= y1 + 2 for x0, y0, x1, y1 in boxes)]
    assert changed == []


def picture_fixture(path):
    """Two letter pages; on page 1 a blue square at x 100..200, y 500..600 and
    an 80 × 60 JPEG drawn at x 300..460, y 600..720 through an image XObject."""
    jpg = path.with_name("green.jpg")
    subprocess.run(["convert", "-size", "80x60", "gradient:green-yellow", str(jpg)], check=True)
    ps = path.with_suffix(".ps")
    ps.write_text(
        "<< /PageSize [612 792] >> setpagedevice 0 0 1 setrgbcolor 100 500 100 100 rectfill "
        f"/F ({jpg}) (r) file /DCTDecode filter def "
        "gsave 300 600 translate 160 120 scale /DeviceRGB setcolorspace "
        "<< /ImageType 1 /Width 80 /Height 60 /BitsPerComponent 8 /Decode [0 1 0 1 0 1] "
        "/ImageMatrix [80 0 0 -60 0 60] /DataSource F >> image grestore showpage showpage")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", f"--permit-file-read={path.parent}/",
                    "-sDEVICE=pdfwrite", "-dPassThroughJPEGImages=true", f"-sOutputFile={path}", str(ps)],
                   check=True)
    return path


def images(pdf):
    """pdfimages -list rows: (page, type, width, height, colour)."""
    out = subprocess.run(["pdfimages", "-list", str(pdf)], capture_output=True, text=True, check=True).stdout
    return [(int(r[0]), r[2], int(r[3]), int(r[4]), r[5]) for r in (l.split() for l in out.splitlines()[2:])]


def choose_picture(app_env, picture):
    """Types the picture's path into the "Open Image" chooser: a chooser just
    mapped on a busy machine may lose the first keys, so the path is typed
    again while it stays open."""
    chooser = wait_for_window(app_env, "Open Image")
    closed = lambda: not xdotool(app_env, "search", "--onlyvisible", "--name", "^Open Image$", check=False)
    for _ in range(3):
        try:
            type_path_and_accept(app_env, chooser, picture, attempts=1)
            wait_until(closed, 5)
            return
        except TimeoutError:
            if closed():
                return
            xdotool(app_env, "key", "--window", chooser, "ctrl+a", "BackSpace", check=False)
    raise AssertionError("the picture chooser did not take the file")


def test_resize_copy_and_replace_pictures(app_env, tmp_path):
    pdf = picture_fixture(tmp_path / "pictures.pdf")
    png = tmp_path / "half.png"
    subprocess.run(["convert", "-size", "40x30", "gradient:red-blue", "-alpha", "set", "-channel", "A",
                    "-evaluate", "set", "50%", str(png)], check=True)
    cmyk = tmp_path / "cmyk.jpg"
    subprocess.run(["convert", "-size", "48x36", "xc:orange", "-colorspace", "CMYK", str(cmyk)], check=True)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        person.press("[data-tool=edit-object]")
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 2", 20)

        def changed_from(previous):
            return wait_until(lambda: (d := digest(app)) != previous and d, 20)

        # Resize the blue square by its bottom-right corner, the aspect kept.
        d0 = digest(app)
        person.press_page(150, 242)
        x, y = person.centre(".mark-handle-se")
        person.drag((x, y), (x + 40, y + 40), steps=8, pause=0.05)
        d1 = changed_from(d0)
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 2", 20)

        # Copy it to page 2, where it keeps its place.
        person.press_page(150, 242)
        person.press("[data-action=copy-to-page]")
        person.press("[data-action=copy-ok]")
        d2 = changed_from(d1)
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 2", 20)

        # Replace the picture with a half-transparent PNG, then with a CMYK JPEG.
        person.press_page(380, 132)
        person.press("[data-action=replace-picture]")
        choose_picture(app_env, png)
        d3 = changed_from(d2)
        save_with_keys(app, pdf)
        assert [i for i in images(pdf) if i[0] == 1] == [(1, "image", 40, 30, "rgb"), (1, "smask", 40, 30, "gray")]
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 2", 20)
        person.press_page(380, 132)
        person.press("[data-action=replace-picture]")
        choose_picture(app_env, cmyk)
        d4 = changed_from(d3)

        for key, want in [("ctrl+z", d3), ("ctrl+z", d2), ("ctrl+y", d3), ("ctrl+y", d4)]:
            person.keys(key)
            wait_until(lambda: digest(app) == want, 10)
        save_with_keys(app, pdf)
    finally:
        app.close()

    subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
    assert [i for i in images(pdf) if i[0] == 1] == [(1, "image", 48, 36, "rgb")]
    page1, page2 = raster(pdf), raster_page(pdf, 2)
    # The square grew past its old bottom-right corner (200, 292 from the top).
    assert page1[300][208][2] > 200 and page1[300][208][0] < 60
    # Page 2 has the copy where the square was.
    assert page2[242][150][2] > 200 and page2[242][150][0] < 60
    # The picture is orange now.
    r, g, b = page1[132][380]
    assert r > 200 and 100 < g < 200 and b < 80


def test_marquee_group_move_and_reselection(app_env, tmp_path):
    """A drag from an empty spot selects both squares (not the text line);
    dragging one moves both, the bar showing that the back end works
    meanwhile; a single square moved alone is selected again once its page
    is read anew."""
    pdf = fixture(tmp_path / "objects.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        person.press("[data-tool=edit-object]")
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 3", 20)
        app.execute("window.__sawBusy = false; new MutationObserver(() => {"
                    " if (document.querySelector('[data-testid=mark-busy]')) window.__sawBusy = true;"
                    "}).observe(document.body, {childList: true, subtree: true})")
        d0 = digest(app)

        # The marquee from above-left of the blue square to below-right of the red one.
        person.drag_page((60, 160), (430, 320), steps=8, pause=0.05)
        app.wait_for("return document.querySelectorAll('.page-mark.selected').length === 2", 10)
        assert app.execute("return document.querySelectorAll('.mark-marquee').length") == 0
        assert "2" in app.execute("return document.querySelector('.mark-toolbar .mark-hint').textContent")

        # Dragging one of them moves both, 40 down.
        person.drag_page((150, 242), (150, 282), steps=8, pause=0.05)
        d1 = wait_until(lambda: (d := digest(app)) != d0 and d, 20)
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 3", 20)
        assert app.execute("return window.__sawBusy") is True

        # The blue square alone, 40 to the right: selected again once read.
        person.press_page(150, 282)
        app.wait_for("return document.querySelectorAll('.page-mark.selected').length === 1", 10)
        person.drag_page((150, 282), (190, 282), steps=8, pause=0.05)
        wait_until(lambda: (d := digest(app)) not in (d0, d1) and d, 20)
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 3"
                     " && document.querySelectorAll('.page-mark.selected').length === 1", 20)
        save_with_keys(app, pdf)
    finally:
        app.close()

    subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
    after = raster(pdf)
    # Blue now at x 140..240, red at 300..400, both 232..332 from the top.
    assert after[282][230][2] > 200 and after[282][230][0] < 60
    assert after[282][350][0] > 200 and after[282][350][2] < 60
    assert after[212][150] == (255, 255, 255) and after[212][350] == (255, 255, 255)


def libreoffice_page(tmp_path):
    """A LibreOffice page: one line of text in three runs (a sans opening, a
    serif middle in a larger size, a sans end), a monospace line, and a
    picture cropped in its frame, so that LibreOffice clips it to the frame
    in a group of its own. The frame stands at x 85..255, y 397..510 (PDF
    units from the top)."""
    import base64
    png = tmp_path / "stripes.png"
    subprocess.run(["convert", "-size", "120x80", "gradient:red-blue", "-fill", "yellow",
                    "-draw", "rectangle 10,10 50,40", str(png)], check=True)
    picture = base64.b64encode(png.read_bytes()).decode()
    ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
          'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
          'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
          'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')
    fodt = tmp_path / "letter.fodt"
    fodt.write_text(
        f'<?xml version="1.0" encoding="UTF-8"?><office:document {ns} office:version="1.3" '
        'office:mimetype="application/vnd.oasis.opendocument.text"><office:automatic-styles>'
        '<style:style style:name="S" style:family="text"><style:text-properties fo:font-family="DejaVu Serif" '
        'fo:font-size="14pt"/></style:style>'
        '<style:style style:name="M" style:family="text"><style:text-properties fo:font-family="DejaVu Sans Mono" '
        'fo:font-size="10pt"/></style:style>'
        '<style:style style:name="fr" style:family="graphic"><style:graphic-properties '
        'fo:clip="rect(0.5cm, 0.5cm, 0.5cm, 0.5cm)" style:wrap="none" style:vertical-pos="from-top" '
        'style:horizontal-pos="from-left" style:vertical-rel="page" style:horizontal-rel="page"/></style:style>'
        '</office:automatic-styles><office:body><office:text>'
        '<text:p>Plain opening words <text:span text:style-name="S">hidden secret clause</text:span> and after.</text:p>'
        '<text:p><text:span text:style-name="M">monospace line kept</text:span></text:p>'
        '<text:p><draw:frame draw:style-name="fr" text:anchor-type="page" text:anchor-page-number="1" '
        'svg:x="3cm" svg:y="14cm" svg:width="6cm" svg:height="4cm"><draw:image><office:binary-data>'
        f'{picture}</office:binary-data></draw:image></draw:frame></text:p>'
        '</office:text></office:body></office:document>')
    profile = tmp_path / "lo-profile"
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "pdf",
                    "--outdir", str(tmp_path), str(fodt)], check=True, capture_output=True, timeout=180)
    return tmp_path / "letter.pdf"


def pdftotext(pdf):
    return subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout


def changed_outside(before, after, boxes):
    """The pixels that differ outside the boxes (x0, y0, x1, y1), 2 pixels of margin."""
    return [(x, y) for y in range(len(before)) for x in range(len(before[0]))
            if before[y][x] != after[y][x]
            and not any(x0 - 2 <= x <= x1 + 2 and y0 - 2 <= y <= y1 + 2 for x0, y0, x1, y1 in boxes)]


def test_deleted_text_leaves_the_file_and_a_moved_picture_shows_whole(app_env, tmp_path):
    """On a LibreOffice page: the serif run in the middle of the first line is
    selected and deleted with the key, then the cropped picture is dragged
    250 to the right; the saved file no longer reads the run's words (nor
    holds them), keeps the rest of the line in place, and draws the whole
    cropped picture at its new place."""
    from person import words
    pdf = libreoffice_page(tmp_path)
    original = tmp_path / "original.pdf"
    original.write_bytes(pdf.read_bytes())
    before, placed = raster(pdf), words(pdf)
    run = [placed[w] for w in ("hidden", "secret", "clause")]
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        person.press("[data-tool=edit-object]")
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 4", 20)
        d0 = digest(app)

        # Select the serif run by a press on its first word and delete it with the key.
        x0, y0, x1, y1 = run[0]
        person.press_page(x0 + 4, (y0 + y1) / 2)
        app.wait_for("return document.querySelectorAll('.page-mark.selected').length === 1", 10)
        person.keys("Delete")
        d1 = wait_until(lambda: (d := digest(app)) != d0 and d, 20)
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 3", 20)

        # Drag the picture (the frame's middle) 250 to the right.
        person.press_page(170, 453)
        app.wait_for("return document.querySelectorAll('.page-mark.selected').length === 1", 10)
        person.drag_page((170, 453), (420, 453), steps=10, pause=0.05)
        wait_until(lambda: (d := digest(app)) not in (d0, d1) and d, 20)
        save_with_keys(app, pdf)
    finally:
        app.close()

    subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
    text = pdftotext(pdf)
    for gone in ("hidden", "secret", "clause"):
        assert gone not in text, text
    for kept in ("Plain", "opening", "words", "after.", "monospace", "line", "kept"):
        assert kept in text, text
    # Not even as invisible text: Ghostscript's text output lists that too.
    listed = subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                             "-sOutputFile=-", str(pdf)], capture_output=True, text=True, check=True).stdout
    assert "secret" not in listed and "after." in listed
    # The words kept stand where they stood.
    now = words(pdf)
    for w in ("Plain", "opening", "after.", "monospace"):
        assert all(abs(a - b) < 0.05 for a, b in zip(now[w], placed[w])), (w, now[w], placed[w])

    after = raster(pdf)
    run_box = (min(b[0] for b in run), min(b[1] for b in run), max(b[2] for b in run), max(b[3] for b in run))

    # The shift the drag made (a person's drag ends near, not exactly at, 250).
    def matching(dx):
        rows = range(402, 506, 6)
        return sum(all(abs(p - q) <= 40 for p, q in zip(before[y][x], after[y][x + dx]))
                   for y in rows for x in range(90, 250, 4))
    dx = max(range(200, 300), key=matching)
    frame, moved = (85, 397, 255, 511), (85 + dx, 397, 255 + dx, 511)
    assert changed_outside(before, after, [run_box, frame, moved]) == []
    # The run's place is blank now.
    x0, y0, x1, y1 = (int(v) for v in run_box)
    assert all(min(after[y][x]) > 235 for y in range(y0 + 2, y1 - 1) for x in range(x0 + 1, x1 - 1))
    # The whole cropped picture is drawn at its new place, not only where its
    # old frame overlapped it (nowhere): its old place is blank.
    same = total = 0
    for y in range(400, 508):
        for x in range(88, 252):
            total += 1
            same += all(abs(p - q) <= 40 for p, q in zip(before[y][x], after[y][x + dx]))
    assert same / total > 0.95, (dx, same / total)
    assert all(min(after[y][x]) > 235 for y in range(400, 508) for x in range(88, 252))


def test_deleting_a_run_amid_a_ghostscript_line(app_env, tmp_path):
    """On a page of Ghostscript's pdfwrite, one line in three fonts: the bold
    middle run is deleted with the key; the saved file reads the other two
    runs in their places and nothing of the deleted one, and the page is
    drawn as before outside the run."""
    from person import words
    ps = tmp_path / "line.ps"
    ps.write_text(
        "<< /PageSize [612 792] >> setpagedevice "
        "/Helvetica findfont 14 scalefont setfont 72 700 moveto (Plain words ) show "
        "/Times-Bold findfont 14 scalefont setfont (secret bold) show "
        "/Courier findfont 12 scalefont setfont ( and mono after) show showpage")
    pdf = tmp_path / "line.pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={pdf}", str(ps)], check=True)
    before, placed = raster(pdf), words(pdf)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        person.press("[data-tool=edit-object]")
        app.wait_for("return document.querySelectorAll('.page-mark').length >= 3", 20)
        d0 = digest(app)
        x0, y0, x1, y1 = placed["secret"]
        person.press_page(x0 + 4, (y0 + y1) / 2)
        app.wait_for("return document.querySelectorAll('.page-mark.selected').length === 1", 10)
        person.keys("Delete")
        wait_until(lambda: (d := digest(app)) != d0 and d, 20)
        save_with_keys(app, pdf)
    finally:
        app.close()

    subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
    text = pdftotext(pdf)
    assert "secret" not in text and "bold" not in text, text
    now = words(pdf)
    for w in ("Plain", "words", "and", "mono", "after"):
        assert all(abs(a - b) < 0.05 for a, b in zip(now[w], placed[w])), (w, now[w], placed[w])
    run = [placed["secret"], placed["bold"]]
    box = (min(b[0] for b in run), min(b[1] for b in run), max(b[2] for b in run), max(b[3] for b in run))
    assert changed_outside(before, raster(pdf), [box]) == []


def test_invisible_text_is_listed_and_deleted(app_env, tmp_path):
    """A scan's OCR layer (invisible text, rendering mode 3, over a picture)
    is listed by the objects tool: a press on its words selects it, Delete
    takes it out, and the saved file no longer reads it while the visible
    line stays."""
    from person import words
    content = ("q 300 0 0 40 72 680 cm /Im0 Do Q "
               "BT 3 Tr /F1 14 Tf 80 692 Td (Hidden recognised words) Tj ET "
               "BT 0 Tr /F1 14 Tf 80 600 Td (Visible line stays) Tj ET")
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> /XObject << /Im0 6 0 R >> >> >>",
        f"<< /Length {len(content)} >>\nstream\n{content}\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
        "/Length 1 >>\nstream\n\x80\nendstream",
    ]
    text = "%PDF-1.7\n" + "".join(f"{i + 1} 0 obj\n{o}\nendobj\n" for i, o in enumerate(objects))
    text += f"trailer\n<< /Root 1 0 R /Size {len(objects) + 1} >>\n%%EOF\n"
    raw = tmp_path / "raw.pdf"
    raw.write_text(text, encoding="latin-1")
    pdf = tmp_path / "ocr.pdf"
    assert subprocess.run(["qpdf", str(raw), str(pdf)], capture_output=True).returncode in (0, 3)
    placed = words(pdf)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        person.press("[data-tool=edit-object]")
        app.wait_for("return document.querySelectorAll('.page-mark.invisible').length === 1", 20)
        d0 = digest(app)
        x0, y0, x1, y1 = placed["recognised"]
        person.press_page((x0 + x1) / 2, (y0 + y1) / 2)
        app.wait_for("return document.querySelectorAll('.page-mark.invisible.selected').length === 1", 10)
        person.keys("Delete")
        wait_until(lambda: (d := digest(app)) != d0 and d, 20)
        save_with_keys(app, pdf)
    finally:
        app.close()

    read = pdftotext(pdf)
    assert "recognised" not in read and "Hidden" not in read and "Visible line stays" in read, read
    listed = subprocess.run(["pdfimages", "-list", str(pdf)], capture_output=True, text=True, check=True).stdout
    assert len([row for row in listed.splitlines()[2:] if row.strip()]) == 1, listed
