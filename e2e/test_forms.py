"""Filling in a form in the real window with the X keyboard and pointer
(xdotool): a form LibreOffice exported (text fields, a text area, a check box,
a choice list) with calculation scripts added to three of its fields; what is
typed into a field never reaches the tool keys ("H", Space); calculated fields
follow (a sum with a currency format and a field computed from it), a script
that would need running code is not run and the form says so; the saved file
holds the values (pdftk), passes qpdf --check, and nothing broke the content
security policy. "Edit existing form fields" then finds the fields."""
import re
import subprocess
import time

import pytest

from conftest import start
from person import Person, open_through_prompts, save_with_keys, wait_for_picture

FORM = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:form="urn:oasis:names:tc:opendocument:xmlns:form:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:ooo="http://openoffice.org/2004/office"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="8.5in"
   fo:page-height="11in" fo:margin-top="0.5in" fo:margin-bottom="0.5in" fo:margin-left="0.5in"
   fo:margin-right="0.5in"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/>
 </office:master-styles>
 <office:body><office:text>
  <office:forms form:automatic-focus="false" form:apply-design-mode="false"><form:form form:name="F">
   {controls}
  </form:form></office:forms>
  {paragraphs}
 </office:text></office:body>
</office:document>
"""
TEXT = "ooo:com.sun.star.form.component.TextField"
CONTROLS = [
    ("name", "text", "3in", "0.3in"),
    ("city", "text", "3in", "0.3in"),
    ("agree", "checkbox", "0.25in", "0.25in"),
    ("colour", "listbox", "2in", "0.3in"),
    ("notes", "textarea", "4in", "0.8in"),
    ("n1", "text", "1.5in", "0.3in"),
    ("n2", "text", "1.5in", "0.3in"),
    ("total", "text", "1.5in", "0.3in"),
    ("twice", "text", "1.5in", "0.3in"),
    ("evil", "text", "1.5in", "0.3in"),
    ("size:S", "radio", "0.3in", "0.3in"),
    ("size:L", "radio", "0.3in", "0.3in"),
]
SCRIPTS = {
    "total": '/C << /S /JavaScript /JS (AFSimple_Calculate("SUM", new Array ("n1", "n2"));) >> '
             '/F << /S /JavaScript /JS (AFNumber_Format(2, 0, 0, 0, "$", true);) >>',
    "twice": '/C << /S /JavaScript /JS (event.value = this.getField("total").value * 2;) >>',
    "evil": '/C << /S /JavaScript /JS (event.value = eval("6*7");) >>',
}


def control(i, name, kind):
    name, _, value = name.partition(":")
    ident = f'form:id="c{i}" xml:id="c{i}" form:name="{name}"'
    if kind == "radio":
        return (f'<form:radio {ident} form:value="{value}" form:label="{value}" '
                'form:control-implementation="ooo:com.sun.star.form.component.RadioButton"/>')
    if kind == "checkbox":
        return (f'<form:checkbox {ident} form:value="Yes" '
                'form:control-implementation="ooo:com.sun.star.form.component.CheckBox"/>')
    if kind == "listbox":
        return (f'<form:listbox {ident} form:dropdown="true" '
                'form:control-implementation="ooo:com.sun.star.form.component.ListBox">'
                '<form:option form:label="Red"/><form:option form:label="Green"/>'
                '<form:option form:label="Blue"/></form:listbox>')
    return f'<form:{kind} {ident} form:control-implementation="{TEXT}"/>'


def form_pdf(folder):
    """The form as LibreOffice exports it, with the scripts written into three fields
    and its text area marked as a field of several lines."""
    controls = "\n".join(control(i, n, k) for i, (n, k, _, _) in enumerate(CONTROLS))
    paragraphs = "\n".join(
        f'<text:p>{n.partition(":")[0]}: <draw:control draw:control="c{i}" svg:width="{w}" svg:height="{h}" '
        'text:anchor-type="as-char"/></text:p>' for i, (n, _, w, h) in enumerate(CONTROLS))
    (folder / "form.fodt").write_text(FORM.format(controls=controls, paragraphs=paragraphs))
    subprocess.run(["soffice", f"-env:UserInstallation=file://{folder}/profile", "--headless",
                    "--convert-to", "pdf", "--outdir", str(folder), str(folder / "form.fodt")],
                   check=True, capture_output=True, timeout=180)
    qdf = folder / "form.qdf"
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", str(folder / "form.pdf"), str(qdf)],
                   check=True)
    text = qdf.read_bytes().decode("latin-1")
    for name, actions in SCRIPTS.items():
        text, count = re.subn(rf"(/T \({name}\))", rf"\1 /AA << {actions} >>", text)
        assert count == 1, name
    # The text area LibreOffice writes as one line: a field of several lines.
    text, count = re.subn(r"(/T \(notes\))", r"\1 /Ff 4096", text)
    assert count == 1
    fixed = subprocess.run(["fix-qdf"], input=text.encode("latin-1"), capture_output=True, check=True)
    (folder / "fixed.qdf").write_bytes(fixed.stdout)
    # Written plainly again: stream lengths direct, as LibreOffice writes them.
    pdf = folder / "filled.pdf"
    subprocess.run(["qpdf", str(folder / "fixed.qdf"), str(pdf)], check=True)
    return pdf


def fields_of(pdf):
    out = subprocess.run(["pdftk", str(pdf), "dump_data_fields_utf8"], capture_output=True,
                         text=True, check=True).stdout
    values = {}
    for block in out.split("---"):
        name = re.search(r"^FieldName: (.*)$", block, re.M)
        value = re.search(r"^FieldValue: (.*(?:\n(?!Field).*)*)", block, re.M)
        if name:
            values[name.group(1)] = value.group(1) if value else None
    return values


def field(name):
    return f".form-field[data-field-name={name}]"


VALUE_JS = "return document.querySelector(`.form-field[data-field-name=${arguments[0]}]`).value"


def test_filling_a_form_with_keys_and_pointer(app_env, tmp_path):
    pdf = form_pdf(tmp_path)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.execute("window.__csp = []; document.addEventListener('securitypolicyviolation',"
                    " e => window.__csp.push(e.violatedDirective))")
        app.wait_for("return document.querySelectorAll('.form-field').length === 12", 20)
        person = Person(app)

        # Letters and spaces typed into a field are the field's, never the tools'.
        person.press(field("name"))
        person.type("Hannah H. Smith")
        app.wait_for(f"{VALUE_JS} === 'Hannah H. Smith'", 10, "name")
        assert app.execute("return window.__vellumo.currentTool()") == "select"
        person.press(field("city"))
        person.type("Oslo")
        person.press(field("agree"))
        app.wait_for("return document.querySelector('.form-field-checkbox input').checked", 10)
        person.press(field("notes"))
        person.type("line one")
        person.keys("Return")
        person.type("line two")
        app.wait_for(f"{VALUE_JS} === 'line one\\nline two'", 10, "notes")
        # The choice list by the keyboard: focused, then a letter picks its option.
        person.press(field("city"))
        person.keys("Tab", "Tab")
        assert app.execute("return document.activeElement.dataset.fieldName") == "colour"
        person.keys("g")
        app.wait_for(f"{VALUE_JS} === 'Green'", 10, "colour")

        # Radio buttons of one group: the one pressed last is the one on.
        radios = "[...document.querySelectorAll('.form-field-radio input')].map(r => r.checked)"
        person.press(".form-field-radio", index=0)
        app.wait_for(f"return {radios}.join() === 'true,false'", 10)
        person.press(".form-field-radio", index=1)
        app.wait_for(f"return {radios}.join() === 'false,true'", 10)

        # A sum of a formatted number and a text that is none; a field computed from the sum.
        person.press(field("n1"))
        person.type("1,200.50")
        person.press(field("n2"))
        person.type("abc")
        app.wait_for(f"{VALUE_JS} === '$1,200.50'", 10, "total")
        app.wait_for(f"{VALUE_JS} === '2401'", 10, "twice")
        person.keys("ctrl+a")
        person.type("3")
        app.wait_for(f"{VALUE_JS} === '$1,203.50'", 10, "total")
        app.wait_for(f"{VALUE_JS} === '2407'", 10, "twice")
        assert app.execute(VALUE_JS, "evil") == ""
        assert app.execute("return !!document.querySelector('.form-calculation-notice')")

        save_with_keys(app, pdf)
        subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
        values = fields_of(pdf)
        assert values["name"] == "Hannah H. Smith"
        assert values["city"] == "Oslo"
        assert values["agree"] == "Yes"
        assert values["colour"] == "Green"
        assert values["notes"] == "line one\nline two"
        assert (values["n1"], values["n2"]) == ("1,200.50", "3")
        assert (values["total"], values["twice"]) == ("$1,203.50", "2407")
        assert values["evil"] in (None, "")
        assert values["size"] == "L"

        # The form designer finds the fields the viewer read.
        person.press("[data-action=edit-form-fields]")
        app.wait_for("return document.querySelectorAll('.formfield-content').length === 12", 10)
        assert app.execute("return document.querySelectorAll('.form-field').length") == 0
        assert app.execute("return window.__csp") == []
    finally:
        app.close()
        time.sleep(0.2)


@pytest.mark.parametrize("scale", ["1", "2"])
def test_filling_a_form_with_the_keyboard_alone(app_env, tmp_path, scale):
    """Tab from the page into the form and through its fields, typing into
    the text fields and Space on the check box, Ctrl+S: the saved file holds
    the values. At scale factor 2 as well (a small window on the screen)."""
    pdf = form_pdf(tmp_path)
    env = dict(app_env, GDK_SCALE=scale)
    app = start(env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll('.form-field').length === 12", 20)
        assert app.execute("return window.devicePixelRatio") == int(scale)
        person = Person(app, env)
        # The field holding the focus (a check box's input lies inside its field).
        focused = "return document.activeElement?.closest('[data-field-name]')?.dataset.fieldName ?? null"
        on = focused.replace("?? null", "=== arguments[0]")
        for _ in range(120):
            if app.execute(focused) == "name":
                break
            person.keys("Tab")
            time.sleep(0.05)
        assert app.execute(focused) == "name"
        person.type("Ada Lovelace")
        person.keys("Tab")
        app.wait_for(on, 5, "city")
        person.type("London")
        person.keys("Tab")
        app.wait_for(on, 5, "agree")
        person.keys("space")
        app.wait_for("return document.querySelector('.form-field-checkbox input').checked", 10)
        # Shift+Tab goes back; what was typed stays.
        person.keys("shift+Tab", "shift+Tab")
        app.wait_for(on, 5, "name")
        app.wait_for(f"{VALUE_JS} === 'Ada Lovelace'", 10, "name")
        assert app.execute("return window.__vellumo.currentTool()") == "select"

        save_with_keys(app, pdf)
        subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
        values = fields_of(pdf)
        assert (values["name"], values["city"], values["agree"]) == ("Ada Lovelace", "London", "Yes")
    finally:
        app.close()
        time.sleep(0.2)
