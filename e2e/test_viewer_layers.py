"""The viewer's text layer and links in the real window, driven by the X
pointer and keyboard (xdotool): a drag over two lines copied with Ctrl+C
reaches the system clipboard as the lines pdftotext reads there, on pages
turned 90, 180 and 270 degrees and on a page whose media box does not start
at 0,0; the spans lie over the words poppler finds; and only a document's
https link reaches the desktop's opener, the web view never navigating; a
long outline is read as it is unfolded."""
import json
import re
import subprocess
import time
from pathlib import Path

import pytest

from conftest import app_pid, start, wait_for_window, wait_until, xdotool
from person import (MARK_BOX_JS, Person, answer, marks_shown, open_through_prompts, save_with_keys,
                    wait_for_picture)

LINES = ["Alpha beta gamma", "Delta epsilon zeta", "Eta theta iota"]


def text_pdf(path):
    """One letter page: three lines of 20 pt Helvetica, baselines at 700, 670, 640."""
    ps = path.with_suffix(".ps")
    body = " ".join(f"72 {700 - 30 * i} moveto ({line}) show" for i, line in enumerate(LINES))
    ps.write_text("<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 20 scalefont setfont "
                  f"{body} showpage")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def edited_qdf(src, dst, edit):
    """`src` in QDF form, changed by `edit` (text → text), made whole again by fix-qdf."""
    qdf = dst.with_suffix(".qdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", str(src), str(qdf)], check=True)
    text = edit(qdf.read_bytes().decode("latin-1"))
    fixed = subprocess.run(["fix-qdf"], input=text.encode("latin-1"), capture_output=True, check=True)
    dst.write_bytes(fixed.stdout)
    return dst


def variant(tmp_path, name):
    base = text_pdf(tmp_path / "lines.pdf")
    out = tmp_path / f"{name}.pdf"
    if name == "plain":
        return base, base
    if name.startswith("turned"):
        subprocess.run(["qpdf", f"--rotate=+{name[6:]}", str(base), str(out)], check=True)
        return out, base
    # A media box that starts below and left of 0,0.
    return edited_qdf(base, out, lambda t: re.sub(
        r"/MediaBox \[\s*0\s+0\s+612\s+792\s*\]", "/MediaBox [ -100 -50 512 742 ]", t)), None


PAGE_JS = """
const w = document.querySelector(".pdf-page-wrapper[data-page='1']");
const frame = w.querySelector('.text-layer-frame');
const r = w.getBoundingClientRect();
const spans = [...frame.querySelectorAll('.text-layer-item')].map(s => {
  const c = s.getBoundingClientRect();
  return {text: s.textContent, left: parseFloat(s.style.left), top: parseFloat(s.style.top),
          width: parseFloat(s.style.width), height: parseFloat(s.style.height),
          client: [c.left - r.left, c.top - r.top, c.right - r.left, c.bottom - r.top]};
});
return {left: r.left, top: r.top, width: r.width, height: r.height,
        fw: parseFloat(frame.style.width), fh: parseFloat(frame.style.height), spans};
"""


def to_display(rotation, fw, fh, x, y):
    """A point of the unrotated frame (px) on the page as shown (px)."""
    return {0: (x, y), 90: (fh - y, x), 180: (fw - x, fh - y), 270: (y, fw - x)}[rotation]


def bbox_lines(pdf):
    """Poppler's lines of page 1: (page width, [(text, xMin, yMin, xMax, yMax)])."""
    html = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-bbox-layout", str(pdf), "-"],
                          capture_output=True, text=True, check=True).stdout
    size = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', html)
    width = max(float(size.group(1)), float(size.group(2)))
    lines = []
    for m in re.finditer(r'<line xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">(.*?)</line>',
                         html, re.S):
        words = " ".join(re.findall(r">([^<]+)</word>", m.group(5)))
        lines.append((words, *map(float, m.group(1, 2, 3, 4))))
    return width, lines


