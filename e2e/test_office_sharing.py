"""Office sharing through the real window: the share_* commands answer through the
page's IPC, and the office's news reaches the page as the window event "share-news";
the connection's own refusals (no mDNS daemon, a pairing impostor) are said in the
window from the catalogue."""
import base64
import json
import socket
import ssl
import struct
import subprocess
import threading
from pathlib import Path

from conftest import start
from person import Person
from test_office_two_windows import MARK_JS


def test_sharing_commands_answer_through_the_window(app):
    status = app.invoke("share_status")["ok"]
    assert status["hosting"] == {"on": False, "address": None, "no_network": False, "fingerprint": None,
                                 "pairing": None, "connected": []}
    assert status["office"]["versions"] == {"kept": 20, "bytes": None}
    assert status["known_hosts"] == [] and status["session"] is None
    assert app.invoke("share_cancel_pairing") == {"error": {
        "key": "share.err.notHosting", "message": "this computer is not sharing", "params": {}}}
    error = app.invoke("share_add_person", {"login": "ann", "display_name": "Ann", "role": "editor",
                                            "password": "correct horse"})["error"]
    assert error.startswith("invalid args `displayName` for command `share_add_person`"), error


def test_office_news_reaches_the_page(app):
    result = app.execute_async(
        "const done = arguments[0];"
        "window.__vellumo.listen('share-news', n => done({news: n})).then(() =>"
        "  window.__vellumo.invoke('share_set_office_name', {name: ' Studio '}))"
        ".then(s => { window.__renamed = s.office.name; }, e => done({error: String(e)}));"
        "setTimeout(() => done({timeout: true}), 8000);")
    assert "news" in result, result
    assert result["news"] > 1_600_000_000_000
    assert app.execute("return window.__renamed") == "Studio"


ERROR_JS = "const e = document.querySelector('.modal-panel .error'); return e && e.textContent.trim()"


def impostor_host(folder):
    """A TLS host on loopback that answers one pairing "paired" with a made-up
    proof (it cannot know the code); its port."""
    key, cert = folder / "key.pem", folder / "cert.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", str(key), "-out", str(cert), "-days", "1", "-subj", "/CN=impostor"],
                   check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(str(cert), str(key))
    listener = socket.create_server(("127.0.0.1", 0))
    listener.settimeout(60)

    def frame(obj):
        body = json.dumps(obj).encode()
        return struct.pack(">I", len(body)) + body

    def serve():
        try:
            raw, _ = listener.accept()
            with context.wrap_socket(raw, server_side=True) as s:
                s.settimeout(30)
                s.sendall(frame({"protocol": 1, "server": "impostor", "office": "Studio", "pairing_open": True}))
                data = b""
                while len(data) < 4 or len(data) < 4 + struct.unpack(">I", data[:4])[0]:
                    chunk = s.recv(65536)
                    if not chunk:
                        return
                    data += chunk
                s.sendall(frame({"welcome": "paired", "args": {"device_token": "ABCDEFGHJKLMNPQRTUVWXY23",
                                                                "proof": "0" * 64}}))
        except OSError:
            pass
        finally:
            listener.close()

    threading.Thread(target=serve, daemon=True).start()
    return listener.getsockname()[1]


