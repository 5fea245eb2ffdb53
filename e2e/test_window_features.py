"""The window's own features in the real program: crash recovery across a
killed run, the menu bar and its keyboard shortcuts, the problem report saved
through the GTK dialog, the default-application dialog against xdg-mime in a
throw-away HOME, and the update dialog against a local HTTPS manifest server."""
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

from conftest import BUILD, ROOT, app_pid, start, wait_for_window, wait_until, xdotool
from person import open_through_prompts, person_of, press_key, type_password, type_path_and_accept, wait_for_picture
from test_main_road import make_pdf, page_rotation

STORE = "document.querySelector('#root').__vue_app__.config.globalProperties.$pinia.state.value"


def store(app, expression):
    return app.execute(f"const s = {STORE}; return {expression};")


def recovery_root(env):
    return Path(env["XDG_DATA_HOME"]) / "vellumo" / "recovery"


def page_sha256(app, expression):
    return app.execute_async(
        "const done = arguments[0]; const data = " + expression + ";"
        "crypto.subtle.digest('SHA-256', data).then(h => done("
        "[...new Uint8Array(h)].map(b => b.toString(16).padStart(2, '0')).join('')));")


def test_recovery_copy_survives_a_killed_run_and_restores_the_same_bytes(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "draft.pdf", [(612, 792, "Keep me"), (612, 792, "Two")])
    first = start(app_env, str(pdf))
    try:
        open_through_prompts(first)
        wait_for_picture(first)
        press_key(first, "ctrl+r")
        first.wait_for("return !!document.querySelector('[data-testid=modified-dot]')")
        doc_id = store(first, "s.app.documents[0].id")
        # The synchronisation runs every 15 s: the copy appears within one period.
        copy = wait_until(lambda: next(iter(recovery_root(app_env).glob(f"*/{doc_id}.json")), None), 25)
        assert (copy.parent / f"{doc_id}.pdf").read_bytes() == pdf.read_bytes()
        os.kill(app_pid(first), signal.SIGKILL)
    finally:
        first.close()
    crashed = copy.parent.name

    second = start(app_env)
    try:
        second.wait_for("return document.querySelector('[data-testid=recovery-dialog]')?.textContent"
                        ".includes('draft.pdf')")
        assert "Restore 1" in second.execute("return document.querySelector('[data-action=restore]').textContent")
        person_of(second).press("[data-action=restore]")
        second.wait_for("return document.querySelectorAll('.gtk-tab').length === 1")
        restored = store(second, "{name: s.app.documents[0].name, path: s.app.documents[0].path,"
                                 " modified: s.app.documents[0].isModified,"
                                 " rotation: s.app.documents[0].pages[0].rotation}")
        assert restored == {"name": "draft.pdf", "path": str(pdf), "modified": True, "rotation": 90}
        assert page_sha256(second, f"{STORE}.app.documents[0].data") == hashlib.sha256(pdf.read_bytes()).hexdigest()
        # The restored document has its own copy in this run; only then the old copy went.
        new_id = store(second, "s.app.documents[0].id")
        wait_until(lambda: not (recovery_root(app_env) / crashed).exists(), 10)
        assert list(recovery_root(app_env).glob(f"*/{new_id}.pdf"))
    finally:
        second.close()


def test_menu_shortcuts_in_the_real_window(app_env, tmp_path):
    pdf = make_pdf(tmp_path / "menu.pdf", [(612, 792, "Menu")])
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        window = wait_for_window(app_env, "menu.pdf — Vellumo")
        xdotool(app_env, "windowfocus", "--sync", window)
        # The Edit menu's Preferences… and its key lead to the security setting.
        xdotool(app_env, "key", "--window", window, "ctrl+comma")
        app.wait_for("return !!document.querySelector('[data-testid=preferences]')")
        person_of(app).press("[data-section=documents]")
        assert app.execute("return document.querySelector('[data-setting=warn-unsafe] input').checked")
        xdotool(app_env, "key", "--window", window, "Escape")
        app.wait_for("return !document.querySelector('[data-testid=preferences]')")
        # F9 toggles the sidebar, as the View menu says.
        assert store(app, "s.app.sidebarVisible") is True
        xdotool(app_env, "key", "--window", window, "F9")
        wait_until(lambda: store(app, "s.app.sidebarVisible") is False, 5)
        person_of(app).press("[data-menu=view]")
        assert "Show Sidebar" in app.execute("return document.querySelector('[data-item=sidebar]').textContent")
        person_of(app).press("[data-testid=menu-shield]")
        # Ctrl+2 fits the width, Ctrl+1 is the actual size.
        xdotool(app_env, "key", "--window", window, "ctrl+2")
        wait_until(lambda: store(app, "s.app.documents[0].fitMode") == "width", 5)
        xdotool(app_env, "key", "--window", window, "ctrl+1")
        wait_until(lambda: store(app, "s.app.documents[0].zoom") == 1, 5)
        # Ctrl+O opens the GTK chooser.
        xdotool(app_env, "key", "--window", window, "ctrl+o")
        chooser = wait_for_window(app_env, "Open")
        xdotool(app_env, "windowfocus", "--sync", chooser)
        xdotool(app_env, "key", "Escape")
        # Help → About shows the version the back end answers.
        person_of(app).menu("help", "aboutVellumo")
        app.wait_for("return document.querySelector('[data-testid=about-version]')?.textContent === 'Version 2.5.0'")
        # The box covers the menu bar until it is closed.
        person_of(app).keys("Escape")
        app.wait_for("return !document.querySelector('[data-testid=about-version]')", 5)
        # Entries whose feature registers itself (printing, the accessibility
        # check) are enabled once it has.
        for menu, item in (("file", "print"), ("tools", "checkAccessibility")):
            person_of(app).open_menu(menu, item)
            assert app.execute(f"const b = document.querySelector('[data-item={item}]');"
                               "return [b.getAttribute('aria-disabled'), b.title]") == ["false", ""]
            person_of(app).keys("Escape")
    finally:
        app.close()


