"""The mark-editing commands through the real window's IPC, and the test tool's
--script mode, which runs them in one process; qpdf and Ghostscript judge the
answered files."""
import base64
import json
import re
import subprocess

from conftest import BUILD


def two_page_pdf(tmp_path):
    """Two pages; Courier F1 and the picture Im0 come from the Pages node."""
    def stream(d, data):
        return f"<< {d} /Length {len(data)} >>\nstream\n{data}\nendstream"
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 300] "
        "/Resources << /Font << /F1 7 0 R >> /XObject << /Im0 8 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
        stream("", "BT /F1 12 Tf 20 200 Td (AAA) Tj (BBB) Tj (CCC) Tj ET 1 0 0 rg 20 20 50 50 re f "
                   "q 100 0 0 100 150 50 cm /Im0 Do Q"),
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
        stream("", "0 0 1 rg 200 200 20 20 re f"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
        stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "x"),
    ]
    text = "%PDF-1.7\n" + "".join(f"{i + 1} 0 obj\n{o}\nendobj\n" for i, o in enumerate(objects))
    text += f"trailer\n<< /Root 1 0 R /Size {len(objects) + 1} >>\n%%EOF\n"
    raw = tmp_path / "raw.pdf"
    raw.write_text(text, encoding="latin-1")
    out = tmp_path / "doc.pdf"
    assert subprocess.run(["qpdf", str(raw), str(out)], capture_output=True).returncode in (0, 3)
    return out.read_bytes()


def checks(tmp_path, data, name):
    path = tmp_path / name
    path.write_bytes(data)
    done = subprocess.run(["qpdf", "--check", str(path)], capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr
    return path


def text_x(path, page, char):
    """Left edges of `char` on the page, by Ghostscript's text output."""
    out = subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite", "-dTextFormat=0",
                          f"-dFirstPage={page}", f"-dLastPage={page}", "-sOutputFile=-", str(path)],
                         capture_output=True, text=True, check=True).stdout
    return [(float(x), float(y)) for x, y, c in re.findall(r'<char bbox="([-0-9.]+) ([-0-9.]+) [^"]*" c="(.)"', out)
            if c == char]


def call_binary(app, name, args):
    """A command whose answer is a binary reply (an ArrayBuffer in the page)."""
    result = app.execute_async(
        "const [name, args, done] = arguments;"
        "window.__vellumo.invoke(name, args).then("
        " r => done({ok: r instanceof ArrayBuffer ? Array.from(new Uint8Array(r)) : {notBinary: String(r)}}),"
        " e => done({error: e}));",
        name, args)
    if "error" in result or not isinstance(result["ok"], list):
        return result
    return {"ok": bytes(result["ok"])}