@pytest.mark.parametrize("name", ["plain", "turned90", "turned180", "turned270", "offset"])
def test_drag_select_two_lines_and_copy(app_env, tmp_path, name):
    pdf, unturned = variant(tmp_path, name)
    rotation = int(name[6:]) if name.startswith("turned") else 0
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\").length >= 3", 30)
        page = app.execute(PAGE_JS)
        page_width, lines = bbox_lines(pdf)
        # The longer side of the page as shown, in pixels, over the same in points.
        zoom = max(page["width"], page["height"]) / page_width

        # The spans lie over poppler's lines of words.
        assert [l[0] for l in lines] == LINES
        for text, x0, y0, x1, y1 in lines:
            span = next(s for s in page["spans"] if s["text"] == text)
            left, top, right, bottom = (v / zoom for v in span["client"])
            along = (left, right, x0, x1) if rotation in (0, 180) else (top, bottom, y0, y1)
            across = (top, bottom, y0, y1) if rotation in (0, 180) else (left, right, x0, x1)
            assert abs(along[0] - along[2]) < 2.5 and abs(along[1] - along[3]) < 2.5, (text, span, lines)
            assert abs((across[0] + across[1]) / 2 - (across[2] + across[3]) / 2) < 6, (text, span, lines)

        person = Person(app)
        # The lines into view (on the turned pages they lie low on the page).
        app.execute("[...document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\")]"
                    ".find(s => s.textContent === arguments[0]).scrollIntoView({block: 'center'})", LINES[1])
        def settled():
            a = app.execute(PAGE_JS)
            time.sleep(0.3)
            b = app.execute(PAGE_JS)
            return b if a == b else None
        page = wait_until(settled, 10)

        def point(span, along):
            x, y = to_display(rotation, page["fw"], page["fh"], span["left"] + along, span["top"] + span["height"] / 2)
            return page["left"] + x, page["top"] + y

        first = next(s for s in page["spans"] if s["text"] == LINES[0])
        second = next(s for s in page["spans"] if s["text"] == LINES[1])
        start_at = point(first, 1)
        c = second["client"]
        length = c[2] - c[0] if rotation in (0, 180) else c[3] - c[1]
        end_at = point(second, length + 3)
        person.drag(start_at, end_at, steps=5, pause=0.05)
        app.wait_for("return document.getSelection().toString().includes(arguments[0])", 10, "zeta")
        person.keys("ctrl+c")

        def clipboard():
            done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=app_env,
                                  capture_output=True, text=True, timeout=10)
            return done.stdout if done.returncode == 0 and done.stdout.strip() else None
        copied = wait_until(clipboard, 10)

        # What poppler reads in the region of those two lines (of the page as it was made).
        source = unturned or pdf
        region = ["-x", "60", "-y", "80", "-W", "400", "-H", "50"] if unturned else \
                 ["-x", "160", "-y", "30", "-W", "400", "-H", "50"]
        expected = subprocess.run(["pdftotext", "-f", "1", "-l", "1", *region, str(source), "-"],
                                  capture_output=True, text=True, check=True).stdout
        assert expected.strip() == "\n".join(LINES[:2])
        assert copied.strip() == expected.strip()
        # The copy is in the clipboard list too.
        assert app.execute("return JSON.parse(localStorage.getItem('Vellumo_clipboard') || '[]')"
                           ".some(c => c.content === arguments[0])", copied.strip())
    finally:
        app.close()


def links_pdf(tmp_path):
    """Three web links over the three lines: https, javascript: and file:."""
    base = text_pdf(tmp_path / "plain.pdf")
    targets = [("https://example.org/ok", 690), ("javascript:alert(1)", 660), ("file:///etc/passwd", 630)]

    def add_links(text):
        text = text.replace("  /Type /Page\n>>", "  /Annots [ 11 0 R 12 0 R 13 0 R ]\n  /Type /Page\n>>", 1)
        objs = "".join(
            f"{11 + n} 0 obj\n<< /Type /Annot /Subtype /Link /Rect [ 72 {y} 240 {y + 22} ] /Border [ 0 0 0 ]"
            f" /A << /S /URI /URI ({uri}) >> >>\nendobj\n\n" for n, (uri, y) in enumerate(targets))
        return text.replace("\nxref\n", "\n" + objs + "xref\n", 1)
    return edited_qdf(base, tmp_path / "links.pdf", add_links)


def recording_opener(env, tmp_path):
    """The desktop's handler of web and file addresses: writes each address it gets to a file."""
    record = tmp_path / "opened.txt"
    script = tmp_path / "record.sh"
    script.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{record}"\n')
    script.chmod(0o755)
    apps = tmp_path / "home" / ".local" / "share" / "applications"
    apps.mkdir(parents=True, exist_ok=True)
    (apps / "recorder.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Recorder\n"
        f"Exec={script} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/file;\n")
    config = tmp_path / "home" / ".config"
    config.mkdir(parents=True, exist_ok=True)
    (config / "mimeapps.list").write_text(
        "[Default Applications]\n" + "".join(
            f"x-scheme-handler/{s}=recorder.desktop\n" for s in ("https", "http", "file")))
    return record


