"""The document tools in the real window: printing with Ctrl+P through the GTK
print dialog to a cups-pdf printer (one dialog for two presses), the Bates,
signature and password dialogs opened from the menu bar as a user would, the
signature dialog's verdict on a file that pdfsig signed, and
Fill In My Details, chosen with the pointer, whose values the page shows at
once, before any saving."""
import base64
import os
import subprocess
import time

import pytest

from conftest import start, wait_for_window, wait_until, xdotool
from person import (Person, open_through_prompts, person_of, press_key, save_with_keys, type_path_and_accept,
                    wait_for_picture, marks_shown)
from test_main_road import make_pdf
from test_window_features import store


def windows_named(env, title):
    return xdotool(env, "search", "--name", f"^{title}$", check=False).split()


def document_bytes(app):
    text = app.execute_async(
        "const done = arguments[0]; const s = document.querySelector('#root').__vue_app__"
        ".config.globalProperties.$pinia.state.value.app; const d = s.documents[0].data;"
        "let b = ''; for (let i = 0; i < d.length; i += 32768) b += String.fromCharCode(...d.subarray(i, i + 32768));"
        "done(btoa(b));")
    return base64.b64decode(text)


def test_ctrl_p_prints_the_pages_through_the_print_dialog(cups_printer, app_env, tmp_path):
    pdf = make_pdf(tmp_path / "three.pdf", [(612, 792, "First"), (612, 792, "Second"), (612, 792, "Third")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        press_key(app, "ctrl+p")
        window = wait_for_window(app_env, "Print")
        press_key(app, "ctrl+p")
        time.sleep(1)
        assert len(windows_named(app_env, "Print")) == 1
        xdotool(app_env, "windowfocus", "--sync", window)

        def printed():
            found = list(cups_printer.glob("*.pdf"))
            if not found and windows_named(app_env, "Print"):
                xdotool(app_env, "key", "--window", window, "Return", check=False)
                time.sleep(0.5)
            return found
        out = wait_until(printed, 60)
        time.sleep(3)  # cups-pdf writes the file in place
        pages = subprocess.run(["qpdf", "--show-npages", str(out[0])], capture_output=True, text=True)
        assert pages.stdout.strip() == "3"
        # cups-pdf turns text into Type 3 glyphs: the pages are read back by
        # rendering them (pdftoppm) and recognising the words (Tesseract).
        subprocess.run(["pdftoppm", "-r", "100", "-png", str(out[0]), str(tmp_path / "printed")],
                       check=True, capture_output=True)
        words = [subprocess.run(["tesseract", str(png), "-"], capture_output=True, text=True).stdout.strip()
                 for png in sorted(tmp_path.glob("printed-*.png"))]
        assert words == ["First", "Second", "Third"]
    finally:
        app.close()


def test_bates_signature_and_password_dialogs_from_the_menu(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "minutes.pdf", [(612, 792, "Minutes"), (792, 612, "Annex")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person_of(app).menu("tools", "batesNumbering")
        app.wait_for("return !!document.querySelector('[data-testid=bates-modal]')")
        person_of(app).fill("[data-testid=bates-prefix]", "ΑΡ-")
        assert app.execute("return document.querySelector('[data-testid=bates-preview]').textContent") \
            == "ΑΡ-000001 … ΑΡ-000002"
        person_of(app).press("[data-testid=bates-apply]")
        app.wait_for("return !document.querySelector('[data-testid=bates-modal]')", 30)
        assert store(app, "s.app.documents[0].isModified")
        (tmp_path / "out.pdf").write_bytes(document_bytes(app))
        text = subprocess.run(["pdftotext", str(tmp_path / "out.pdf"), "-"], capture_output=True, text=True).stdout
        assert "ΑΡ-000001" in text and "ΑΡ-000002" in text

        person_of(app).menu("tools", "digitalSignature")
        app.wait_for("return document.querySelector('[data-testid=sign-none]')?.textContent"
                     " === 'No certificate signatures found.'", 30)
        press_key(app, "Escape")
        app.wait_for("return !document.querySelector('[data-testid=signature-modal]')")

        person_of(app).menu("file", "saveWithPassword")
        app.wait_for("return !!document.querySelector('[data-testid=encrypt-password]')", 30)
        assert app.execute("return document.activeElement?.dataset.testid") == "encrypt-password"
    finally:
        app.close()


def pdfsig_signed(tmp_path, attachment_mb=0):
    """A two-page file signed by pdfsig with a certificate made by openssl (a throw-away NSS database);
    with `attachment_mb`, carrying an attachment of that many MB of random bytes (qpdf)."""
    pdf = make_pdf(tmp_path / "plain.pdf", [(612, 792, "Agreement"), (612, 792, "Annex")])
    run = lambda *args: subprocess.run(args, cwd=tmp_path, check=True, capture_output=True)
    if attachment_mb:
        (tmp_path / "noise.bin").write_bytes(os.urandom(attachment_mb << 20))
        run("qpdf", str(pdf), "--add-attachment", "noise.bin", "--", "attached.pdf")
        pdf = tmp_path / "attached.pdf"
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "k.pem", "-out", "c.pem",
        "-subj", "/CN=Window Signer", "-days", "2")
    run("openssl", "pkcs12", "-export", "-inkey", "k.pem", "-in", "c.pem", "-name", "signer", "-out", "s.p12",
        "-passout", "pass:pw")
    run("certutil", "-N", "-d", f"sql:{tmp_path}", "--empty-password")
    run("pk12util", "-i", "s.p12", "-d", f"sql:{tmp_path}", "-W", "pw")
    run("pdfsig", "-nssdir", f"sql:{tmp_path}", "-add-signature", "-nick", "signer", str(pdf), "signed.pdf")
    return (tmp_path / "signed.pdf").read_bytes()


# The 12 MB file is read in parts: its bytes are held by the back end, which
# the check names (the shelf) when it asks for the digest of the signed ranges.
@pytest.mark.parametrize("changed, verdict, attachment_mb", [
    (False, "Unchanged since signing; the signer's identity is not verified.", 0),
    (True, "INVALID — the document was modified after this signature was applied.", 0),
    (False, "Unchanged since signing; the signer's identity is not verified.", 12),
    (True, "INVALID — the document was modified after this signature was applied.", 12),
])
def test_the_signature_dialog_checks_a_signed_file(app_env, tmp_path, changed, verdict, attachment_mb):
    signed = bytearray(pdfsig_signed(tmp_path, attachment_mb))
    if changed:
        signed[11] ^= 1  # inside the binary comment under the header: signed, read by nothing
    path = tmp_path / "opened.pdf"
    path.write_bytes(signed)
    app = start(app_env, str(path))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person_of(app).menu("tools", "digitalSignature")
        status = app.wait_for("return document.querySelector('[data-testid=signature-status]')?.textContent", 30)
        assert status == verdict
        assert "Window Signer" in app.execute(
            "return document.querySelector('[data-testid=signature-item]').textContent")
    finally:
        app.close()


def test_compare_and_enhancement_in_the_real_window(app_env, tmp_path):
    mine = make_pdf(tmp_path / "mine.pdf", [(612, 792, "Same"), (612, 792, "Mine")])
    other = make_pdf(tmp_path / "other.pdf", [(612, 792, "Same"), (612, 792, "Other"), (612, 792, "Extra")])
    app = start(app_env, str(mine))
    try:
        open_through_prompts(app)
        wait_for_picture(app)

        # Enhancement: the switch puts the filter on the page pictures only.
        person_of(app).menu("view", "enhanceFaintWriting")
        person_of(app).press("[data-testid=enhance-on]")
        filter_id = app.wait_for("return document.querySelector('filter[id^=enhance-]')?.id")
        shown = app.execute("return getComputedStyle(document.querySelector('canvas.pdf-page-canvas')).filter")
        assert f"#{filter_id}" in shown
        assert app.execute("return document.querySelector('filter feFuncR').getAttribute('tableValues')"
                           ".split(' ')[16]") == "0.1764"
        person_of(app).press("[data-testid=floating-close]")

        # Comparison: page 1 identical, page 2 differs, page 3 only in the other file.
        person_of(app).menu("tools", "compareDocuments")
        person_of(app).press("[data-testid=compare-pick]")
        type_path_and_accept(app_env, wait_for_window(app_env, "Open"), str(other))
        badge = "return document.querySelector('[data-testid=compare-badge]')?.textContent"
        assert app.wait_for(badge, 30) == "Identical"
        person_of(app).press("[data-testid=compare-window] .toolbar button:last-of-type")
        assert app.wait_for(f"const t = {badge[7:]}; return t && t !== 'Identical' ? t : null", 30).endswith(
            "regions differ")
        person_of(app).press("[data-testid=compare-window] .toolbar button:last-of-type")
        assert app.wait_for(f"const t = {badge[7:]}; return t && t.startsWith('Only') ? t : null", 30) == \
            "Only in the other document"
    finally:
        app.close()


def labelled_form(path):
    """One letter page: "First name" printed left of an empty text field Text1
    (x 130..330, y 700..718) that has no appearance yet, by Ghostscript."""
    ps = path.with_suffix(".ps")
    ps.write_text(
        "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
        "[ /_objdef {helv} /type /dict /OBJ pdfmark\n"
        "[ {helv} << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> /PUT pdfmark\n"
        "[ /Subtype /Widget /Rect [130 700 330 718] /F 4 /DA (/Helv 12 Tf 0 g) /FT /Tx /T (Text1)"
        " /_objdef {one} /ANN pdfmark\n"
        "[ {Catalog} << /AcroForm << /Fields [{one}] /DA (/Helv 0 Tf 0 g)"
        " /DR << /Font << /Helv {helv} >> >> >> >> /PUT pdfmark\n"
        "/Helvetica findfont 11 scalefont setfont 50 705 moveto (First name) show showpage\n")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


FIELD_VALUE_JS = "return document.querySelector('.form-field[data-field-name=Text1]')?.value"


def test_fill_in_my_details_shows_the_values_before_saving(app_env, tmp_path):
    # The details are kept in the page's storage: stored by a first run.
    app = start(app_env)
    try:
        app.execute("localStorage.setItem('Vellumo_my_details', JSON.stringify({givenName: 'Adelaide'}))")
    finally:
        app.close()
    pdf = labelled_form(tmp_path / "form.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        assert app.wait_for(f"{FIELD_VALUE_JS} === ''", 20)
        person = Person(app)
        person.menu("tools", "fillMyDetails")
        app.wait_for("return document.querySelectorAll('[data-testid=autofill-row]').length === 1", 30)
        person.press("[data-testid=autofill-fill]")
        app.wait_for("return !document.querySelector('[data-testid=autofill-modal]')", 10)
        # Shown in the field on the page, and nothing saved.
        app.wait_for(f"{FIELD_VALUE_JS} === 'Adelaide'", 10)
        assert store(app, "s.app.documents[0].isModified")
    finally:
        app.close()
    assert "Adelaide" not in subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True,
                                            text=True, check=True).stdout


def test_the_date_of_birth_is_typed_in_the_order_chosen_beside_it(app_env, tmp_path):
    pdf = labelled_form(tmp_path / "form.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app)
        # With no details yet, Fill In My Details asks for them first.
        person.menu("tools", "fillMyDetails")
        app.wait_for("return !!document.querySelector('[data-testid=detail-dateOfBirth]')", 30)
        birth = "document.querySelector('[data-testid=detail-dateOfBirth]')"
        assert app.execute(f"return {birth}.placeholder") == "31/12/1980"
        assert app.execute("return document.querySelector('[data-testid=detail-dateFormat]').value") == "DD/MM/YYYY"
        person.fill("[data-testid=detail-dateOfBirth]", "05/04/1990")
        person.press("[data-testid=autofill-save]")
        app.wait_for("return JSON.parse(localStorage.getItem('Vellumo_my_details') ?? '{}').dateOfBirth"
                     " === '1990-04-05'", 10)
    finally:
        app.close()


def signature_widget_rect(pdf):
    """The /Rect of the signature field's widget, read back by qpdf --json."""
    import json
    out = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", str(pdf)], capture_output=True, text=True,
                         check=True).stdout
    for obj in json.loads(out)["qpdf"][1].values():
        value = obj.get("value") if isinstance(obj, dict) else None
        if isinstance(value, dict) and value.get("/FT") == "/Sig" and "/Rect" in value:
            return value["/Rect"]
    raise AssertionError("no signature widget")


def ppm_pixels(pdf, dpi=72):
    """The first page drawn by pdftoppm: (width, height, rgb bytes)."""
    raw = subprocess.run(["pdftoppm", "-r", str(dpi), "-f", "1", "-l", "1", str(pdf)], capture_output=True,
                         check=True).stdout
    head = raw.split(b"\n", 3)
    width, height = map(int, head[1].split())
    return width, height, head[3]


def test_the_visible_signature_goes_where_the_person_places_it(app_env, tmp_path):
    """Signed twice from one window: the stamp pressed with the pointer at (300, 500) from the top left,
    then moved with the keys alone (from the page's centre, Shift+Up twice is 100 pt up, Right 10 pt) and
    placed with Enter. Each copy's widget /Rect is the stamp's box there, pdfsig finds it valid, and
    pdftoppm draws the stamp there and not in the lower right corner where it used to go."""
    pdf = make_pdf(tmp_path / "form.pdf", [(612, 792, "Agreement")])
    run = lambda *args: subprocess.run(args, cwd=tmp_path, check=True, capture_output=True)
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "k.pem", "-out", "c.pem",
        "-subj", "/CN=Window Signer", "-days", "2")
    run("openssl", "pkcs12", "-export", "-inkey", "k.pem", "-in", "c.pem", "-name", "signer", "-out", "s.p12",
        "-passout", "pass:pw")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = person_of(app)
        for place, centre, target in [
            ("pointer", (300, 500), tmp_path / "pressed.pdf"),
            ("keys", (316, 296), tmp_path / "keyed.pdf"),
        ]:
            person.menu("tools", "digitalSignature")
            app.wait_for("return !!document.querySelector('[data-testid=sign-none]')", 30)
            person.press("[data-testid=sign-choose-cert]")
            type_path_and_accept(app_env, wait_for_window(app_env, "Open Certificate"), tmp_path / "s.p12")
            app.wait_for("return document.querySelector('[data-testid=sign-choose-cert]')"
                         "?.textContent.includes('s.p12')", 10)
            person.fill("[data-testid=sign-password]", "pw")
            assert app.execute("return document.querySelector('[data-testid=sign-stamp]').checked")
            person.press("[data-testid=sign-submit]")
            app.wait_for("return !!document.querySelector('.tool-layer.tool-sign-stamp')", 10)
            app.wait_for("return !document.querySelector('[data-testid=signature-modal]')", 10)
            time.sleep(0.3)
            if place == "pointer":
                person.press_page(*centre)
            else:
                person.keys("shift+Up", "shift+Up", "Right", "Return")
            type_path_and_accept(app_env, wait_for_window(app_env, "Save", 30), target, select_name=True)
            wait_until(lambda: target.exists() and target.stat().st_size > 0, 30)
            app.wait_for("return !document.querySelector('.tool-layer.tool-sign-stamp')", 10)

            llx, lly, urx, ury = signature_widget_rect(target)
            x, y = centre[0], 792 - centre[1]
            # Where the pointer was pressed, to the pixel the press landed on.
            assert all(abs(got - want) <= 1.5 for got, want in
                       zip((llx, lly, urx, ury), (x - 100, y - 22, x + 100, y + 22))), (place, llx, lly, urx, ury)
            verdict = subprocess.run(["pdfsig", str(target)], capture_output=True, text=True).stdout
            assert "Signature Validation: Signature is Valid." in verdict, verdict

            width, height, rgb = ppm_pixels(target)
            pixel = lambda px, py: tuple(rgb[(py * width + px) * 3:(py * width + px) * 3 + 3])
            # The stamp's pale blue fill inside its box (clear of its words), its blue border on its edge.
            inside = pixel(round(llx) + 4, height - round(ury) + 4)
            assert inside[2] > 240 and inside[0] < 248 and inside[2] - inside[0] >= 8, inside
            edge = [pixel(round(llx) + 100, height - round(ury) + d) for d in (-1, 0, 1)]
            assert any(b[2] > b[0] + 60 for b in edge), edge
            # Nothing where the unplaced stamp went (24 pt in from the lower right).
            assert pixel(width - 30, height - 30) == (255, 255, 255)
    finally:
        app.close()


def test_keywords_typed_in_document_properties_after_a_save_with_marks_are_kept(app_env, tmp_path):
    """A rectangle drawn and saved with Ctrl+S, then keywords typed in Document Properties and saved again:
    the file's Keywords are the typed words (the marks' records live in an entry of their own), and the
    rectangle is still the page's annotation."""
    import json
    pdf = make_pdf(tmp_path / "paper.pdf", [(612, 792, "Paper")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = person_of(app)
        person.choose_tool("toolRectangle")
        app.wait_for("return !!document.querySelector('.tool-layer')", 5)
        person.drag_page((100, 100), (200, 160))
        wait_until(lambda: marks_shown(app, "rectangle") == 1, 5)
        save_with_keys(app, pdf)
        person.menu("file", "editMetadata")
        app.wait_for("return !!document.querySelector('[data-testid=metadata-keywords]')", 20)
        person.fill("[data-testid=metadata-keywords]", "block cipher, software implementation")
        person.press("[data-testid=metadata-save]")
        app.wait_for("return !document.querySelector('[data-testid=metadata-modal]')", 10)
        save_with_keys(app, pdf)

        def info(path):
            out = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", str(path)], capture_output=True,
                                 text=True, check=True).stdout
            objects = json.loads(out)["qpdf"][1]
            trailer = objects["trailer"]["value"]
            return objects[f"obj:{trailer['/Info']}"]["value"], objects
        entries, objects = info(pdf)
        assert entries["/Keywords"] == "u:block cipher, software implementation"
        assert entries["/VellumoAnnotations"].startswith("u:Vellumo_Annotations:")
        subtypes = [v["value"].get("/Subtype") for v in objects.values()
                    if isinstance(v.get("value"), dict) and v["value"].get("/Type") == "/Annot"]
        assert subtypes == ["/Square"]
    finally:
        app.close()