def test_mark_editing_through_the_window(app, tmp_path):
    doc = two_page_pdf(tmp_path)
    opened = app.invoke("open_mark_session", {"data": base64.b64encode(doc).decode()})
    session = opened["ok"]
    assert re.fullmatch(r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}", session)

    marks = app.invoke("read_page_marks", {"session": session, "pageIndex": 0})["ok"]
    kinds = [m["kind"] for m in marks["objects"]]
    assert kinds == ["text", "text", "text", "path", "image"]
    assert marks["stats"]["total_operations"] == 14

    # Move the middle run up: the run after it stays where it was.
    moved = call_binary(app, "edit_page_marks", {"session": session, "pageIndex": 0, "streamId": None,
                                                 "edits": [{"kind": "movetext", "op_end": 4, "dx": 0, "dy": 40}]})
    path = checks(tmp_path, moved["ok"], "moved.pdf")
    assert [round(x) for x, _ in text_x(path, 1, "C")] == [63, 70, 78]
    assert [round(y) for _, y in text_x(path, 1, "B")] == [60, 60, 60]

    # Copy the path to the second page, shifted. The edit renumbered the
    # page's operations: the marks are read again.
    marks = app.invoke("read_page_marks", {"session": session, "pageIndex": 0})["ok"]
    path_mark = next(m for m in marks["objects"] if m["kind"] == "path")
    image_mark = next(m for m in marks["objects"] if m["kind"] == "image")
    copied = call_binary(app, "copy_marks_to_page", {"session": session, "sourcePageIndex": 0, "streamId": None,
                                                     "marks": [[path_mark["op_start"], path_mark["op_end"]]],
                                                     "destinationPageIndex": 1,
                                                     "offset": [1, 0, 0, 1, 100, 0]})
    checks(tmp_path, copied["ok"], "copied.pdf")
    second = app.invoke("read_page_marks", {"session": session, "pageIndex": 1})["ok"]
    assert second["stats"]["form_invocations"] == 1
    assert [m["bbox"] for m in second["objects"]][-1] == [120.0, 20.0, 170.0, 70.0]

    # Replace the picture with a 2 x 1 grey one, fitted into its old box.
    image = {"width": 2, "height": 1, "components": 1, "samples": base64.b64encode(b"\x10\xf0").decode()}
    replaced = call_binary(app, "replace_page_image", {
        "session": session, "pageIndex": 0, "streamId": None, "name": "Im0",
        "opStart": image_mark["op_start"], "opEnd": image_mark["op_end"],
        "bbox": [150, 50, 250, 150], "ctm": [100, 0, 0, 100, 150, 50], "keepAspect": True, "image": image})
    path = checks(tmp_path, replaced["ok"], "replaced.pdf")
    listed = subprocess.run(["pdfimages", "-list", str(path)], capture_output=True, text=True).stdout
    assert re.search(r"\n\s+1\s+0 image\s+2\s+1\s+gray", listed), listed
    image_mark = app.invoke("read_page_marks", {"session": session, "pageIndex": 0})["ok"]["objects"][-1]
    assert image_mark["bbox"] == [150.0, 75.0, 250.0, 125.0]

    # Stepping back restores an earlier file under the same identifier.
    assert app.invoke("restore_mark_session", {"session": session, "data": base64.b64encode(doc).decode()}) == {
        "ok": None}
    assert app.invoke("read_page_marks", {"session": session, "pageIndex": 1})["ok"]["stats"]["paths"] == 1
    assert app.invoke("close_mark_session", {"session": session}) == {"ok": None}
    assert app.invoke("read_page_marks", {"session": session, "pageIndex": 0}) == {
        "error": "That editing session is no longer open."}


def test_script_runs_the_session_in_one_process(tmp_path):
    doc = two_page_pdf(tmp_path)
    (tmp_path / "open.json").write_text(json.dumps({"data": base64.b64encode(doc).decode()}))
    out = tmp_path / "edited.pdf"
    script = tmp_path / "script.txt"
    script.write_text(
        "# open, read, edit, close\n"
        f"open_mark_session @{tmp_path / 'open.json'}\n"
        "read_page_marks {\"session\": \"$LAST\", \"pageIndex\": 5}\n"
        f"open_mark_session {{}} --bytes data={tmp_path / 'doc.pdf'}\n"
        "read_page_marks {\"session\": \"$LAST\", \"pageIndex\": 1}\n"
        "\n"
        f"open_mark_session @{tmp_path / 'open.json'}\n"
        "edit_page_marks {\"session\": \"$LAST\", \"pageIndex\": 0, \"edits\": [{\"kind\": \"delete\", \"op_end\": 9}]}"
        f" --out {out}\n"
        "no_such_command {}\n"
        "read_page_marks {\"session\": \"$LAST\", \"pageIndex\": 0}\n")
    done = subprocess.run([str(BUILD / "vellumo-invoke"), "--script", str(script)], capture_output=True, text=True,
                          timeout=120)
    lines = done.stdout.splitlines()
    assert done.returncode == 1, done.stderr
    assert re.fullmatch(r'"[0-9a-f-]{36}"', lines[0])
    assert lines[1] == "error: Page 6 is not in this document."
    assert json.loads(lines[3])["stats"]["paths"] == 1
    assert lines[5] == f"binary reply: {out.stat().st_size} bytes"
    assert lines[6] == "error: Command no_such_command not found"
    # $LAST is still the session opened three lines up: the deleted path is gone.
    assert json.loads(lines[7])["stats"]["paths"] == 0
    checks(tmp_path, out.read_bytes(), "checked.pdf")
