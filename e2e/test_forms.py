"""Filling in a form in the real window with the X keyboard and pointer
(xdotool): a form LibreOffice exported (text fields, a text area, a check box,
a choice list) with calculation scripts added to three of its fields; what is
typed into a field never reaches the tool keys ("H", Space); calculated fields
follow (a sum with a currency format and a field computed from it), a script
that would need running code is not run and the form says so; the saved file
holds the values (pdftk), passes qpdf --check, and nothing broke the content
security policy. "Edit existing form fields" then finds the fields."""
import json
import re
import subprocess
import time

import pytest

from conftest import start, xdotool
from person import Person, answer, open_through_prompts, save_with_keys, wait_for_picture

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


# A tax return as form designers leave them: one field name for five check
# boxes, a hidden helper field, calculations over an empty field, a radio group
# whose last button lacks its off drawing, a French number format and a field
# tree that loops (a field whose kids hold its parent).
STATUSES = ["S", "MJ", "MS", "HoH", "QW"]


def tax_return(path, stray=False, loop=True):
    box = lambda x, y: f"[{x} {y} {x + 14} {y + 14}]"

    def stream(ops, w, h):
        return (f"<< /Type /XObject /Subtype /Form /BBox [0 0 {w} {h}] /Resources << /Font << /He 4 0 R >> >> "
                f"/Length {len(ops)} >>\nstream\n{ops}\nendstream")

    calc = lambda js, fmt="": f"/AA << /C << /S /JavaScript /JS ({js}) >> {fmt}>>"
    fmt = lambda args: f"/F << /S /JavaScript /JS (AFNumber_Format\\({args}\\);) >> "
    prd = 'AFSimple_Calculate\\("PRD", new Array \\("N.CASSNONDED", "X.minus1"\\)\\);'
    text = lambda t, rect, rest="": (f"<< /Type /Annot /Subtype /Widget /FT /Tx /T ({t}) /F 4 /P 3 0 R "
                                     f"/DA (/Helv 0 Tf 0 g) /Rect {rect} {rest} >>")
    objs = {
        1: "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        4: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        5: "<< /Fields [29 0 R 40 0 R 41 0 R 42 0 R 43 0 R 44 0 R 51 0 R 57 0 R 58 0 R] /DA (/Helv 0 Tf 0 g) "
           "/DR << /Font << /He 4 0 R /Helv 4 0 R >> >> >>",
        6: "<< /Length 40 >>\nstream\nBT /He 12 Tf 72 740 Td (Form 1040) Tj ET\nendstream",
        20: stream("q 0 g 2 7 m 6 2 l 12 12 l 11 13 l 6 5 l 3 8 l f Q", 14, 14),
        21: stream("q 0 G 0.5 w 0.5 0.5 13 13 re S Q", 14, 14),
        22: stream("/Tx BMC BT /He 9 Tf 0 g 2 4 Td (-1) Tj ET EMC", 60, 16),
        23: stream("/Tx BMC BT /He 9 Tf 0 g 2 4 Td (0) Tj ET EMC", 100, 16),
        24: stream("q 0 g 3 3 8 8 re f Q", 14, 14),
        29: "<< /FT /Btn /T (c1_04) /V /Off /Kids [30 0 R 31 0 R 32 0 R 33 0 R 34 0 R] >>",
        40: text("X.minus1", "[400 640 460 656]", "/V (-1) /F 6 /AP << /N 22 0 R >>"),
        41: text("N.CASSNONDED", "[72 640 172 656]"),
        42: text("N.PRD", "[72 610 172 626]", f"/V (0) /Ff 1 /AP << /N 23 0 R >> {calc(prd)}"),
        43: text("N.TOTAL", "[72 580 172 596]", "/V (0) /Ff 1 /AP << /N 23 0 R >> "
                 + calc('AFSimple_Calculate\\("SUM", ["N.CASSNONDED"]\\);', fmt('2, 0, 0, 0, "", true'))),
        44: "<< /FT /Btn /Ff 49152 /T (kind) /V /a /Kids [45 0 R 46 0 R 47 0 R] >>",
        45: f"<< /Type /Annot /Subtype /Widget /Parent 44 0 R /F 4 /P 3 0 R /Rect {box(72, 540)} "
            "/AS /a /AP << /N << /a 24 0 R /Off 21 0 R >> >> >>",
        46: f"<< /Type /Annot /Subtype /Widget /Parent 44 0 R /F 4 /P 3 0 R /Rect {box(132, 540)} "
            "/AS /Off /AP << /N << /b 24 0 R /Off 21 0 R >> >> >>",
        47: f"<< /Type /Annot /Subtype /Widget /Parent 44 0 R /F 4 /P 3 0 R /Rect {box(192, 540)} "
            "/AS /Off /AP << /N << /c 24 0 R >> >> >>",
        51: "<< /T (loop) /Kids [52 0 R] >>",
        52: "<< /T (part) /Parent 51 0 R /Kids [51 0 R 53 0 R] >>",
        53: "<< /FT /Tx /T (inner) /Parent 52 0 R /DA (/Helv 10 Tf 0 g) /Kids [54 0 R] >>",
        54: "<< /Type /Annot /Subtype /Widget /Parent 53 0 R /F 4 /P 3 0 R /Rect [72 500 272 516] >>",
        56: text("stray", "[300 500 500 516]"),
        57: text("N.IN", "[72 460 172 476]"),
        58: text("N.FR", "[200 460 300 476]", "/Ff 1 " + calc('AFSimple_Calculate\\("SUM", ["N.IN"]\\);',
                                                                fmt('2, 2, 0, 0, "", true'))),
        7: "<< /Producer (Tax Forms Studio 4) >>",
    }
    for i, s in enumerate(STATUSES):
        objs[30 + i] = (f"<< /Type /Annot /Subtype /Widget /Parent 29 0 R /F 4 /P 3 0 R /Rect {box(72 + 60 * i, 680)} "
                        f"/MK << /CA (4) >> /AS /Off /AP << /N << /{s} 20 0 R /Off 21 0 R >> >> >>")
    annots = [30, 31, 32, 33, 34, 40, 41, 42, 43, 45, 46, 47, 57, 58] + ([54] if loop else []) + ([56] if stray else [])
    if not loop:
        objs[5] = objs[5].replace(" 51 0 R", "")
    objs[3] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R "
               "/Resources << /Font << /He 4 0 R >> >> /Annots [" + " ".join(f"{n} 0 R" for n in annots) + "] >>")
    body = "%PDF-1.6\n" + "".join(f"{n} 0 obj\n{o}\nendobj\n" for n, o in objs.items())
    body += f"trailer\n<< /Root 1 0 R /Info 7 0 R /Size {max(objs) + 1} >>\n%%EOF\n"
    raw = path.with_suffix(".raw")
    raw.write_bytes(body.encode("latin-1"))
    # qpdf writes the cross-reference table the hand-written file lacks (and warns of the loop).
    done = subprocess.run(["qpdf", str(raw), str(path)], capture_output=True)
    assert done.returncode in (0, 3), done.stderr
    return path


