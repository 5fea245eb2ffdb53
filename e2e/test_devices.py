"""Printing, text recognition, scanning and document conversions through the
real window's IPC, against real programs: a CUPS scheduler of the test's own
with the cups-pdf virtual printer, Tesseract, SANE's test backend and
LibreOffice."""
import base64
import subprocess

from conftest import processes_naming, start, wait_until


def call(app, name, args=None, byte_keys=()):
    """Invokes a command; the keys named in byte_keys are sent as Uint8Array (a
    byte array), and every Uint8Array in the answer comes back as bytes."""
    args = {k: list(v) if isinstance(v, bytes) else v for k, v in (args or {}).items()}
    result = app.execute_async(
        "const [name, args, keys, done] = arguments;"
        "for (const k of keys) args[k] = new Uint8Array(args[k]);"
        "const plain = v => JSON.parse(JSON.stringify({v}, (k, x) =>"
        "  x instanceof Uint8Array ? {bytes: Array.from(x)} : x)).v;"
        "window.__vellumo.invoke(name, args).then(r => done({ok: plain(r)}), e => done({error: e}));",
        name, args, list(byte_keys))

    def unwrap(v):
        if isinstance(v, dict):
            if set(v) == {"bytes"}:
                return bytes(v["bytes"])
            return {k: unwrap(x) for k, x in v.items()}
        if isinstance(v, list):
            return [unwrap(x) for x in v]
        return v
    return {k: unwrap(v) for k, v in result.items()}


def pages(path):
    out = subprocess.run(["qpdf", "--show-npages", str(path)], capture_output=True, text=True).stdout
    return int(out) if out.strip() else None


def printed_pages(folder):
    """The page count of the one PDF that cups-pdf writes there, once it is whole."""
    def done():
        files = list(folder.glob("*.pdf"))
        whole = files and subprocess.run(["qpdf", "--check", str(files[0])], capture_output=True).returncode == 0
        return whole and pages(files[0])
    return wait_until(done, 60)


def three_page_pdf(path):
    subprocess.run(["gs", "-q", "-dSAFER", "-sDEVICE=pdfwrite", "-o", str(path), "-c",
                    "showpage showpage showpage"], check=True)
    return path.read_bytes()


def test_printer_list_and_printing_through_cups(cups_printer, app_env, tmp_path):
    env = dict(app_env)
    # A second printer whose name sorts first, so the default's place shows.
    subprocess.run(["lpadmin", "-p", "a-second", "-E", "-v", "cups-pdf:/unused", "-D", "Second floor",
                    "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"], env=env, check=True, capture_output=True)
    lpstat = subprocess.run(["lpstat", "-p", "-d"], env=env, capture_output=True, text=True).stdout
    listed = [line.split()[1] for line in lpstat.splitlines() if line.startswith("printer ")]
    default = lpstat.split("system default destination: ")[1].split()[0]
    assert default == "vellumo-pdf" and sorted(listed) == ["a-second", "vellumo-pdf"]

    app = start(app_env)
    try:
        printers = call(app, "list_printers")["ok"]
        assert [p["name"] for p in printers] == [default] + [n for n in listed if n != default]
        assert printers[0]["is_default"] and not any(p["is_default"] for p in printers[1:])
        assert {p["name"]: p["description"] for p in printers}["a-second"] == "Second floor"

        pdf = three_page_pdf(tmp_path / "doc.pdf")
        assert call(app, "print_pdf", {"data": pdf, "printer": "vellumo-pdf", "copies": 2},
                    byte_keys=["data"]) == {"ok": None}
        assert printed_pages(cups_printer) == 3
        # cups-pdf writes the document once; the scheduler counts the copies.
        page_log = cups_printer.parent / "log" / "page_log"
        assert wait_until(lambda: page_log.exists() and " total 6 " in page_log.read_text(), 30)
        jobs = subprocess.run(["lpstat", "-W", "completed", "-o", "vellumo-pdf"], env=env,
                              capture_output=True, text=True).stdout
        assert len(jobs.splitlines()) == 1

        # Base64 text is taken as well; no printer means the default one.
        for f in cups_printer.glob("*.pdf"):
            f.unlink()
        assert call(app, "print_pdf", {"data": base64.b64encode(pdf).decode()}) == {"ok": None}
        assert printed_pages(cups_printer) == 3

        assert call(app, "print_pdf", {"data": list(pdf), "printer": "../vellumo-pdf"}) == {
            "error": 'Could not print to "../vellumo-pdf": there is no printer of that name (code 1030).'}

        # Without a default every printer is listed as it comes, none as the default;
        # a scheduler without printers lists none.
        subprocess.run(["lpadmin", "-x", "vellumo-pdf"], env=env, check=True, capture_output=True)
        assert call(app, "list_printers") == {
            "ok": [{"name": "a-second", "is_default": False, "description": "Second floor"}]}
        subprocess.run(["lpadmin", "-x", "a-second"], env=env, check=True, capture_output=True)
        assert call(app, "list_printers") == {"ok": []}
        assert call(app, "print_pdf", {"data": list(pdf), "copies": None}) == {
            "error": "Could not print: there is no default printer (code 1030)."}
    finally:
        app.close()


