"""Field kinds that real forms hold, filled in the real window with the X
pointer and keys: a list box and a multi-select list box shown as lists, a
combo box of export and display pairs, a check box whose field has /Opt, and
one text field with widgets on three pages that shows one value on all of
them. The saved file holds what the window showed (qpdf, pdftk)."""
import json
import subprocess
import time

from conftest import start
from person import Person, open_through_prompts, save_with_keys, wait_for_picture


def stream(dict_inner, data):
    return f"<< {dict_inner} /Length {len(data)} >>\nstream\n{data}\nendstream"


def form_pdf(path):
    widget = lambda page, rect, rest: (f"<< /Type /Annot /Subtype /Widget /F 4 /P {100 + page} 0 R "
                                       f"/Rect [{rect}] {rest} >>")
    pairs = "[[(e1) (One)] [(e2) (Two)] [(e3) (Three)]]"
    da = "/DA (/Helv 12 Tf 0 g)"
    objs = {
        1: "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>",
        2: "<< /Type /Pages /Kids [100 0 R 101 0 R 102 0 R] /Count 3 >>",
        4: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        5: "<< /Fields [10 0 R 20 0 R 21 0 R 22 0 R 23 0 R] /DA (/Helv 12 Tf 0 g) "
           "/DR << /Font << /Helv 4 0 R >> >> >>",
        6: stream("", "BT /Helv 12 Tf 72 760 Td (Form kinds) Tj ET"),
        7: "<< /Producer (Hand written) >>",
        8: stream("/Type /XObject /Subtype /Form /BBox [0 0 14 14]", "q 0 g 3 3 8 8 re f Q"),
        9: stream("/Type /XObject /Subtype /Form /BBox [0 0 14 14]", "q 0 G 0.5 0.5 13 13 re S Q"),
        10: f"<< /FT /Tx /T (ref) /V (A-1) {da} /Kids [11 0 R 12 0 R 13 0 R] >>",
        11: widget(0, "72 700 272 722", "/Parent 10 0 R"),
        12: widget(1, "72 700 272 722", "/Parent 10 0 R"),
        13: widget(2, "72 700 272 722", "/Parent 10 0 R"),
        20: widget(0, "72 560 222 680", f"/FT /Ch /T (list) /Opt [(a) (b) (c)] /V (a) /I [0] {da}"),
        21: widget(0, "300 560 450 680", f"/FT /Ch /T (multi) /Ff 2097152 /Opt {pairs} /V [(e1)] /I [0] {da}"),
        22: widget(0, "72 500 222 522", f"/FT /Ch /T (combo) /Ff 131072 /Opt {pairs} /V (e1) {da}"),
        23: "<< /FT /Btn /T (agree) /Opt [(I Agree to terms)] /V /Off /Kids [24 0 R] >>",
        24: widget(0, "72 460 86 474", "/Parent 23 0 R /AS /Off /AP << /N << /0 8 0 R /Off 9 0 R >> >>"),
    }
    annots = {0: [11, 20, 21, 22, 24], 1: [12], 2: [13]}
    for page, refs in annots.items():
        objs[100 + page] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R "
                            "/Resources << /Font << /Helv 4 0 R >> >> /Annots ["
                            + " ".join(f"{n} 0 R" for n in refs) + "] >>")
    body = "%PDF-1.7\n" + "".join(f"{n} 0 obj\n{o}\nendobj\n" for n, o in objs.items())
    body += f"trailer\n<< /Root 1 0 R /Info 7 0 R /Size {max(objs) + 1} >>\n%%EOF\n"
    raw = path.with_suffix(".raw")
    raw.write_bytes(body.encode("latin-1"))
    # qpdf writes the cross-reference table the hand-written file lacks (and says so).
    done = subprocess.run(["qpdf", str(raw), str(path)], capture_output=True)
    assert done.returncode in (0, 3), done.stderr
    return path


def field(name):
    return f".form-field[data-field-name={name}]"