def widget_states(pdf):
    """Every widget of the form by field name and place ("c1_04#2"): the
    field's /V, the widget's /AS and its appearance streams' raw bytes."""
    done = subprocess.run(["qpdf", "--json=2", "--json-stream-data=inline", "--decode-level=none", str(pdf)],
                          capture_output=True, text=True)
    assert done.returncode in (0, 3), done.stderr
    data = json.loads(done.stdout)
    objects = data["qpdf"][1]
    value = lambda ref: objects[f"obj:{ref}"].get("value") if isinstance(ref, str) and f"obj:{ref}" in objects else ref
    states, seen = {}, {}
    for entry in data["acroform"]["fields"]:
        name = entry["fullname"]
        n = seen.get(name, 0)
        seen[name] = n + 1
        w = value(entry["annotation"]["object"])
        ap = value(w.get("/AP")) or {}
        streams = {}
        for kind in ("/N", "/D"):
            ref = ap.get(kind)
            if isinstance(ref, str) and "stream" in objects.get(f"obj:{ref}", {}):
                streams[kind] = objects[f"obj:{ref}"]["stream"].get("data")
            elif isinstance(value(ref), dict):
                for state, r in value(ref).items():
                    streams[kind + state] = objects.get(f"obj:{r}", {}).get("stream", {}).get("data")
        states[f"{name}#{n}"] = {"V": entry.get("value"), "AS": w.get("/AS"), "AP": streams}
    return states


SHOWN = "return document.querySelector(`.form-field[data-field-name='${arguments[0]}']`)?.value ?? null"
TICKS = ("return [...document.querySelectorAll(\".form-field-checkbox[data-field-name='c1_04'] input\")]"
         ".map(i => i.checked).join()")