def test_problem_report_saved_to_a_file(app_env, tmp_path):
    app = start(app_env)
    try:
        person_of(app).menu("help", "reportBug")
        app.wait_for("return !!document.querySelector('[data-testid=problem-report]')")
        person_of(app).fill("#problem-description", "The page went blank")
        # The details arrive a moment after the box opens.
        person_of(app).press(".details-toggle")
        app.wait_for("const t = document.querySelector('.details')?.textContent; return t && !t.startsWith('(')")
        target = tmp_path / "report.txt"
        person_of(app).press("[data-action=save]")
        window = wait_for_window(app_env, "Save")
        type_path_and_accept(app_env, window, target, select_name=True)
        app.wait_for("return document.querySelector('[role=status]')?.textContent.startsWith('Saved to')")
        text = target.read_text()
        lines = text.split("\n")
        assert lines[0].startswith("Vellumo 2.5.0 · Linux")
        assert lines[1:5] == ["", "== What happened ==", "The page went blank", ""]
        assert lines[5] == "== This computer =="
        assert "startup: window about to be created" in text
    finally:
        app.close()


def test_problem_report_holds_no_password_or_document_text(app_env, tmp_path):
    plain = make_pdf(tmp_path / "plain.pdf", [(612, 792, "Confidential words")])
    locked = tmp_path / "locked.pdf"
    subprocess.run(["qpdf", "--encrypt", "pass-4-report", "owner-4-report", "256", "--", str(plain), str(locked)],
                   check=True)
    app = start(dict(app_env, VELLUMO_DIAGNOSTICS="1"), str(locked))
    try:
        app.wait_for("return !!document.querySelector('[data-testid=password-prompt]')")
        type_password(person_of(app), "pass-4-report")
        open_through_prompts(app)
        wait_for_picture(app)
        person_of(app).menu("help", "reportBug")
        person_of(app).press(".details-toggle")
        # The details arrive a moment after the box opens; until then it says there are none.
        details = app.wait_for("const t = document.querySelector('.details')?.textContent;"
                               "return t && !t.startsWith('(') && t")
        log = (Path(app_env["XDG_DATA_HOME"]) / "vellumo" / "diagnostics.log").read_text()
        for text in (details, log):
            assert "open: locked.pdf," in text
            assert "pass-4-report" not in text and "owner-4-report" not in text
            assert "Confidential" not in text
    finally:
        app.close()


@pytest.fixture
def own_desktop(app_env):
    """A HOME with our desktop file installed in it, another PDF reader as the
    user's default, and our program on PATH (xdg-mime takes a desktop file only
    when the program it starts is there). The system's folders stay visible:
    GTK needs its schemas from them."""
    home = Path(app_env["HOME"])
    apps = home / ".local" / "share" / "applications"
    apps.mkdir(parents=True)
    shutil.copy(ROOT / "resources" / "vellumo.desktop", apps / "vellumo.desktop")
    bin_dir = home / ".local" / "bin"
    bin_dir.mkdir(parents=True)
    (bin_dir / "vellumo").symlink_to(BUILD / "vellumo")
    (bin_dir / "other-reader").write_text("#!/bin/sh\n")
    (bin_dir / "other-reader").chmod(0o700)
    (apps / "other-reader.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Other Reader\nExec=other-reader %f\nMimeType=application/pdf;\n")
    env = dict(app_env, PATH=f"{bin_dir}:{os.environ['PATH']}")
    env.pop("XDG_CURRENT_DESKTOP", None)
    subprocess.run(["xdg-mime", "default", "other-reader.desktop", "application/pdf"], env=env, check=True)
    assert xdg_default(env) == "other-reader.desktop"
    return env


def xdg_default(env):
    return subprocess.run(["xdg-mime", "query", "default", "application/pdf"], env=env,
                          capture_output=True, text=True).stdout.strip()


