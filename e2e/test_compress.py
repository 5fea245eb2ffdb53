"""The document optimiser through the real window's IPC: compress_pdf with the
document as Base64 text and as a Uint8Array, with qpdf as the oracle; and what
a program killed during a Ghostscript stage leaves behind."""
import base64
import os
import random
import signal
import subprocess
import time
from pathlib import Path

from conftest import app_pid, start, wait_until  # noqa: E402


def picture_pdf(tmp_path):
    """One page showing a grey picture of noise of 600 x 400 pixels at 300 ppi."""
    pixels = random.Random(1).randbytes(600 * 400)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 96] /Resources << /XObject << /I 4 0 R >> >> /Contents 5 0 R >>",
        b"<< /Type /XObject /Subtype /Image /Width 600 /Height 400 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length %d >>\n"
        b"stream\n" % len(pixels) + pixels + b"\nendstream",
        b"<< /Length 29 >>\nstream\nq 144 0 0 96 0 0 cm /I Do Q\n\nendstream",
    ]
    text = b"%PDF-1.7\n" + b"".join(b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n" for i, o in enumerate(objects))
    text += b"trailer\n<< /Root 1 0 R /Size %d >>\n%%%%EOF\n" % (len(objects) + 1)
    raw = tmp_path / "raw.pdf"
    raw.write_bytes(text)
    out = tmp_path / "doc.pdf"
    assert subprocess.run(["qpdf", str(raw), str(out)]).returncode in (0, 3)
    return out.read_bytes()


def checked(tmp_path, data):
    path = tmp_path / "out.pdf"
    path.write_bytes(data)
    return subprocess.run(["qpdf", "--check", str(path)], capture_output=True).returncode == 0


def test_compress_with_base64_and_with_bytes(app, tmp_path):
    doc = picture_pdf(tmp_path)
    # The web driver's answers do not keep the order of keys: the page reads it.
    answer = app.execute_async(
        "const [data, done] = arguments;"
        "window.__vellumo.invoke('compress_pdf', {data, options: {preset: 'screen'}})"
        ".then(r => done({ok: r, keys: Object.keys(r).join(), reportKeys: Object.keys(r.report).join()}),"
        "      e => done({error: e}));",
        base64.b64encode(doc).decode())
    assert answer["keys"] == "data,report"
    assert answer["reportKeys"] == "original_size,compressed_size,before,after,features_before,features_after,log,lost"
    result = answer["ok"]
    report = result["report"]
    out = base64.b64decode(result["data"])
    assert report["original_size"] == len(doc) and report["compressed_size"] == len(out)
    assert report["log"][0] == {"code": "images_reduced", "count": None, "value": "72 / 72 / 300"}
    assert report["after"]["images"] < report["before"]["images"]
    assert checked(tmp_path, out)

    # A Uint8Array in, a Uint8Array out.
    reply = app.execute_async(
        "const [bytes, done] = arguments;"
        "window.__vellumo.invoke('compress_pdf', {data: new Uint8Array(bytes), options: {preset: 'lossless'}})"
        ".then(r => done({ok: {isBytes: r.data instanceof Uint8Array, data: Array.from(r.data), log: r.report.log}}),"
        "      e => done({error: e}));",
        list(doc))
    assert reply["ok"]["isBytes"] is True
    assert checked(tmp_path, bytes(reply["ok"]["data"]))
    assert [e["code"] for e in reply["ok"]["log"]] == ["object_streams"]


def test_compress_refusals(app):
    assert app.invoke("compress_pdf", {"data": "JVBERg==", "options": {"preset": "/screen -dNOSAFER"}}) == {
        "error": "invalid args `options` for command `compress_pdf`: unknown preset \"/screen -dNOSAFER\", "
                 "expected one of `lossless`, `screen`, `ebook`, `printer`, `prepress`"}
    assert app.invoke("compress_pdf", {"data": "JVBERg", "options": {}}) == {
        "error": "Failed to decode data: Invalid padding"}


def fan_out_pdf(tmp_path, levels=20):
    """Forms that each draw the next twice, `levels` deep: within the optimiser's limits, but half a
    minute of Ghostscript's work."""
    def stream(extra, data):
        return b"<< %s /Length %d >>\nstream\n%s\nendstream" % (extra, len(data), data)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /XObject << /F 5 0 R >> >> >>",
        stream(b"", b"/F Do"),
    ]
    form = b"/Type /XObject /Subtype /Form /BBox [0 0 200 200]"
    for i in range(levels - 1):
        objects.append(stream(form + b" /Resources << /XObject << /G %d 0 R >> >>" % (6 + i),
                              b"/G Do 1 0 0 1 0.001 0 cm /G Do"))
    objects.append(stream(form, b"0 0 1 1 re f"))
    text = b"%PDF-1.7\n" + b"".join(b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n" for i, o in enumerate(objects))
    text += b"trailer\n<< /Root 1 0 R /Size %d >>\n%%%%EOF\n" % (len(objects) + 1)
    raw = tmp_path / "fan-raw.pdf"
    raw.write_bytes(text)
    out = tmp_path / "fan.pdf"
    assert subprocess.run(["qpdf", str(raw), str(out)]).returncode in (0, 3)
    return out.read_bytes()


def children_named(parent, name):
    """The live processes called `name` that `parent` started: its children or,
    below the supervisor that runs each outside program, its grandchildren."""
    def stat_of(pid):
        stat = (Path("/proc") / str(pid) / "stat").read_text()
        command = stat[stat.index("(") + 1:stat.rindex(")")]
        state, ppid = stat[stat.rindex(")") + 2:].split()[:2]
        return command, state, int(ppid)

    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            command, state, ppid = stat_of(entry.name)
            if command != name or state == "Z":
                continue
            if ppid == parent or stat_of(ppid)[2] == parent:
                found.append(int(entry.name))
        except (OSError, ValueError):
            continue
    return found


def alive(pid):
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] != "Z"