def test_only_the_https_link_reaches_the_opener(app_env, tmp_path):
    pdf = links_pdf(tmp_path)
    record = recording_opener(app_env, tmp_path)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll('.document-link').length >= 1", 30)
        assert app.execute("return [...document.querySelectorAll('.document-link')].every(a => !a.hasAttribute('href'))")
        person = Person(app)
        start_url = app.execute("return location.href")
        wrapper = app.execute("const r = document.querySelector(\".pdf-page-wrapper[data-page='1']\")"
                              ".getBoundingClientRect(); return [r.left, r.top, r.width]")
        zoom = wrapper[2] / 612

        def at(y_pdf):
            return wrapper[0] + 150 * zoom, wrapper[1] + (792 - y_pdf - 11) * zoom

        def answer_yes():
            wait_for_window(app_env, "Open Link", 15)
            answer(app_env, "Open Link", "Right", "Return")
            wait_until(lambda: not xdotool(app_env, "search", "--onlyvisible", "--name", "^Open Link$", check=False), 10)

        # A left click and a middle click on each link.
        for y in (690, 660, 630):
            for button in ("1", "2"):
                person.press_at(*at(y), button=button)
                if y == 690:
                    answer_yes()
                else:
                    time.sleep(0.5)
                    assert not xdotool(app_env, "search", "--onlyvisible", "--name", "^Open Link$", check=False)
        # Enter on the focused https link.
        app.execute("document.querySelector('.document-link').focus()")
        xdotool(app_env, "windowfocus", "--sync", person.window)
        person.keys("Return")
        answer_yes()
        # A drag of the link drops no address anywhere: it only ends as a press.
        person.drag(at(690), at(400), steps=1)
        time.sleep(0.5)

        opened = wait_until(lambda: (record.read_text().split() if record.exists() else None), 10)
        time.sleep(1)
        assert record.read_text().split() == ["https://example.org/ok"] * 3
        assert app.execute("return location.href") == start_url
    finally:
        app.close()


MAKE_STORED = """
const [pdf64, done] = arguments;
(async () => {
  const core = await window.__vellumo.documentCore();
  const bytes = Uint8Array.from(atob(pdf64), (c) => c.charCodeAt(0));
  const doc = await core.loadPDFDocument(bytes, 'in.pdf', null);
  const base = { pageNumber: 1, opacity: 1, content: '', fontSize: 14, fontFamily: 'Arial',
                 strokeWidth: 2, fillStyle: 'solid', createdAt: new Date(), updatedAt: new Date() };
  const records = [
    { ...base, id: 'cover', type: 'rectangle', color: '#FFFFFF', locked: true, x: 60, y: 200, width: 200, height: 40 },
    { ...base, id: 'box', type: 'rectangle', color: '#2196F3', x: 300, y: 300, width: 120, height: 60 },
  ];
  doc.pages[0].annotations = records;
  const out = await core.savePDF(doc.data, doc.pages, new Map([[1, records]]), doc.outline);
  let text = '';
  for (let i = 0; i < out.length; i += 0x8000) text += String.fromCharCode(...out.subarray(i, i + 0x8000));
  done({ pdf: btoa(text) });
})().catch((e) => done({ error: String((e && e.stack) || e) }));
"""

# A mark's box, whether it is an element or drawn in the layer's one pass.
RECORD_JS = MARK_BOX_JS


def square_rect(pdf, name):
    """The /Rect of the standard annotation the program wrote for record `name` on page 1."""
    import json
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", str(pdf)],
                                     capture_output=True, text=True, check=True).stdout)
    objects = data["qpdf"][1]
    page = next(o["value"] for o in objects.values()
                if isinstance(o.get("value"), dict) and o["value"].get("/Type") == "/Page")
    for ref in page.get("/Annots", []):
        value = objects[f"obj:{ref}"]["value"]
        if value.get("/NM") == f"u:vellumo-{name}":
            return [round(v) for v in value["/Rect"]]
    return None