def test_default_app_dialog_against_xdg_mime(own_desktop):
    app = start(own_desktop)
    try:
        person_of(app).menu("help", "defaultApp")
        app.wait_for("return !!document.querySelector('[data-testid=default-app-dialog]')")
        assert app.execute("return [...document.querySelectorAll('.modal-footer button')].map(b => b.textContent.trim())") \
            == ["Close", "Make Default"]
        person_of(app).press("[data-action=make-default]")
        app.wait_for("return document.querySelector('[data-testid=default-app-dialog]').textContent"
                     ".includes('Done. PDFs now open in Vellumo.')")
        assert xdg_default(own_desktop) == "vellumo.desktop"
        person_of(app).press("[data-action=close]")
        person_of(app).menu("help", "defaultApp")
        app.wait_for("return document.querySelector('[data-testid=default-app-dialog]')?.textContent"
                     ".includes('Vellumo is already your default PDF app.')")
    finally:
        app.close()


def test_default_app_offer_comes_at_the_third_start_as_a_bar_that_takes_no_keys(own_desktop, tmp_path):
    pdf = make_pdf(tmp_path / "work.pdf", [(612, 792, "Work"), (612, 792, "More work")])
    bar = "return !!document.querySelector('[data-testid=default-app-bar]')"
    for launch in range(1, 4):
        app = start(own_desktop, str(pdf))
        try:
            open_through_prompts(app)
            wait_for_picture(app)
            if launch < 3:
                time.sleep(1.5)
                assert not app.execute(bar)
                continue
            app.wait_for(bar, 20)
            # A bar, not a dialog over the page: nothing modal, nothing dimmed.
            assert not app.execute("return !!document.querySelector('[aria-modal=true]')")
            assert app.execute("return [...document.querySelectorAll('[data-testid=default-app-bar] button')]"
                               ".map(b => b.textContent.trim())") == ["Make Default", "Not Now", "Don't Ask Again"]
            # The work goes on while it is shown: Ctrl+R turns the page, Ctrl+S saves, the menus act.
            person = person_of(app)
            person.press(".pdf-page-wrapper[data-page='1']")
            press_key(app, "ctrl+r")
            app.wait_for("return !!document.querySelector('[data-testid=modified-dot]')", 10)
            press_key(app, "ctrl+s")
            app.wait_for("return !document.querySelector('[data-testid=modified-dot]')", 20)
            assert page_rotation(pdf) == 90
            person.menu("help", "aboutVellumo")
            app.wait_for("return !!document.querySelector('[role=dialog][aria-modal=true]')", 10)
            press_key(app, "Escape")
            app.wait_for("return !document.querySelector('[role=dialog][aria-modal=true]')", 10)
            assert app.execute(bar)
            person.press("[data-testid=default-app-bar] [data-action=never-ask]")
            app.wait_for("return !document.querySelector('[data-testid=default-app-bar]')", 5)
        finally:
            app.close()
    # Asked never again.
    app = start(own_desktop)
    try:
        time.sleep(1.5)
        assert not app.execute(bar)
    finally:
        app.close()


@pytest.fixture
def manifest_server(tmp_path):
    """The update check's local HTTPS manifest server, on a certificate of a test authority."""
    d = tmp_path / "tls"
    d.mkdir()
    (d / "ext.cnf").write_text("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run = lambda *a: subprocess.run(["openssl", *a], cwd=d, check=True, capture_output=True)
    run("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Vellumo Test CA")
    run("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf")
    server = subprocess.Popen([sys.executable, str(ROOT / "tests" / "desktop" / "manifest_server.py"),
                               str(d / "server.pem"), str(d / "server.key")], stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline())
        yield f"https://127.0.0.1:{port}", d / "ca.pem"
    finally:
        server.kill()
        server.wait()


def test_update_dialog_against_the_manifest_server(app_env, manifest_server):
    url, ca = manifest_server
    env = dict(app_env, VELLUMO_UPDATE_URL=f"{url}/newer", VELLUMO_UPDATE_CA=str(ca))
    app = start(env)
    try:
        # The automatic check, 3 s after start-up.
        started = time.time()
        app.wait_for("return !!document.querySelector('[data-testid=update-dialog]')", 20)
        assert time.time() - started > 2
        assert app.execute("return [document.querySelector('[data-testid=current-version]').textContent,"
                           " document.querySelector('[data-testid=latest-version]').textContent,"
                           " document.querySelector('[data-testid=update-notes]').textContent]") \
            == ["2.5.0", " V2.5.1 ", "Faster saving."]
        person_of(app).press("[data-action=remind-later]")
        assert app.execute("return localStorage.getItem('Vellumo_update_dismissed_version')") == " V2.5.1 "
    finally:
        app.close()

    # Put off: the automatic check stays silent, the menu's check shows it.
    app = start(env)
    try:
        time.sleep(5)
        assert not app.execute("return !!document.querySelector('[data-testid=update-dialog]')")
        person_of(app).menu("help", "checkForUpdates")
        app.wait_for("return !!document.querySelector('[data-testid=update-dialog]')", 20)
    finally:
        app.close()