def test_a_tax_return_ticked_typed_and_saved(app_env, tmp_path):
    """One name for five check boxes: ticking one unticks the others on the
    screen and in the file, whose drawings stay; a field tree that loops
    takes what is typed; the hidden helper shows no input but counts; a
    French number format; a radio button lacking its off drawing."""
    pdf = tax_return(tmp_path / "return.pdf")
    before = widget_states(pdf)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll('.form-field-checkbox').length === 5", 20)
        assert app.execute("return document.querySelector(\".form-field[data-field-name='X.minus1']\")") is None
        person = Person(app)
        person.press(".form-field-checkbox", index=0)
        app.wait_for(f"{TICKS} === 'true,false,false,false,false'", 10)
        person.press(".form-field-checkbox", index=1)
        app.wait_for(f"{TICKS} === 'false,true,false,false,false'", 10)
        person.press(".form-field[data-field-name='loop.part.inner']")
        person.type("inside")
        person.press(".form-field[data-field-name='N.CASSNONDED']")
        person.type("3")
        app.wait_for(f"{SHOWN} === '-3'", 10, "N.PRD")
        app.wait_for(f"{SHOWN} === '3.00'", 10, "N.TOTAL")
        person.press(".form-field[data-field-name='N.IN']")
        person.type("1500.5")
        app.wait_for(f"{SHOWN} === '1.500,50'", 10, "N.FR")
        person.press(".form-field-radio", index=1)
        save_with_keys(app, pdf)
        app.wait_for("return !document.querySelector('[data-testid=modified-dot]')", 10)
    finally:
        app.close()
        time.sleep(0.2)
    after = widget_states(pdf)
    for i, s in enumerate(STATUSES):
        key = f"c1_04#{i}"
        assert after[key]["V"] == "/MJ"
        assert after[key]["AS"] == ("/MJ" if s == "MJ" else "/Off")
        assert after[key]["AP"] == before[key]["AP"]
    assert after["loop.part.inner#0"]["V"] == "u:inside"
    assert (after["N.CASSNONDED#0"]["V"], after["N.PRD#0"]["V"], after["N.TOTAL#0"]["V"]) == ("u:3", "u:-3", "u:3.00")
    assert after["N.FR#0"]["V"] == "u:1.500,50"
    assert after["X.minus1#0"] == before["X.minus1#0"]
    assert [after[f"kind#{i}"]["AS"] for i in range(3)] == ["/Off", "/b", "/Off"]
    assert after["kind#0"]["AP"] == before["kind#0"]["AP"] and after["kind#1"]["AP"] == before["kind#1"]["AP"]
    assert after["kind#2"]["AP"]["/N/c"] == before["kind#2"]["AP"]["/N/c"] and "/N/Off" in after["kind#2"]["AP"]
    # The file's field tree still loops as it did.
    assert loop_kids(pdf) == ["loop", "inner"]


def loop_kids(pdf):
    """The names of the kids of the field "loop.part"."""
    done = subprocess.run(["qpdf", "--json=2", str(pdf)], capture_output=True, text=True)
    objects = json.loads(done.stdout)["qpdf"][1]
    at = lambda ref: objects[f"obj:{ref}"]["value"] if isinstance(ref, str) else ref
    name = lambda d: d.get("/T", "").removeprefix("u:")
    acro = at(at(objects["trailer"]["value"]["/Root"])["/AcroForm"])
    loop = next(at(r) for r in acro["/Fields"] if name(at(r)) == "loop")
    return [name(at(r)) for r in at(loop["/Kids"][0])["/Kids"]]


def test_a_typed_value_the_form_cannot_take_is_not_saved(app_env, tmp_path):
    """A widget listed on the page but not in the form: what is typed there
    cannot be written, so the save says so, writes nothing and the document
    stays modified."""
    pdf = tax_return(tmp_path / "stray.pdf", stray=True)
    written = pdf.read_bytes()
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        person.press(".form-field[data-field-name='stray']")
        person.type("kept")
        person.press(".form-field[data-field-name='N.CASSNONDED']")
        person.type("5")
        xdotool(app.env, "key", "--clearmodifiers", "ctrl+s")
        answer(app_env, "Vellumo", "Return", box=True)
        time.sleep(1)
        assert pdf.read_bytes() == written
        assert app.execute("return !!document.querySelector('[data-testid=modified-dot]')")
        assert not app.execute("return document.querySelector('[data-testid=passing-notice]')?.textContent.trim()")
        assert app.execute(SHOWN, "stray") == "kept"
    finally:
        app.close()
        time.sleep(0.2)


@pytest.mark.parametrize("form", ["tax return", "tax return with a loop", "LibreOffice"])
def test_opening_and_saving_a_form_changes_no_value(app_env, tmp_path, form):
    """Opened, the page turned (Ctrl+R) and saved: every field's value, state
    and appearance streams are byte for byte the file's (calculated fields
    that hold their results as numbers, over empty fields, included)."""
    pdf = (form_pdf(tmp_path) if form == "LibreOffice"
           else tax_return(tmp_path / "return.pdf", loop=form.endswith("loop")))
    before = widget_states(pdf)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll('.form-field').length > 0", 20)
        time.sleep(1)  # the first calculation run
        person = Person(app)
        person.press_page(300, 760)
        person.keys("ctrl+r")
        app.wait_for("return !!document.querySelector('[data-testid=modified-dot]')", 10)
        save_with_keys(app, pdf)
    finally:
        app.close()
        time.sleep(0.2)
    assert widget_states(pdf) == before
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True).stdout
    assert re.search(r"^Page rot:\s+90$", info, re.M)
