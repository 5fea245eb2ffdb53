"""Opening several files that need prompts, files that cannot be opened, the
second launch while the running window is busy, and the answers that Enter and
Escape give to questions that could lose work or protection, in the real window
(keys pressed through xdotool)."""
import os
import socket
import subprocess
import time
from pathlib import Path

from conftest import BINARY, start, wait_for_window, wait_until, xdotool
from person import (
    answer,
    open_through_prompts,
    person_of,
    type_password,
    type_path_and_accept,
    wait_for_picture,
)
from test_main_road import make_pdf, tab_titles


def lock(plain, path, password):
    subprocess.run(["qpdf", "--encrypt", password, "owner", "256", "--", str(plain), str(path)], check=True)
    return path


def prompt_file(app):
    return app.execute("const p = document.querySelector('[data-testid=password-prompt]');"
                       "return p ? p.textContent : null")


def instances(env):
    """The program's processes running with this test's runtime folder."""
    found = []
    for proc in Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            if Path(proc / "exe").resolve() != BINARY.resolve():
                continue
            # The watcher of a program the back end runs is a fork of the binary, no window.
            if (proc / "comm").read_text().strip() == "vellumo-watch":
                continue
            environ = (proc / "environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if f"XDG_RUNTIME_DIR={env['XDG_RUNTIME_DIR']}".encode() in environ:
            found.append(int(proc.name))
    return found


def test_two_locked_files_on_the_command_line_are_each_asked_for(app_env, tmp_path):
    one = lock(make_pdf(tmp_path / "p1.pdf", [(612, 792, "One")]), tmp_path / "one.pdf", "first")
    two = lock(make_pdf(tmp_path / "p2.pdf", [(300, 400, "Two")]), tmp_path / "two.pdf", "second")
    app = start(app_env, str(one), str(two))
    try:
        assert "one.pdf" in app.wait_for("return document.querySelector('[data-testid=password-prompt]')?.textContent")
        type_password(person_of(app), "first")
        # The second file waited for its turn instead of replacing the first.
        wait_until(lambda: "two.pdf" in (prompt_file(app) or ""))
        type_password(person_of(app), "second")
        open_through_prompts(app, 2)
        assert tab_titles(app) == ["one.pdf", "two.pdf"]
    finally:
        app.close()


def test_files_that_cannot_be_opened_are_named_in_the_window(app_env, tmp_path):
    notes = tmp_path / "notes.pdf"
    notes.write_text("not a PDF at all\n")
    good = make_pdf(tmp_path / "good.pdf", [(612, 792, "Good")])
    app = start(app_env, str(tmp_path / "missing.pdf"), str(notes), str(good))
    try:
        # The missing file: the prompt in the window names it and its path.
        text = app.wait_for("return document.querySelector('[data-testid=file-not-found]')?.textContent")
        assert 'The file "missing.pdf" could not be opened.' in text
        assert str(tmp_path / "missing.pdf") in text
        assert "recent files" not in text
        # The good file opens behind the notice; the text file gets one message
        # box (its words are the catalogue's, checked in the flows' tests), and
        # neither a repair offer nor a security notice.
        open_through_prompts(app)
        assert tab_titles(app) == ["good.pdf"]
        boxes = lambda: xdotool(app_env, "search", "--onlyvisible", "--name", "^Vellumo$", check=False).split()
        assert len(wait_until(boxes)) == 1
        assert not xdotool(app_env, "search", "--onlyvisible", "--name", "^Damaged Document$", check=False)
        answer(app_env, "Vellumo", "Return")
        wait_until(lambda: not boxes())
        person_of(app).press("[data-testid=file-not-found] button")
        app.wait_for("return !document.querySelector('[data-testid=file-not-found]')")
        assert not app.execute("return !!document.querySelector('[data-testid=security-warning]')")
    finally:
        app.close()


def circular_page_tree(path):
    """One page under a node that lists its own parent first: pdf.js refuses it,
    pdftoppm shows the page, qpdf copies the loop as it is."""
    content = b"0 0 1 rg 50 50 200 100 re f"
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 4 0 R] /Count 1 /MediaBox [0 0 300 300] >>",
        b"<< /Type /Page /Parent 3 0 R /Contents 5 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for n, body in enumerate(objs, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    path.write_bytes(out)
    return path


def test_a_circular_page_tree_opens_after_the_repair(app_env, tmp_path):
    pdf = circular_page_tree(tmp_path / "loop.pdf")
    subprocess.run(["pdftoppm", "-r", "10", "-png", str(pdf), str(tmp_path / "shown")], check=True)
    app = start(app_env, str(pdf))
    try:
        answer(app_env, "Damaged Document", "Return")
        # "Opened a repaired copy": its box is answered before any notice under it.
        answer(app_env, "Vellumo", "Return", box=True)
        open_through_prompts(app)
        assert tab_titles(app) == ["loop.pdf"]
        assert wait_for_picture(app) == [375, 375]
    finally:
        app.close()


