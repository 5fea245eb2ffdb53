"""Designing a form in the real window: fields drawn with the pointer with
the five placing tools (one on a page turned 90 degrees), each opening its
properties dialog at once; after saving, pdftk lists field_1, signature_1,
a radio group with choice_1 and choice_2, and field_3 and field_4, a check
box and a text field drawn on the turned page: the page shows them turned
with it, and the saved text field lies where it was drawn, its contents
turned with the page."""
import json
import re
import subprocess

from conftest import start
from person import Person, open_through_prompts, save_with_keys, wait_for_picture


def two_pages(folder):
    """Two blank letter pages, the second turned 90 degrees."""
    ps = folder / "blank.ps"
    ps.write_text("<< /PageSize [612 792] >> setpagedevice showpage showpage")
    plain = folder / "plain.pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={plain}", str(ps)], check=True)
    pdf = folder / "design.pdf"
    subprocess.run(["qpdf", "--rotate=+90:2", str(plain), str(pdf)], check=True)
    return pdf


def fields_of(pdf):
    out = subprocess.run(["pdftk", str(pdf), "dump_data_fields_utf8"], capture_output=True,
                         text=True, check=True).stdout
    found = {}
    for block in out.split("---"):
        name = re.search(r"^FieldName: (.*)$", block, re.M)
        if name:
            found[name.group(1)] = re.findall(r"^FieldStateOption: (.*)$", block, re.M)
    return found


def widget_of(pdf, name):
    """The widget dictionary of the field `name` as qpdf --json shows it."""
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", str(pdf)],
                                     capture_output=True, text=True, check=True).stdout)["qpdf"][1]
    for obj in data.values():
        value = obj.get("value") if isinstance(obj, dict) else None
        if isinstance(value, dict) and value.get("/T") == f"u:{name}":
            # The field is its own widget, or has one widget under /Kids.
            return value if "/Rect" in value else data[f"obj:{value['/Kids'][0]}"]["value"]
    raise AssertionError(f"no field {name}")


def dark_box(folder, pdf, page, width_seen):
    """Top, bottom, left and right of the dark pixels of a page as shown (72
    dpi) left of x = `width_seen`."""
    stem = folder / f"shown{page}"
    subprocess.run(["pdftoppm", "-r", "72", "-gray", "-f", str(page), "-l", str(page), "-singlefile",
                    str(pdf), str(stem)], check=True)
    data = (folder / f"shown{page}.pgm").read_bytes()
    parts = data.split(b"\n", 3)
    width, height = map(int, parts[1].split())
    pixels = parts[3]
    rows = [y for y in range(height) if min(pixels[y * width:y * width + width_seen]) < 160]
    cols = [x for x in range(width_seen) if min(pixels[x::width]) < 160]
    return rows[0], rows[-1], cols[0], cols[-1]


def place(person, app, tool, a, b, page=1, rotation=0):
    person.press(f"[data-tool={tool}]")
    app.wait_for("return window.__vellumo.currentTool() === arguments[0]", 5, tool)
    person.drag_page(a, b, page=page, rotation=rotation)
    app.wait_for("return !!document.querySelector('[data-testid=form-field-modal]')", 10)
    person.keys("Escape")
    app.wait_for("return !document.querySelector('[data-testid=form-field-modal]')", 10)


def test_placing_fields_with_the_pointer(app_env, tmp_path):
    pdf = two_pages(tmp_path)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        place(person, app, "form-text", (100, 100), (300, 130))
        place(person, app, "form-signature", (100, 200), (300, 250))
        place(person, app, "form-radio", (100, 300), (116, 316))
        place(person, app, "form-radio", (140, 300), (156, 316))
        # A click without a drag places nothing.
        person.press_page(400, 400)
        assert app.execute("return document.querySelectorAll('.formfield-content').length") == 4
        person.press(".pdf-page-wrapper[data-page='2']")
        wait_for_picture(app, page=2)
        # A box drawn wide in the unturned page's terms: shown tall on the turned page.
        place(person, app, "form-checkbox", (100, 100), (300, 130), page=2, rotation=90)
        assert app.execute("return window.__vellumo.currentTool()") == "form-checkbox"
        width, height = app.execute(
            "const r = document.querySelector(`.pdf-page-wrapper[data-page='2'] .formfield-content`)"
            ".getBoundingClientRect(); return [r.width, r.height]")
        assert height > 4 * width
        # A text field drawn on the turned page where it shows from x 200 to
        # 400 and y 300 to 330 (points of the page as shown).
        place(person, app, "form-text", (300, 592), (330, 392), page=2, rotation=90)

        save_with_keys(app, pdf)
        subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
        fields = fields_of(pdf)
        assert set(fields) == {"field_1", "signature_1", "field_2", "field_3", "field_4"}
        assert {"choice_1", "choice_2"} <= set(fields["field_2"])
        # In the file: the unturned page's box, its contents turned with the page.
        widget = widget_of(pdf, "field_4")
        assert all(abs(v - w) <= 1.5 for v, w in zip(widget["/Rect"], [300, 200, 330, 400])), widget["/Rect"]
        assert widget.get("/MK", {}).get("/R") == 90
        # Drawn where it was drawn: its border on the page as shown (the
        # check box lies right of x 600).
        top, bottom, left, right = dark_box(tmp_path, pdf, 2, 600)
        assert (abs(left - 200) <= 2 and abs(right - 400) <= 2
                and abs(top - 300) <= 2 and abs(bottom - 330) <= 2), (top, bottom, left, right)
    finally:
        app.close()