VALUE_JS = ("[...document.querySelectorAll(`.form-field[data-field-name=${arguments[0]}]`)]"
            ".map(f => f.multiple ? [...f.selectedOptions].map(o => o.value).join('|') : f.value)")


def objects_by_name(pdf):
    done = subprocess.run(["qpdf", "--json=2", str(pdf)], capture_output=True, text=True, check=True)
    objects = json.loads(done.stdout)["qpdf"][1]
    named = {}
    for key, entry in objects.items():
        value = entry.get("value")
        if isinstance(value, dict) and isinstance(value.get("/T"), str):
            named[value["/T"][2:]] = value
    return named, objects


def test_list_combo_opt_check_box_and_a_field_on_three_pages(app_env, tmp_path):
    pdf = form_pdf(tmp_path / "kinds.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll('.form-field').length >= 5", 20)
        person = Person(app)
        # List boxes are lists in the window, a multi-select one allows several.
        assert app.execute(f"return document.querySelector('{field('list')}').tagName") == "SELECT"
        assert app.execute(f"return document.querySelector('{field('list')}').size") >= 2
        assert app.execute(f"return document.querySelector('{field('multi')}').multiple") is True

        # The one-choice list: pressed, then End picks its last option.
        person.press(field("list"), within=(20, 8))
        person.keys("End")
        app.wait_for(f"return {VALUE_JS}[0] === 'c'", 10, "list")
        # The multi-select list: its first option pressed, Shift+Down adds the next.
        person.press(field("multi"), within=(20, 8))
        person.keys("Down", "shift+Down")
        app.wait_for(f"return {VALUE_JS}[0] === 'e2|e3'", 10, "multi")
        # The check box whose field has /Opt.
        person.press(field("agree"))
        app.wait_for(f"return document.querySelector('{field('agree')} input').checked", 10)
        # The combo box (the field before it) shows display texts and holds export values:
        # a letter picks "Two".
        person.keys("shift+Tab")
        assert app.execute("return document.activeElement.dataset.fieldName") == "combo"
        person.keys("t")
        app.wait_for(f"return {VALUE_JS}[0] === 'e2'", 10, "combo")
        assert app.execute(f"return document.querySelector('{field('combo')}').selectedOptions[0].text.trim()") == "Two"

        # One field on three pages: what is typed on page 1 shows on pages 2 and 3.
        person.press(field("ref"), index=0)
        person.keys("ctrl+a")
        person.type("A-7")
        app.wait_for(f"return {VALUE_JS}[0] === 'A-7'", 10, "ref")
        # To the last page (pressed beside the fields first, so the keys are the window's).
        person.press_page(450, 100)
        person.keys("ctrl+End")
        app.wait_for(f"return {VALUE_JS}.length === 3", 20, "ref")
        person.press(field("ref"), index=2)
        app.wait_for(f"return {VALUE_JS}.join() === 'A-7,A-7,A-7'", 20, "ref")
        person.keys("ctrl+a")
        person.type("B-9")
        app.wait_for(f"return {VALUE_JS}.join() === 'B-9,B-9,B-9'", 20, "ref")

        save_with_keys(app, pdf)
    finally:
        app.close()
        time.sleep(0.2)

    subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
    named, _ = objects_by_name(pdf)
    assert named["ref"]["/V"] == "u:B-9"
    assert (named["list"]["/V"], named["list"]["/I"]) == ("u:c", [2])
    assert (named["multi"]["/V"], named["multi"]["/I"]) == (["u:e2", "u:e3"], [1, 2])
    assert named["combo"]["/V"] == "u:e2"
    # The check box holds its widget's state name; its widget shows it.
    assert named["agree"]["/V"] == "/0"
    _, objects = objects_by_name(pdf)
    kid = objects[f"obj:{named['agree']['/Kids'][0]}"]["value"]
    assert kid["/AS"] == "/0"
    out = subprocess.run(["pdftk", str(pdf), "dump_data_fields_utf8"], capture_output=True, text=True,
                         check=True).stdout
    assert "FieldName: ref\nFieldFlags: 0\nFieldValue: B-9" in out