def test_enter_and_escape_keep_the_password_and_the_changes(app_env, tmp_path):
    locked = lock(make_pdf(tmp_path / "plain.pdf", [(612, 792, "Secret")]), tmp_path / "locked.pdf", "pw")
    app = start(app_env, str(locked))
    try:
        app.wait_for("return !!document.querySelector('[data-testid=password-prompt]')")
        type_password(person_of(app), "pw")
        open_through_prompts(app)
        wait_for_picture(app)
        # Enter in "Save it without the password?" keeps the password.
        answer(app_env, "locked.pdf — Vellumo", "ctrl+r", "ctrl+s")
        answer(app_env, "Password-Protected Document", "Return")
        app.wait_for("return !document.querySelector('[data-testid=modified-dot]')")
        assert subprocess.run(["qpdf", "--requires-password", str(locked)]).returncode == 0
        # A failed save while closing: Enter in "Unsaved Changes" saves, and
        # Enter in "Close Anyway?" keeps the document open.
        locked.unlink()
        locked.mkdir()
        answer(app_env, "locked.pdf — Vellumo", "ctrl+r")
        app.wait_for("return !!document.querySelector('[data-testid=modified-dot]')")
        answer(app_env, "• locked.pdf — Vellumo", "ctrl+w")
        app.wait_for("return !!document.querySelector('[data-testid=save-confirm]')")
        answer(app_env, "• locked.pdf — Vellumo", "Return")
        answer(app_env, "Save Failed", "Return")
        time.sleep(0.5)
        assert tab_titles(app) == ["locked.pdf"]
        # Escape answers the same.
        answer(app_env, "• locked.pdf — Vellumo", "ctrl+w")
        app.wait_for("return !!document.querySelector('[data-testid=save-confirm]')")
        answer(app_env, "• locked.pdf — Vellumo", "Return")
        answer(app_env, "Save Failed", "Escape")
        time.sleep(0.5)
        assert tab_titles(app) == ["locked.pdf"]
        assert app.execute("return !!document.querySelector('[data-testid=modified-dot]')")
    finally:
        app.close()


def test_a_second_launch_hands_over_once_while_the_window_is_busy(app_env, tmp_path):
    # gsettings and dbus-send that hang: the theme probe runs them, and the
    # running window must neither freeze nor lose the later launch.
    slow = tmp_path / "slow-bin"
    slow.mkdir()
    for name in ("gsettings", "dbus-send"):
        (slow / name).write_text("#!/bin/sh\nsleep 600\n")
        (slow / name).chmod(0o755)
    env = dict(app_env, PATH=f"{slow}:{app_env['PATH']}")
    first = make_pdf(tmp_path / "first.pdf", [(612, 792, "First")])
    handed = make_pdf(tmp_path / "handed.pdf", [(300, 400, "Handed")])
    app = start(env, str(first))
    try:
        open_through_prompts(app)
        # A sender that connects and stalls, and a theme probe under way.
        stalled = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        stalled.connect(str(Path(env["XDG_RUNTIME_DIR"]) / "vellumo" / "instance.sock"))
        stalled.send(b"\0\0")
        app.execute("window.__vellumo.invoke('detect_system_theme')")
        began = time.time()
        later = subprocess.run([str(BINARY), "handed.pdf"], env=env, cwd=tmp_path, capture_output=True, timeout=60)
        assert later.returncode == 0, later.stderr
        # The window answered meanwhile: its thread is free.
        assert app.execute("return 1") == 1
        open_through_prompts(app, 2)
        assert tab_titles(app) == ["first.pdf", "handed.pdf"]
        # (The hung programs would hold it for ten minutes.)
        assert time.time() - began < 300
        time.sleep(1)
        assert tab_titles(app) == ["first.pdf", "handed.pdf"], "the file opened once"
        assert len(instances(env)) == 1, "no second window"
        stalled.close()
    finally:
        app.close()


def test_an_empty_file_chosen_in_the_open_dialog_is_named_as_not_a_pdf(app_env, tmp_path):
    empty = tmp_path / "empty.pdf"
    empty.write_bytes(b"")
    app = start(app_env)
    try:
        named = lambda: set(xdotool(app_env, "search", "--onlyvisible", "--name", "^Vellumo$", check=False).split())
        window = wait_for_window(app_env, "Vellumo")
        before = named()
        xdotool(app_env, "windowfocus", "--sync", window)
        xdotool(app_env, "key", "ctrl+o")
        type_path_and_accept(app_env, wait_for_window(app_env, "Open"), empty)
        box = wait_until(lambda: named() - before)
        # The box holds the catalogue's "not a PDF" text naming the file (the
        # flows' tests check its words): the log says which text it was.
        log = Path(app.folder) / "output.log"
        text = wait_until(lambda: "Could not open document: empty.pdf" in log.read_text(errors="replace")
                          and log.read_text(errors="replace"), 10)
        assert "holds no bytes" not in text
        xdotool(app_env, "windowfocus", "--sync", box.pop())
        xdotool(app_env, "key", "Return")
        wait_until(lambda: not (named() - before))
        assert app.execute("return document.querySelectorAll('.gtk-tab').length") == 0
    finally:
        app.close()


def test_a_read_only_file_is_replaced_only_when_the_user_says_so(app_env, tmp_path):
    doc = make_pdf(tmp_path / "signed.pdf", [(612, 792, "Signed")])
    doc.chmod(0o444)
    before = doc.read_bytes()
    app = start(app_env, str(doc))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        # Enter in "Read-Only File" keeps the file: nothing is written, the change stays.
        answer(app_env, "signed.pdf — Vellumo", "ctrl+r", "ctrl+s")
        answer(app_env, "Read-Only File", "Return")
        # (The save is said to have failed: the file is read-only.)
        answer(app_env, "Vellumo", "Return", box=True)
        time.sleep(0.5)
        assert doc.read_bytes() == before
        assert app.execute("return !!document.querySelector('[data-testid=modified-dot]')")
        # Replace, reached with Tab, writes the file, which stays read-only.
        answer(app_env, "• signed.pdf — Vellumo", "ctrl+s")
        answer(app_env, "Read-Only File", "Tab", "space")
        app.wait_for("return !document.querySelector('[data-testid=modified-dot]')", 60)
        wait_until(lambda: doc.read_bytes() != before, 20)
        info = subprocess.run(["pdfinfo", str(doc)], capture_output=True, text=True, check=True).stdout
        assert "Page rot:        90" in info
        assert doc.stat().st_mode & 0o777 == 0o444
    finally:
        app.close()