def test_drag_resize_and_delete_annotations_with_the_pointer(app, app_env, tmp_path):
    import base64
    base = text_pdf(tmp_path / "base.pdf")
    made = app.execute_async(MAKE_STORED, base64.b64encode(base.read_bytes()).decode())
    assert "error" not in made, made.get("error")
    app.close()
    fixture = tmp_path / "stored.pdf"
    fixture.write_bytes(base64.b64decode(made["pdf"]))
    assert square_rect(fixture, "box") == [300, 432, 420, 492]

    app = start(app_env, str(fixture))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        wait_until(lambda: marks_shown(app) == 2, 30)
        person = Person(app)
        box = app.execute(RECORD_JS, "box")
        zoom = box[6] / 612

        def screen(px, py):
            return box[4] + px, box[5] + py

        def drag(from_xy, to_xy):
            person.drag(from_xy, to_xy, steps=5, at=screen)

        def unit_box(name):
            r = app.execute(RECORD_JS, name)
            return [round(v / zoom) for v in r[:4]]

        assert unit_box("box") == [300, 300, 120, 60]
        # Move by (50, 40) page units, undo, redo.
        centre = (box[0] + box[2] / 2, box[1] + box[3] / 2)
        drag(centre, (centre[0] + 50 * zoom, centre[1] + 40 * zoom))
        wait_until(lambda: unit_box("box") == [350, 340, 120, 60], 5)
        person.keys("ctrl+z")
        wait_until(lambda: unit_box("box") == [300, 300, 120, 60], 5)
        person.keys("ctrl+y")
        wait_until(lambda: unit_box("box") == [350, 340, 120, 60], 5)
        # Select it and pull its south-east handle by (30, 20).
        b = app.execute(RECORD_JS, "box")
        person.press_at(*screen(b[0] + b[2] / 2, b[1] + b[3] / 2))
        app.wait_for("return !!document.querySelector('.annotation.selected .resize-handle-se')", 5)
        drag((b[0] + b[2], b[1] + b[3]), (b[0] + b[2] + 30 * zoom, b[1] + b[3] + 20 * zoom))
        wait_until(lambda: unit_box("box") == [350, 340, 150, 80], 5)
        # A drag far off the page leaves part of it on the page.
        b = app.execute(RECORD_JS, "box")
        drag((b[0] + 5, b[1] + 5), (b[0] + 5 + 400 * zoom, b[1] + 5))
        wait_until(lambda: unit_box("box")[0] <= 612 - 10, 5)
        assert unit_box("box")[0] >= 602 - 150
        person.keys("ctrl+z")
        wait_until(lambda: unit_box("box") == [350, 340, 150, 80], 5)

        # The locked cover: a click does not select it, Delete leaves it, its menu
        # offers neither Delete nor Cut.
        c = app.execute(RECORD_JS, "cover")
        person.press_at(*screen(c[0] + 20, c[1] + 10))
        app.wait_for("return !document.querySelector('.annotation.selected')", 5)
        person.keys("Delete")
        time.sleep(0.3)
        assert app.execute(RECORD_JS, "cover") is not None
        assert not app.execute("return !!document.querySelector('.annotation.selected')")
        xdotool(app_env, "click", "3")
        app.wait_for("return !!document.querySelector('.annotation-menu')", 5)
        assert app.execute("return ['delete', 'cut', 'color'].map(a => document.querySelector("
                           "`.annotation-menu [data-action=${a}]`).disabled)") == [True, True, True]
        person.keys("Escape")
        app.wait_for("return !document.querySelector('.annotation-menu')", 5)

        # Delete the box from the keyboard, undo, save.
        b = app.execute(RECORD_JS, "box")
        person.press_at(*screen(b[0] + b[2] / 2, b[1] + b[3] / 2))
        app.wait_for("return !!document.querySelector('.annotation.selected')", 5)
        person.keys("Delete")
        wait_until(lambda: app.execute(RECORD_JS, "box") is None, 5)
        person.keys("ctrl+z")
        wait_until(lambda: app.execute(RECORD_JS, "box") is not None, 5)
        save_with_keys(app, fixture)
    finally:
        app.close()

    # Where the pointer left it (within the rounding of pixels to page units).
    moved = square_rect(fixture, "box")
    assert all(abs(a - b) <= 1 for a, b in zip(moved, [350, 792 - 340 - 80, 500, 792 - 340])), moved
    assert square_rect(fixture, "cover") is not None
    png = tmp_path / "page"
    subprocess.run(["pdftoppm", "-f", "1", "-l", "1", "-r", "72", "-png", str(fixture), str(png)], check=True)
    picture = next(tmp_path.glob("page*.png"))
    inside = subprocess.run(["convert", str(picture), "-format", "%[pixel:p{425,380}]", "info:"],
                            capture_output=True, text=True, check=True).stdout
    outside = subprocess.run(["convert", str(picture), "-format", "%[pixel:p{330,320}]", "info:"],
                             capture_output=True, text=True, check=True).stdout
    # Drawn there by another renderer: the moved box is coloured, its old place is white.
    assert inside != outside and outside in ("white", "srgb(255,255,255)"), (inside, outside)