def test_text_recognition_matches_tesseract(app, tmp_path):
    png = tmp_path / "page.png"
    subprocess.run(["gs", "-q", "-dSAFER", "-sDEVICE=pnggray", "-r300", "-o", str(png), "-c",
                    "/Helvetica findfont 30 scalefont setfont 72 700 moveto (Quarterly report for the board) show "
                    "showpage"], check=True)
    assert call(app, "is_ocr_available") == {"ok": True}
    assert "eng" in call(app, "list_ocr_languages")["ok"]
    result = call(app, "run_ocr", {"imageBase64": base64.b64encode(png.read_bytes()).decode(), "width": 2550,
                                   "height": 3300, "languages": ["eng"]})["ok"]
    subprocess.run(["tesseract", str(png), str(tmp_path / "hand"), "--psm", "3", "tsv"], check=True,
                   capture_output=True)
    rows = [r.split("\t") for r in (tmp_path / "hand.tsv").read_text().splitlines()[1:]]
    words = [(r[11], [float(r[6]), float(r[7]), float(r[6]) + float(r[8]), float(r[7]) + float(r[9])])
             for r in rows if r[0] == "5" and r[11].strip()]
    got = [(w["text"], [w["x0"], w["y0"], w["x1"], w["y1"]])
           for p in result["paragraphs"] for line in p["lines"] for w in line["words"]]
    assert result["text"] == "Quarterly report for the board"
    assert got == words
    assert (result["image_width"], result["image_height"]) == (2550, 3300)

    # The picture as bytes works the same; a path as a language does not.
    again = call(app, "run_ocr", {"imageBase64": png.read_bytes(), "width": 1, "height": 1, "languages": []},
                 byte_keys=["imageBase64"])["ok"]
    assert again["text"] == result["text"]
    assert call(app, "run_ocr", {"imageBase64": "", "width": 1, "height": 1, "languages": ["../../tmp/x"]}) == {
        "error": "Invalid OCR language: ../../tmp/x"}


def test_scanning_with_the_sane_test_backend(app_env, tmp_path):
    conf = tmp_path / "sane"
    conf.mkdir()
    (conf / "dll.conf").write_text("test\n")
    app_env["SANE_CONFIG_DIR"] = str(conf)
    app = start(app_env)
    try:
        assert call(app, "is_scanner_available") == {"ok": True}
        scanners = call(app, "list_scanners")["ok"]
        assert scanners[0] == {"device": "test:0", "vendor": "Noname", "model": "frontend-tester",
                               "scanner_type": "scanner"}
        options = {o["name"]: o for o in call(app, "scan_device_options", {"device": "test:0"})["ok"]}
        assert options["mode"] == {"name": "mode", "values": ["Gray", "Color"], "active": True}
        assert "300" in options["resolution"]["values"]
        scan = call(app, "scan_image", {"options": {"device": "test:0", "format": "png", "resolution": 75,
                                                    "mode": "Color", "source": None}})["ok"]
        assert scan["data"][:8] == b"\x89PNG\r\n\x1a\n"
        assert (scan["width"], scan["height"], scan["format"]) == (0, 0, "png")
        (tmp_path / "scan.png").write_bytes(scan["data"])
        size = subprocess.run(["identify", "-format", "%w %h", str(tmp_path / "scan.png")], capture_output=True,
                              text=True).stdout
        assert size == "236 295"
        assert call(app, "scan_image", {"options": {"device": "v4l:/dev/video0", "format": "png"}}) == {
            "error": "Scan failed: Scanner not found"}
    finally:
        app.close()