def test_the_connections_own_refusals_are_said_from_the_catalogue(app_env, tmp_path):
    # No mDNS daemon to ask: the system bus is not there.
    app = start(dict(app_env, DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent/bus"))
    try:
        person = Person(app)

        def press_text(selector, text):
            app.wait_for(MARK_JS, 20, selector, text, "target")
            person.press("[data-e2e=target]")

        person.menu("file", "officeSharing")
        app.wait_for("return !!document.querySelector('.modal-panel .sharing')", 10)
        press_text(".modal-panel button", "Look on the network")
        error = app.wait_for(ERROR_JS, 20)
        assert error == "The network search is not available on this computer. Pair by address instead.", error

        # A host that cannot prove it knows the code is named an impostor.
        port = impostor_host(tmp_path)
        press_text(".modal-panel button", "Pair by address")
        person.fill(".modal-panel input.address", f"127.0.0.1:{port}")
        person.fill(".modal-panel input.code", "ABCD-EFGH")
        press_text(".modal-panel button[type=submit]", "Pair")
        error = app.wait_for(ERROR_JS + " && e.textContent.includes('prove') && e.textContent.trim()", 30)
        assert error == ("The computer that answered could not prove it is the one showing the code. "
                         "Do not continue on this network."), error
        assert app.invoke("share_status")["ok"]["known_hosts"] == [], "nothing of the impostor is kept"
    finally:
        app.close()


def test_the_versions_kept_are_set_in_the_host_tab_and_used_at_the_next_save(app, app_env, tmp_path):
    library = tmp_path / "library"
    library.mkdir()
    subprocess.run(["qpdf", "--empty", str(library / "Plan.pdf")], check=True)
    pdf = (library / "Plan.pdf").read_bytes()
    assert "ok" in app.invoke("share_set_library", {"folder": str(library)})
    assert "ok" in app.invoke("share_start")
    version = 1

    def save():
        nonlocal version
        saved = app.invoke("share_execute", {"command": {"command": "save_document", "args": {
            "id": "d1", "base_version": version,
            "bytes": base64.b64encode(pdf + b"\n%" + str(version).encode() + b"\n").decode()}}})
        assert "ok" in saved, saved
        version = saved["ok"]["args"]["version"]

    def kept():
        folder = library / ".vellumo-share" / "versions" / "d1"
        return sorted(int(p.stem) for p in folder.glob("*.pdf"))

    for _ in range(5):
        save()
    assert kept() == [1, 2, 3, 4, 5]

    person = Person(app)

    def press_text(selector, text):
        app.wait_for(MARK_JS, 20, selector, text, "target")
        person.press("[data-e2e=target]")

    person.menu("file", "officeSharing")
    app.wait_for("return !!document.querySelector('.modal-panel .sharing')", 10)
    press_text(".modal-panel .tabs .tab", "Host from this computer")
    line = ("const e = document.querySelector('.modal-panel .versions-kept');"
            "return e && e.textContent.trim() === arguments[0] && e.textContent.trim()")
    app.wait_for(line, 20, "The library keeps the 20 newest old versions of each document.")

    # Out of range: refused in the catalogue's words, and nothing changes.
    person.fill(".modal-panel input.versions-count", "0")
    person.press(".modal-panel button.versions-keep")
    error = app.wait_for(ERROR_JS, 20)
    assert error == "Keep from 1 to 1000 old versions, within a size above 0 MB (or no size limit).", error
    assert app.invoke("share_status")["ok"]["office"]["versions"] == {"kept": 20, "bytes": None}

    # Two, typed and sent with Enter.
    person.fill(".modal-panel input.versions-count", "2")
    person.keys("Return")
    app.wait_for(line, 20, "The library keeps the 2 newest old versions of each document.")
    book = json.loads(next(Path(app_env["HOME"]).rglob("office.json")).read_text())
    assert (book["versions_kept"], book["version_bytes"]) == (2, None)
    assert book["library"] == str(library.resolve()), "the office's other settings are kept"
    assert kept() == [1, 2, 3, 4, 5], "nothing goes before the next save"
    save()
    assert kept() == [5, 6]

    # A size limit that one old version fits in, with the Keep button.
    person.fill(".modal-panel input.versions-size", "0.0005")
    person.press(".modal-panel button.versions-keep")
    app.wait_for("const s = document.querySelector('.modal-panel .versions-kept');"
                 "return s && s.textContent.includes('within')", 20)
    limit = round(0.0005 * 1024 * 1024)
    assert app.invoke("share_status")["ok"]["office"]["versions"] == {"kept": 2, "bytes": limit}
    assert 2 * len(pdf) > limit > len(pdf) + 8
    save()
    assert kept() == [7]