def outlined_pdf(path):
    """Four pages "Page one" … "Page four" with a bookmark on each, by Ghostscript."""
    names = ["one", "two", "three", "four"]
    ps = path.with_suffix(".ps")
    ps.write_text("".join(
        f"<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 40 scalefont setfont "
        f"72 600 moveto (Page {n}) show showpage " for n in names)
        + "".join(f"[/Title (Mark {n}) /Page {i + 1} /OUT pdfmark " for i, n in enumerate(names)))
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def test_drag_page_three_to_one_in_the_sidebar(app_env, tmp_path):
    pdf = outlined_pdf(tmp_path / "outlined.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        # Thumbnails as another renderer draws the pages (a few grey levels apart at most).
        app.wait_for("return document.querySelectorAll('.page-thumbnail img').length >= 4", 30)
        # The picture's pixels as PNG, whichever renderer drew it (a data: or a blob: address).
        thumb = app.execute("const i = document.querySelector(\".page-thumbnail[data-thumb-page='0'] img\");"
                            "const c = document.createElement('canvas'); c.width = i.naturalWidth;"
                            "c.height = i.naturalHeight; c.getContext('2d').drawImage(i, 0, 0);"
                            "return [i.naturalWidth, i.naturalHeight, c.toDataURL('image/png'),"
                            " i.getBoundingClientRect().width]")
        # As many pixels across as the entry shows it, in the page's proportions.
        assert abs(thumb[0] - thumb[3]) <= 1 and abs(thumb[1] - thumb[0] * 792 / 612) <= 1, thumb[:2]
        import base64
        mine = tmp_path / "thumb.png"
        mine.write_bytes(base64.b64decode(thumb[2].split(",", 1)[1]))
        subprocess.run(["pdftoppm", "-f", "1", "-l", "1", "-scale-to-x", str(thumb[0]), "-scale-to-y", str(thumb[1]),
                        "-png", str(pdf), str(tmp_path / "ref")], check=True)
        ref = next(tmp_path.glob("ref*.png"))
        diff = subprocess.run(["compare", "-metric", "RMSE", str(mine), str(ref), "null:"],
                              capture_output=True, text=True).stderr
        assert float(diff.split("(")[1].rstrip(")")) < 0.08, diff

        person = Person(app)
        rects = app.execute("return [...document.querySelectorAll('.page-thumbnail')].map(e => {"
                            "const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]})")
        src = rects[2]
        dst = rects[0]
        sx, sy = src[0] + src[2] / 2, src[1] + src[3] / 2
        tx, ty = dst[0] + dst[2] / 2, dst[1] + dst[3] / 4
        person.move(sx, sy)
        xdotool(app_env, "mousedown", "1")
        for k in range(1, 11):
            person.move(sx + (tx - sx) * k / 10, sy + (ty - sy) * k / 10)
            time.sleep(0.05)
        # The list moves its entries as the pointer goes; let it settle before the drop.
        time.sleep(0.5)
        person.move(tx, ty + 1)
        time.sleep(0.5)
        xdotool(app_env, "mouseup", "1")
        app.wait_for("return [...document.querySelectorAll('.page-thumbnail')].map(e => e.dataset.thumbPage)"
                     ".join() === '2,0,1,3'", 10)
        save_with_keys(app, pdf)
    finally:
        app.close()

    first = subprocess.run(["pdftotext", "-f", "1", "-l", "1", str(pdf), "-"],
                           capture_output=True, text=True, check=True).stdout
    assert first.strip() == "Page three"
    outline = subprocess.run(["mutool", "show", str(pdf), "outline"], capture_output=True, text=True,
                             check=True).stdout
    # Every bookmark still points at its own page: "Mark n" at the page that says "Page n".
    pages = {}
    for line in outline.splitlines():
        m = re.search(r'"Mark (\w+)"\s+#page=(\d+)', line) or re.search(r'Mark (\w+).*?(\d+)\s*$', line)
        if m:
            pages[m.group(1)] = int(m.group(2))
    assert pages == {"three": 1, "one": 2, "two": 3, "four": 4}, outline


def test_the_page_storage_folders_are_private(app_env, tmp_path):
    """The clipboard list lives in the page's local storage: its folders are 0700,
    also when they were left looser by an earlier run."""
    data = tmp_path / "home" / ".local" / "share" / "vellumo"
    (data / "webview").mkdir(parents=True)
    (data / "webview").chmod(0o755)
    app = start(app_env)
    try:
        app.execute("localStorage.setItem('Vellumo_clipboard', '[]')")
        for name in ("webview", "webview-cache"):
            assert (data / name).stat().st_mode & 0o777 == 0o700, name
    finally:
        app.close()


MAKE_TEXT_BOX = MAKE_STORED.replace(
    """  const records = [
    { ...base, id: 'cover', type: 'rectangle', color: '#FFFFFF', locked: true, x: 60, y: 200, width: 200, height: 40 },
    { ...base, id: 'box', type: 'rectangle', color: '#2196F3', x: 300, y: 300, width: 120, height: 60 },
  ];""",
    """  const records = [
    { ...base, id: 'note', type: 'text', color: '#000000', x: 100, y: 400, width: 260, height: 60, content: 'Hi' },
  ];""")

READ_RUNS = """
const [pdf64, done] = arguments;
(async () => {
  const core = await window.__vellumo.documentCore();
  const bytes = Uint8Array.from(atob(pdf64), (c) => c.charCodeAt(0));
  const doc = await core.loadPDFDocument(bytes, 'in.pdf', null);
  const a = doc.pages[0].annotations.find((x) => x.id === 'note');
  done(a ? { content: a.content, runs: a.richContent || null } : { error: 'no note' });
})().catch((e) => done({ error: String((e && e.stack) || e) }));
"""


def test_type_and_colour_in_a_text_box(app, app_env, tmp_path):
    import base64
    base = text_pdf(tmp_path / "base.pdf")
    made = app.execute_async(MAKE_TEXT_BOX, base64.b64encode(base.read_bytes()).decode())
    assert "error" not in made, made.get("error")
    app.close()
    fixture = tmp_path / "note.pdf"
    fixture.write_bytes(base64.b64decode(made["pdf"]))

    app = start(app_env, str(fixture))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return !!document.querySelector('[data-annotation-id=note]')", 30)
        person = Person(app)
        r = person.centre("[data-annotation-id=note]")
        person.press_at(*r, repeat=2)
        app.wait_for("return document.activeElement?.classList.contains('text-annotation-editor')", 5)
        person.keys("ctrl+a")
        person.type("Hello world")
        person.keys("ctrl+shift+Left")
        # The toolbar's colour, on the selected word, keeps the editor's focus.
        person.press("[data-testid=toolbar] [aria-label=Color]")
        person.press('[aria-label="#F44336"]', timeout=5)
        # Done: a click on the page elsewhere commits.
        left = app.execute("return document.querySelector(\".pdf-page-wrapper[data-page='1']\").getBoundingClientRect().left")
        person.press_at(left + 30, r[1])
        app.wait_for("return !document.querySelector('.text-annotation-editor')", 5)
        save_with_keys(app, fixture)
        back = app.execute_async(READ_RUNS, base64.b64encode(fixture.read_bytes()).decode())
    finally:
        app.close()
    assert "error" not in back, back.get("error")
    assert back["content"] == "Hello world"
    runs = back["runs"]
    assert "".join(r["text"] for r in runs) == "Hello world"
    red = [r for r in runs if r.get("color", "").lower() in ("#f44336",)]
    assert [r["text"] for r in red] == ["world"], runs
    text = subprocess.run(["pdftotext", str(fixture), "-"], capture_output=True, text=True, check=True).stdout
    assert "Hello world" in text


def nested_outline_pdf(path, fanout, pages=20):
    """A PDF of `pages` pages whose outline has fanout[d] entries under each
    entry of depth d ("Item 1", "Item 1.1", …), every branch closed (a negative
    /Count) as producers of long outlines write them; entry n (counted depth
    first from 0) goes to page n % pages + 1."""
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>"}
    page_ids = list(range(4, 4 + pages))
    content = 4 + pages
    objects[2] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % p for p in page_ids), pages)
    stream = b"BT /F1 24 Tf 72 700 Td (Page) Tj ET"
    objects[content] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream)
    objects[content + 1] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    for p in page_ids:
        objects[p] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                      b"/Resources << /Font << /F1 %d 0 R >> >> >>" % (content, content + 1))
    state = {"next": content + 2, "made": 0}

    def level(parent, depth, label):
        ids = list(range(state["next"], state["next"] + fanout[depth]))
        state["next"] += len(ids)
        total = len(ids)
        for i, oid in enumerate(ids):
            page = page_ids[state["made"] % pages]
            state["made"] += 1
            d = b"<< /Title (Item %s%d) /Parent %d 0 R /Dest [%d 0 R /XYZ null null null]" % (
                label.encode(), i + 1, parent, page)
            if i > 0:
                d += b" /Prev %d 0 R" % ids[i - 1]
            if i < len(ids) - 1:
                d += b" /Next %d 0 R" % ids[i + 1]
            if depth + 1 < len(fanout):
                first, last, count = level(oid, depth + 1, f"{label}{i + 1}.")
                total += count
                d += b" /First %d 0 R /Last %d 0 R /Count -%d" % (first, last, count)
            objects[oid] = d + b" >>"
        return ids[0], ids[-1], total

    first, last, _ = level(3, 0, "")
    objects[3] = b"<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>" % (first, last, fanout[0])
    out = bytearray(b"%PDF-1.7\n")
    offsets = {}
    for oid in sorted(objects):
        offsets[oid] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (oid, objects[oid])
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % state["next"]
    for oid in range(1, state["next"]):
        out += b"%010d 00000 n \n" % offsets[oid]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (state["next"], xref)
    path.write_bytes(bytes(out))
    return path