def test_a_killed_program_leaves_no_ghostscript_and_its_folder_goes_at_the_next_start(app_env, tmp_path):
    temp = tmp_path / "tmp"
    temp.mkdir()
    app_env["TMPDIR"] = str(temp)
    doc = fan_out_pdf(tmp_path)
    first = start(app_env)
    try:
        pid = app_pid(first)
        # The optimiser's Ghostscript stage starts on the fan-out and would run for a while.
        first.execute("window.__vellumo.invoke('compress_pdf', {data: new Uint8Array(arguments[0]), options: {}})"
                      ".catch(() => {})", list(doc))
        [gs] = wait_until(lambda: children_named(pid, "gs"), timeout=30)
        [folder] = [p for p in temp.iterdir() if p.name.startswith(f"vellumo_{pid}_")]
        os.kill(pid, signal.SIGKILL)
        wait_until(lambda: not alive(gs), timeout=5)
    finally:
        first.close()
    # Nothing was left to remove it: it is there until the next start.
    assert folder.is_dir()
    second = start(app_env)
    try:
        wait_until(lambda: not folder.exists(), timeout=20)
    finally:
        second.close()


def test_batch_compression_fails_a_truncated_and_a_locked_file_and_writes_only_the_good_one(app_env, tmp_path):
    from person import Person, type_path_and_accept
    from conftest import wait_for_window
    from test_text_tools_keyboard import choose_option
    source = tmp_path / "papers"
    source.mkdir()
    good = source / "Good.pdf"
    subprocess.run(["gs", "-q", "-sDEVICE=pdfwrite", "-o", str(good), "-c",
                    "/Helvetica findfont 20 scalefont setfont 1 1 3 { 72 700 moveto (Page ) show 3 string cvs show"
                    " showpage } for"], check=True)
    whole = good.read_bytes()
    (source / "Truncated.pdf").write_bytes(whole[: len(whole) // 2])
    subprocess.run(["qpdf", "--encrypt", "user", "owner", "256", "--", str(good), str(source / "Locked.pdf")],
                   check=True)
    out = tmp_path / "compressed"
    out.mkdir()
    app = start(app_env)
    try:
        person = Person(app)
        person.menu("file", "batchConvert")
        app.wait_for("return !!document.querySelector('[data-testid=batch-modal]')", 10)
        person.press("[data-testid=batch-folder]")
        type_path_and_accept(app_env, wait_for_window(app_env, "Select the folder of PDFs"), str(source) + "/")
        app.wait_for("return document.querySelector('[data-testid=batch-files-line]')?.textContent"
                     ".includes('3 PDFs')", 10)
        choose_option(app, app_env, "[data-testid=batch-action]", "compress")
        person.press("[data-testid=batch-output]")
        type_path_and_accept(app_env, wait_for_window(app_env, "Select where the results should go"),
                             str(out) + "/")
        person.press("[data-testid=batch-start]:not([disabled])")
        app.wait_for("return !!document.querySelector('[data-testid=batch-results]')", 120)
        shown = app.execute("return document.querySelector('[data-testid=batch-results]').innerText")
    finally:
        app.close()
    assert "Finished: 1 done, 2 failed." in shown, shown
    assert "Truncated.pdf — not a readable PDF: it is damaged, or not a PDF at all" in shown, shown
    assert ("Locked.pdf — needs a password: open it with its password, save a copy without one and try that"
            in shown), shown
    assert sorted(p.name for p in out.iterdir()) == ["Good.pdf"]
    check = subprocess.run(["qpdf", "--check", str(out / "Good.pdf")], capture_output=True, text=True)
    assert "No syntax or stream encoding errors" in check.stdout, check.stdout
    pages = subprocess.run(["qpdf", "--show-npages", str(out / "Good.pdf")], capture_output=True, text=True)
    assert pages.stdout.strip() == "3"
    # The sources are as they were.
    assert good.read_bytes() == whole
