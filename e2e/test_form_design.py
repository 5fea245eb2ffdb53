"""Designing a form in the real window: fields drawn with the pointer with
the five placing tools (one on a page turned 90 degrees), each opening its
properties dialog at once; after saving, pdftk lists field_1, signature_1,
a radio group with choice_1 and choice_2, and field_3, the check box drawn
on the turned page, whose box the page shows turned with it."""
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

        save_with_keys(app, pdf)
        subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
        fields = fields_of(pdf)
        assert set(fields) == {"field_1", "signature_1", "field_2", "field_3"}
        assert {"choice_1", "choice_2"} <= set(fields["field_2"])
    finally:
        app.close()