OUTLINE_ROWS = "return [...document.querySelectorAll('.outline-title')].map(e => e.textContent.trim())"


def test_a_long_outline_opens_folded_and_unfolds_a_branch_in_the_sidebar(app_env, tmp_path):
    """100,110 nested bookmarks, every branch closed: the document opens and its
    outline shows the top level; a press on a branch's arrow shows its children,
    and a press on a child goes to its page."""
    pdf = nested_outline_pdf(tmp_path / "long-outline.pdf", [10, 10, 10, 99])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app, timeout=60)
        wait_for_picture(app, timeout=60)
        person = Person(app)
        person.press(".sidebar-tab[aria-selected]", index=1)
        app.wait_for(f"const rows = (() => {{ {OUTLINE_ROWS} }})(); return rows.length === 10", 30)
        assert app.execute(OUTLINE_ROWS) == [f"Item {n}" for n in range(1, 11)]
        # Item 2 is entry 10,011 (a branch of 1 + 10 × (1 + 99) entries follows each top
        # entry); its children 10,012, 11,013, 12,014, …
        person.press(".outline-fold", index=1)
        app.wait_for(f"const rows = (() => {{ {OUTLINE_ROWS} }})(); return rows.length === 20", 10)
        rows = app.execute(OUTLINE_ROWS)
        assert rows[:2] == ["Item 1", "Item 2"] and rows[2:12] == [f"Item 2.{n}" for n in range(1, 11)], rows
        assert rows[12:] == [f"Item {n}" for n in range(3, 11)], rows
        page = str(12014 % 20 + 1)
        assert app.execute("return document.querySelectorAll('.outline-page')[4].textContent.trim()") == page
        person.press(".outline-title", index=4)
        app.wait_for("return document.querySelector('.page-input')?.value === arguments[0]", 10, page)
    finally:
        app.close()


