"""Native dialogs, printing and crash recovery in the real window."""
import base64
import os
import signal
import subprocess
import time
from pathlib import Path

from conftest import (app_pid, finished_invoke, start, start_invoke, wait_for_window,
                      wait_until, xdotool)
from person import Person, type_path_and_accept


def three_page_pdf(path):
    subprocess.run(["gs", "-q", "-sDEVICE=pdfwrite", "-o", str(path), "-c", "showpage showpage showpage"], check=True)
    return path


def test_open_dialog_picks_a_file_in_the_gtk_chooser(app, app_env, tmp_path):
    pdf = three_page_pdf(tmp_path / "picked.pdf")
    start_invoke(app, "open_pdf_dialog", {"currentFolder": str(tmp_path)})
    window = wait_for_window(app_env, "Open")
    type_path_and_accept(app_env, window, pdf)
    assert finished_invoke(app) == {"ok": {"path": str(pdf), "name": "picked.pdf",
                                           "data": {"uint8Array": pdf.stat().st_size}}}

    start_invoke(app, "open_files_dialog", {"currentFolder": None})
    window = wait_for_window(app_env, "Open")
    xdotool(app_env, "windowfocus", "--sync", window)
    xdotool(app_env, "key", "Escape")
    assert finished_invoke(app) == {"ok": []}


def test_save_dialog_writes_the_document(app, app_env, tmp_path):
    target = tmp_path / "out" / "saved copy.pdf"
    target.parent.mkdir()
    data = three_page_pdf(tmp_path / "doc.pdf").read_bytes()
    start_invoke(app, "save_pdf_dialog", {"defaultName": "Report.pdf", "data": base64.b64encode(data).decode(),
                                          "currentFolder": str(target.parent)})
    window = wait_for_window(app_env, "Save")
    type_path_and_accept(app_env, window, target, select_name=True)
    assert finished_invoke(app) == {"ok": str(target)}
    assert target.read_bytes() == data


def test_choose_folder_dialog_answers_the_folder(app, app_env, tmp_path):
    folder = tmp_path / "batch output"
    folder.mkdir()
    start_invoke(app, "choose_folder_dialog", {"currentFolder": str(tmp_path), "title": "Output Folder"})
    window = wait_for_window(app_env, "Output Folder")
    type_path_and_accept(app_env, window, str(folder) + "/")
    answer = finished_invoke(app)
    assert answer in ({"ok": str(folder)}, {"ok": str(folder) + "/"}), answer


def test_printing_to_a_cups_virtual_printer(cups_printer, app_env, tmp_path):
    app = start(app_env)
    try:
        start_invoke(app, "prepare_print_portal")
        window = wait_for_window(app_env, "Print")
        xdotool(app_env, "windowfocus", "--sync", window)

        # The default printer appears once GTK has asked the scheduler; then Return prints.
        def answered():
            pending = app.execute("return window.__pending")
            if not pending:
                xdotool(app_env, "key", "--window", window, "Return", check=False)
                time.sleep(0.5)
            return pending
        assert wait_until(answered, 30) == {"ok": {"cancelled": False, "fallback": False, "pages": []}}

        pdf = three_page_pdf(tmp_path / "doc.pdf")
        start_invoke(app, "finish_print_portal", {"data": base64.b64encode(pdf.read_bytes()).decode()})
        assert finished_invoke(app, 60) == {"ok": None}
        printed = wait_until(lambda: list(cups_printer.glob("*.pdf")), 60)
        time.sleep(1)  # cups-pdf writes the file in place
        pages = subprocess.run(["qpdf", "--show-npages", str(printed[0])], capture_output=True, text=True)
        assert pages.stdout.strip() == "3"

        assert app.invoke("finish_print_portal", {"data": ""}) == {"error": "Nothing is prepared for printing"}
        assert app.invoke("cancel_print_portal") == {"ok": None}
    finally:
        app.close()


def recovery_root(env):
    return Path(env["XDG_DATA_HOME"]) / "vellumo" / "recovery"