def test_document_conversions_with_libreoffice(app, tmp_path):
    text = "".join(f"Line {i} of the minutes\n" for i in range(1, 80))
    (tmp_path / "minutes.txt").write_text(text)
    subprocess.run(["soffice", f"-env:UserInstallation=file://{tmp_path}/profile", "--headless", "--convert-to",
                    "docx", "--outdir", str(tmp_path), str(tmp_path / "minutes.txt")], check=True, capture_output=True)
    docx = (tmp_path / "minutes.docx").read_bytes()

    assert call(app, "is_libreoffice_available") == {"ok": True}
    assert call(app, "check_document_converter") == {"ok": {"available": True, "converter": "libreoffice"}}

    answer = call(app, "convert_document_to_pdf", {"data": base64.b64encode(docx).decode(),
                                                   "filename": "Minutes.DOCX"})["ok"]
    (tmp_path / "a.pdf").write_bytes(base64.b64decode(answer))
    assert pages(tmp_path / "a.pdf") == 2

    as_bytes = call(app, "convert_document_to_pdf", {"data": docx, "filename": "m.docx"}, byte_keys=["data"])["ok"]
    assert as_bytes.startswith(b"%PDF")

    odt = call(app, "convert_pdf_to_document", {"data": answer, "targetExt": "odt"})["ok"]
    assert base64.b64decode(odt)[:2] == b"PK"

    pdf = call(app, "convert_text_to_pdf", {"text": "# Agenda\n\n1. Budget\n", "isMarkdown": True})["ok"]
    (tmp_path / "t.pdf").write_bytes(pdf)
    assert pages(tmp_path / "t.pdf") == 1
    assert "Budget" in subprocess.run(["pdftotext", str(tmp_path / "t.pdf"), "-"], capture_output=True,
                                      text=True).stdout


def test_a_killed_program_leaves_no_converter_and_no_copy(app_env, tmp_path):
    """kill -9 during a real LibreOffice conversion: LibreOffice's real process
    (a grandchild, started by its wrapper) ends with the program, and the
    conversion folder with the copy of the document goes at the next start."""
    import os
    import signal
    from conftest import app_pid
    temp = tmp_path / "tmp"
    temp.mkdir(mode=0o700)
    app_env["TMPDIR"] = str(temp)
    lines = "".join(f"Line {i} of a long report with several words on it\n" for i in range(1, 6000))
    (tmp_path / "report.txt").write_text(lines)
    subprocess.run(["soffice", f"-env:UserInstallation=file://{tmp_path}/profile", "--headless", "--convert-to",
                    "pdf", "--outdir", str(tmp_path), str(tmp_path / "report.txt")], check=True, capture_output=True)
    heavy = base64.b64encode((tmp_path / "report.pdf").read_bytes()).decode()

    app = start(app_env)
    try:
        from conftest import start_invoke
        start_invoke(app, "convert_pdf_to_document", {"data": heavy, "targetExt": "docx"})
        folders = wait_until(lambda: [f for f in temp.glob("vellumo_convert_*") if (f / "input.pdf").exists()], 30)
        converter = wait_until(lambda: [p for p in processes_naming(str(folders[0]))
                                        if "soffice.bin" in open(f"/proc/{p}/cmdline", "rb").read().decode(
                                            errors="replace")], 60)
        assert converter
        os.kill(app_pid(app), signal.SIGKILL)
        wait_until(lambda: not processes_naming(str(temp)), 10)
    finally:
        app.close()
    assert (folders[0] / "input.pdf").exists()  # nothing of the killed run could remove it

    again = start(app_env)
    try:
        wait_until(lambda: not list(temp.glob("vellumo_*")), 20)
    finally:
        again.close()