def web_process_rss(app):
    """The resident memory (bytes) of the program's web process: the largest
    WebKitWebProcess among the program's descendants."""
    parents = {}
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            text = stat.read_text()
        except OSError:
            continue
        comm = text[text.index("(") + 1:text.rindex(")")]
        parents[int(stat.parent.name)] = (int(text[text.rindex(")") + 2:].split()[1]), comm)
    root = app_pid(app)

    def descends(pid):
        while pid > 1:
            if pid == root:
                return True
            pid = parents.get(pid, (0, ""))[0]
        return False

    sizes = []
    for pid, (_, comm) in parents.items():
        if comm.startswith("WebKitWebProces") and descends(pid):
            status = Path(f"/proc/{pid}/status").read_text()
            sizes.append(int(re.search(r"VmRSS:\s+(\d+) kB", status).group(1)) * 1024)
    assert sizes, "no web process found"
    return max(sizes)


def outline_of(pdf):
    """The outline as qpdf reads it: each entry's title, page, whether it is
    open and its children (object numbers and the destinations' own objects
    left out: a save may number them anew)."""
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=outlines", str(pdf)],
                                     capture_output=True, text=True, check=True).stdout)

    def shape(items):
        return [(i["title"], i["destpageposfrom1"], i["open"], shape(i["kids"])) for i in items]
    return shape(data["outlines"])