def test_a_killed_run_leaves_its_copy_for_the_next(app_env):
    first = start(app_env)
    try:
        assert first.invoke("recovery_write_data", {"docId": "doc-1", "data": "JVBERi0xLjQK"}) == {"ok": None}
        assert first.invoke("recovery_write_state", {
            "docId": "doc-1", "state": '{"name":"Draft.pdf","path":"/home/u/Draft.pdf","savedAt":1700000000000}'}) \
            == {"ok": None}
        os.kill(app_pid(first), signal.SIGKILL)
    finally:
        first.close()
    [crashed] = [p.name for p in recovery_root(app_env).iterdir()]

    second = start(app_env)
    try:
        listed = second.invoke("recovery_list")["ok"]
        assert listed == [{"session": crashed, "doc_id": "doc-1", "name": "Draft.pdf", "path": "/home/u/Draft.pdf",
                           "saved_at": 1700000000000}]
        assert second.invoke("recovery_read_data", {"session": crashed, "docId": "doc-1"}) == \
            {"ok": {"arrayBuffer": 9}}
        assert second.invoke("recovery_discard", {"session": crashed, "docId": "doc-1"}) == {"ok": None}
        assert second.invoke("recovery_list") == {"ok": []}
        assert not (recovery_root(app_env) / crashed).exists()
        report = second.invoke("problem_report")["ok"]
        assert "ms  startup: window about to be created\n" in report
    finally:
        second.close()


def test_a_lock_held_from_outside_keeps_a_stale_session_alive(app_env):
    folder = recovery_root(app_env) / "0b5c3d2e-1111-4222-8333-444455556666"
    folder.mkdir(parents=True)
    (folder / "lock").write_bytes(b"")
    (folder / "heartbeat").write_text("5")  # hours old
    (folder / "doc.pdf").write_bytes(b"%PDF-1.4\n")
    (folder / "doc.json").write_text('{"name":"Held.pdf"}')
    holder = subprocess.Popen(["flock", str(folder / "lock"), "sleep", "120"], start_new_session=True)
    app = start(app_env)
    try:
        wait_until(lambda: subprocess.run(["flock", "-n", str(folder / "lock"), "true"]).returncode != 0, 10)
        assert app.invoke("recovery_list") == {"ok": []}
        assert app.invoke("recovery_read_data", {"session": folder.name, "docId": "doc"}) == \
            {"error": "This recovery copy belongs to a window that is still open"}
        os.killpg(holder.pid, signal.SIGKILL)
        holder.wait()
        # flock's child (sleep) holds the lock as well and ends a moment later.
        wait_until(lambda: subprocess.run(["flock", "-n", str(folder / "lock"), "true"]).returncode == 0, 10)
        assert [e["name"] for e in app.invoke("recovery_list")["ok"]] == ["Held.pdf"]
    finally:
        if holder.poll() is None:
            os.killpg(holder.pid, signal.SIGKILL)
        app.close()


def test_closing_the_window_removes_this_runs_session(app_env):
    app = start(app_env)
    try:
        pid = app_pid(app)
        [mine] = list(recovery_root(app_env).iterdir())
        assert {p.name for p in mine.iterdir()} == {"lock", "heartbeat"}
        assert oct(mine.stat().st_mode & 0o777) == "0o700"
        app.execute("setTimeout(() => window.__vellumo.invoke('plugin:window|destroy'), 300)")
        wait_until(lambda: not Path(f"/proc/{pid}").exists() or
                   Path(f"/proc/{pid}/stat").read_text().split()[2] == "Z", 20)
        assert not mine.exists()
    finally:
        app.close()


def test_a_folder_chooser_with_no_folder_used_yet_takes_a_typed_path(app, app_env, tmp_path):
    """The batch window's folder choosers on a first run, with no folder used
    yet: they open on the documents folder (not "Recent", where a typed path
    and Return do nothing), so the path typed is taken; the next opens there."""
    out = tmp_path / "batch results"
    out.mkdir()
    person = Person(app)
    person.menu("file", "batchConvert")
    app.wait_for("return !!document.querySelector('[data-testid=batch-modal]')", 10)
    person.press("[data-testid=batch-output]")
    type_path_and_accept(app_env, wait_for_window(app_env, "Select where the results should go"), str(out) + "/")
    app.wait_for("return document.querySelector('[data-testid=batch-output-path]')?.textContent.trim()"
                 " === arguments[0]", 10, str(out))
