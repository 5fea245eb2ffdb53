"""An XFA form in the real window: a hand-built form whose pages the viewer
lays out as live HTML under the XFA notice, whose sections button opens the
sections dialog; a name typed into it with the X
keyboard survives switching to another tab and back, is written into the
form's data on saving (qpdf --check passes); printing it (File, Print, the
desktop's print dialog, a CUPS virtual printer) prints the laid-out page as
one 1836 x 2376 picture; nothing broke the content security
policy."""
import subprocess
import time
import zlib

from conftest import start, wait_for_window, wait_until, xdotool
from person import Person, open_through_prompts, save_with_keys

TEMPLATE = """<template xmlns="http://www.xfa.org/schema/xfa-template/3.3/">
<subform name="form1" layout="tb" locale="en_US">
<pageSet><pageArea name="Page1" id="Page1">
<contentArea x="0.25in" y="0.25in" w="8in" h="10.5in"/>
<medium stock="letter" short="8.5in" long="11in"/>
</pageArea></pageSet>
<subform name="body" w="8in" h="2in" layout="position">
<field name="fullName" x="0.5in" y="0.5in" w="4in" h="0.4in">
<ui><textEdit/></ui><font typeface="Helvetica" size="12pt"/>
<caption reserve="1in"><value><text>Name</text></value></caption>
</field>
<field name="city" x="0.5in" y="1.2in" w="4in" h="0.4in">
<ui><textEdit/></ui><font typeface="Helvetica" size="12pt"/>
<caption reserve="1in"><value><text>City</text></value></caption>
</field>
</subform>
<subform name="item" w="8in" h="0.6in" layout="position"><occur min="1" max="-1"/>
<field name="desc" x="0.5in" y="0.1in" w="4in" h="0.4in"><ui><textEdit/></ui></field>
</subform>
</subform>
</template>"""
DATASETS = ('<xfa:datasets xmlns:xfa="http://www.xfa.org/schema/xfa-data/1.0/"><xfa:data>'
            '<form1><body><fullName/><city>Bergen</city></body><item><desc>Pen</desc></item></form1>'
            '</xfa:data></xfa:datasets>')


def xfa_pdf(path, template=TEMPLATE, datasets=DATASETS):
    """A pure XFA form: one placeholder page, the form's template and data, no AcroForm fields."""
    content = b"BT /F1 18 Tf 72 700 Td (Please wait...) Tj ET"
    streams = {5: b'<xdp:xdp xmlns:xdp="http://ns.adobe.com/xdp/">',
               6: template.encode(), 7: datasets.encode(), 8: b"</xdp:xdp>", 9: content}
    objects = {
        1: b"<< /Type /Catalog /Pages 2 0 R /NeedsRendering true "
           b"/AcroForm << /Fields [] /XFA [(preamble) 5 0 R (template) 6 0 R (datasets) 7 0 R (postamble) 8 0 R] >> >>",
        2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 9 0 R "
           b"/Resources << /Font << /F1 4 0 R >> >> >>",
        4: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    }
    out = bytearray(b"%PDF-1.7\n")
    offsets = {}
    for n in range(1, 10):
        offsets[n] = len(out)
        if n in objects:
            out += b"%d 0 obj\n" % n + objects[n] + b"\nendobj\n"
        else:
            data = zlib.compress(streams[n])
            out += (b"%d 0 obj\n<< /Length %d /Filter /FlateDecode >>\nstream\n" % (n, len(data))
                    + data + b"\nendstream\nendobj\n")
    xref = len(out)
    out += b"xref\n0 10\n0000000000 65535 f \n"
    for n in range(1, 10):
        out += b"%010d 00000 n \n" % offsets[n]
    out += b"trailer\n<< /Root 1 0 R /Size 10 >>\nstartxref\n%d\n%%%%EOF\n" % xref
    path.write_bytes(bytes(out))
    return path


def blank_pdf(path):
    subprocess.run(["qpdf", "--empty", "--pages", str(xfa_pdf(path.with_name("x.pdf"))), "--",
                    str(path)], check=True)
    return path


def datasets_of(pdf):
    qdf = pdf.with_suffix(".qdf")
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", str(pdf), str(qdf)], check=True)
    return qdf.read_bytes().decode("latin-1")


INPUT = ".xfa-page input"


def test_typing_into_an_xfa_form_survives_a_tab_switch_is_saved_and_printed(cups_printer, app_env, tmp_path):
    form = xfa_pdf(tmp_path / "form.pdf")
    other = blank_pdf(tmp_path / "other.pdf")
    app = start(app_env, str(form), str(other))
    try:
        open_through_prompts(app, count=2)
        app.execute("window.__csp = []; document.addEventListener('securitypolicyviolation',"
                    " e => window.__csp.push(e.violatedDirective))")
        person = Person(app)
        tabs = "[...document.querySelectorAll('.gtk-tab')]"
        if app.execute(f"return {tabs}.findIndex(t => t.classList.contains('active'))") != 0:
            person.press(".gtk-tab", index=0)
        app.wait_for("return !!document.querySelector('.xfa-banner')", 20)
        app.wait_for(f"return document.querySelectorAll('{INPUT}').length === 3", 20)
        assert app.execute(f"return document.querySelectorAll('{INPUT}')[1].value") == "Bergen"
        # The notice's sections button opens the sections dialog.
        person.press(".xfa-banner-sections button")
        app.wait_for("return document.querySelectorAll('[data-testid=xfa-section]').length === 1", 10)
        person.keys("Escape")
        app.wait_for("return !document.querySelector('[data-testid=xfa-modal]')", 10)

        person.press(INPUT, index=0)
        person.type("Zoe Q")
        app.wait_for(f"return document.querySelectorAll('{INPUT}')[0].value === 'Zoe Q'", 10)
        assert app.execute("return window.__vellumo.currentTool()") == "select"

        # Another tab and back: the typed name is in the bytes the viewer opens anew.
        person.press(".gtk-tab", index=1)
        app.wait_for("return !document.querySelector('.xfa-banner')", 10)
        person.press(".gtk-tab", index=0)
        app.wait_for(f"return document.querySelectorAll('{INPUT}')[0]?.value === 'Zoe Q'", 20)

        person.press(INPUT, index=1)
        save_with_keys(app, form)
        subprocess.run(["qpdf", "--check", str(form)], check=True, capture_output=True)
        data = datasets_of(form)
        assert "<fullName>Zoe Q</fullName>" in data
        assert "Bergen" in data

        # Printing (from the menu: Ctrl+P stays with the form's field that has the
        # focus): the desktop's dialog, then the default (virtual) printer.
        person.menu("file", "print")
        window = wait_for_window(app_env, "Print")
        xdotool(app_env, "windowfocus", "--sync", window)

        def printed():
            found = list(cups_printer.glob("*.pdf"))
            if not found:
                xdotool(app_env, "key", "--window", window, "Return", check=False)
                time.sleep(0.5)
            return found
        out = wait_until(printed, 90)[0]
        time.sleep(1)  # cups-pdf writes the file in place
        # (The page is the printer's paper; the picture is the form's page at 3x.)
        images = subprocess.run(["pdfimages", "-list", str(out)], capture_output=True, text=True,
                                check=True).stdout.splitlines()[2:]
        assert [line.split()[3:5] for line in images] == [["1836", "2376"]]
        assert app.execute("return window.__csp") == []
    finally:
        app.close()