def test_a_long_outline_is_read_as_it_is_unfolded(app_env, tmp_path):
    """100,110 nested bookmarks: the document opens about as fast as the same
    pages without an outline, its web process holding about as much memory;
    unfolding a branch shows its children, and a save without edits keeps
    the outline as it was (qpdf reads it back)."""
    pdf = nested_outline_pdf(tmp_path / "long-outline.pdf", [10, 10, 10, 99])
    plain = tmp_path / "plain.pdf"
    subprocess.run(["qpdf", "--empty", "--pages", str(pdf), "--", str(plain)], check=True)
    assert outline_of(plain) == []
    before = outline_of(pdf)

    figures = {}
    for name, path in (("plain", plain), ("outline", pdf)):
        began = time.monotonic()
        app = start(app_env, str(path))
        try:
            open_through_prompts(app, timeout=60)
            wait_for_picture(app, timeout=60)
            if name == "outline":
                Person(app).press(".sidebar-tab[aria-selected]", index=1)
                app.wait_for(f"const rows = (() => {{ {OUTLINE_ROWS} }})(); return rows.length === 10", 30)
            seconds = time.monotonic() - began
            time.sleep(1)
            figures[name] = (seconds, web_process_rss(app))
            if name == "outline":
                person = Person(app)
                person.press(".outline-fold", index=1)
                app.wait_for(f"const rows = (() => {{ {OUTLINE_ROWS} }})(); return rows.length === 20", 10)
                rows = app.execute(OUTLINE_ROWS)
                assert rows[2:12] == [f"Item 2.{n}" for n in range(1, 11)], rows
                person.press(".outline-fold", index=2)
                app.wait_for(f"const rows = (() => {{ {OUTLINE_ROWS} }})(); return rows.length === 30", 10)
                assert app.execute(OUTLINE_ROWS)[3:13] == [f"Item 2.1.{n}" for n in range(1, 11)]
                figures["unfolded"] = (0, web_process_rss(app))
                # A change of view only: the file is saved with its own outline.
                person.press(".outline-title", index=4)
                save_with_keys(app, pdf, timeout=60)
        finally:
            app.close()
    print("open seconds and web process MiB:",
          {k: (round(t, 1), rss >> 20) for k, (t, rss) in figures.items()})
    (plain_seconds, plain_rss), (seconds, rss) = figures["plain"], figures["outline"]
    # Before the outline was read by levels: 11 s and 370 MiB more than the plain file.
    # Most of what remains is the open-time security scan, which reads every object.
    assert seconds < plain_seconds + 7, figures
    assert rss < plain_rss + (120 << 20), figures
    assert figures["unfolded"][1] < plain_rss + (120 << 20), figures
    assert outline_of(pdf) == before


def test_an_edited_long_outline_is_saved_whole(app_env, tmp_path):
    """A bookmark of a long outline renamed after one branch was unfolded: the
    save writes every bookmark, the branches never unfolded included, each
    with its page (qpdf reads them back)."""
    pdf = nested_outline_pdf(tmp_path / "long-outline.pdf", [10, 10, 10, 99])

    def titles_and_pages(items):
        return [(title, page, titles_and_pages(kids)) for title, page, _, kids in items]
    expected = titles_and_pages(outline_of(pdf))
    first = expected[1][2][0]
    expected[1][2][0] = ("Renamed", first[1], first[2])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app, timeout=60)
        wait_for_picture(app, timeout=60)
        person = Person(app)
        person.press(".sidebar-tab[aria-selected]", index=1)
        app.wait_for(f"const rows = (() => {{ {OUTLINE_ROWS} }})(); return rows.length === 10", 30)
        person.press(".outline-fold", index=1)
        app.wait_for(f"const rows = (() => {{ {OUTLINE_ROWS} }})(); return rows[2] === 'Item 2.1'", 10)
        person.press(".outline-title", index=2)
        person.keys("F2")
        app.wait_for("return document.activeElement?.classList.contains('outline-rename')", 10)
        person.type("Renamed")
        person.keys("Return")
        app.wait_for(f"const rows = (() => {{ {OUTLINE_ROWS} }})(); return rows[2] === 'Renamed'", 10)
        save_with_keys(app, pdf, timeout=120)
    finally:
        app.close()
    assert titles_and_pages(outline_of(pdf)) == expected
