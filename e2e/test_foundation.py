"""The window, the asset service and the IPC channel of the real program."""
import subprocess

from conftest import BINARY, wait_until
from webdriver import WebDriverError


def test_welcome_screen_shows(app):
    assert app.wait_for("return document.querySelector('[data-testid=welcome-screen]') !== null")
    assert app.execute("return document.title") == "Vellumo - PDF Editor"
    # The theme comes from the window a moment after the page shows.
    assert app.wait_for("return document.documentElement.dataset.theme") in ("light", "dark")
    assert app.execute("return window.isSecureContext") is True


def test_command_answers_and_error_texts(app):
    assert app.invoke("get_app_version") == {"ok": "2.5.0"}
    assert app.invoke("get_app_versio") == {"error": "Command get_app_versio not found"}
    assert app.invoke("get_scanner_options", {"device": 5}) == {
        "error": "invalid args `device` for command `get_scanner_options`: "
                 "invalid type: integer `5`, expected a string"}
    assert app.invoke("get_scanner_options") == {
        "error": "invalid args `device` for command `get_scanner_options`: "
                 "command get_scanner_options missing required key device"}
    assert app.invoke("plugin:process|exit") == {
        "error": "process.exit not allowed by the window's capability"}


def test_binary_reply_of_64_mib_arrives_whole(app):
    size = 64 * 1024 * 1024
    result = app.execute_async(
        "const [size, done] = arguments;"
        "window.__vellumo.invoke('automation_binary_reply', {size}).then(buf => {"
        "  const u = new Uint8Array(buf); let bad = 0;"
        "  for (let i = 0; i < u.length; i += 4093) if (u[i] !== i % 251) bad++;"
        "  done({kind: buf instanceof ArrayBuffer, length: u.length, bad, last: u[u.length - 1]});"
        "}, e => done({error: String(e)}));", size)
    assert result == {"kind": True, "length": size, "bad": 0, "last": (size - 1) % 251}


def test_byte_array_result_reaches_the_page_as_bytes(app):
    result = app.execute_async(
        "const done = arguments[0];"
        "window.__vellumo.invoke('automation_byte_array', {size: 1000}).then(r => {"
        "  const copy = new Uint8Array(r);"
        "  done({u8: r instanceof Uint8Array, length: copy.length, b: [copy[0], copy[251], copy[999]]});"
        "}, e => done({error: String(e)}));")
    assert result == {"u8": True, "length": 1000, "b": [0, 0, 999 % 251]}


def test_request_bodies_of_100_mb(app):
    result = app.execute_async(
        "const done = arguments[0];"
        "const data = new Uint8Array(100 * 1024 * 1024); data.fill(3);"
        "window.__vellumo.invoke('automation_request_size', {data}).then(done, e => done({error: String(e)}));")
    assert result == {"size": 100 * 1024 * 1024, "sum": (3 * 100 * 1024 * 1024) % 2**32}


def test_ipc_needs_the_bridge_token(app):
    result = app.execute_async(
        "const done = arguments[0];"
        "fetch('/__ipc/get_app_version', {method: 'POST', body: '{}'})"
        ".then(r => r.text().then(t => done('answered: ' + t)), e => done('refused'));")
    assert result == "refused"


def test_navigation_away_is_refused(app):
    app.execute("location.href = 'http://127.0.0.1:9/elsewhere'")
    app.execute("window.open('https://127.0.0.1:9/popup')")
    assert app.execute("return location.href") == "vellumo://localhost/index.html"


def test_styles_inserted_at_run_time_apply(app):
    # Office document previews and page pictures insert style elements as they run.
    color = app.execute(
        "const s = document.createElement('style'); s.textContent = '#probe { color: rgb(1, 2, 3); }';"
        "document.head.appendChild(s);"
        "const p = document.createElement('div'); p.id = 'probe'; document.body.appendChild(p);"
        "return getComputedStyle(p).color;")
    assert color == "rgb(1, 2, 3)"


def test_local_storage_survives_a_restart(app_env):
    from conftest import start
    first = start(app_env)
    first.execute("localStorage.setItem('Vellumo_locale', 'de')")
    first.close()
    second = start(app_env)
    try:
        assert second.execute("return localStorage.getItem('Vellumo_locale')") == "de"
    finally:
        second.close()


def test_second_launch_hands_over_and_exits(app, app_env, tmp_path):
    pdf = tmp_path / "handed.pdf"
    pdf.write_bytes(b"%PDF-1.4\n%%EOF\n")
    app.execute("window.__events = []; window.__vellumo.listen('open-pending-files', p => window.__events.push(p));")
    later = subprocess.run([str(BINARY), "handed.pdf", "notes.txt"], env=app_env, cwd=tmp_path,
                           capture_output=True, timeout=30)
    assert later.returncode == 0
    assert wait_until(lambda: app.execute("return window.__events.length")) == 1
    # The window fetches what was handed over at once (opening it is the main
    # road's test): the queue is empty, and notes.txt was never queued.
    assert wait_until(lambda: app.invoke("get_pending_file") == {"ok": None})
    assert app.invoke("get_pending_file_data") == {"ok": None}


def test_close_request_goes_to_the_page(app):
    # The hub takes the close request at start-up (the shell then leaves closing
    # to the page); with nothing to save it lets the window go at once. Its veto,
    # the save question, is driven in test_main_road.
    app.wait_for("return document.querySelector('[data-testid=welcome-screen]')")
    app.execute("setTimeout(() => window.__vellumo.invoke('plugin:window|close'), 50)")

    def gone():
        try:
            app.execute("return 1")
            return False
        except WebDriverError:
            return True
    assert wait_until(gone)


def test_window_title_and_theme(app):
    # The page sets its own title once while it starts: set ours until it stays.
    title = "• report.pdf — Vellumo"
    assert wait_until(lambda: app.invoke("plugin:window|set_title", {"title": title}) == {"ok": None}
                      and app.invoke("plugin:window|title") == {"ok": title}, timeout=10)
    app.execute("window.__themes = []; window.__vellumo.listen('shell://theme-changed', p => window.__themes.push(p.theme));")
    assert app.invoke("plugin:window|set_theme", {"theme": "dark"}) == {"ok": None}
    assert wait_until(lambda: app.execute("return window.__themes.includes('dark')"))
    # The page follows the system's theme by default: told that the window turned
    # dark, it sets the window back to the system's (light under Xvfb).
    assert wait_until(lambda: app.execute("return window.__themes.at(-1)") == "light")
    assert app.invoke("plugin:window|theme") == {"ok": "light"}
    assert app.invoke("plugin:window|set_theme", {"theme": "blue"})["error"].startswith("invalid args `theme`")


# A text of pdf-lib's own (an error message), kept as it is by the build.
PDF_WRITER_TEXT = "Input document to `PDFDocument.load` is encrypted"

# The scripts the page runs as it starts: the entry and what it imports
# statically (a dynamic import() waits for its first use), each with whether
# it holds the text.
STARTING_SCRIPTS = """
const [text, done] = arguments;
(async () => {
  const seen = {};
  const todo = [...document.querySelectorAll('script[type=module]')].map((s) => new URL(s.src).pathname);
  while (todo.length) {
    const path = todo.pop();
    if (path in seen) continue;
    const body = await (await fetch(path)).text();
    seen[path] = body.includes(text);
    for (const m of body.matchAll(/(?:from|import)\\s*"(\\.\\/[^"]+\\.js)"/g))
      todo.push(new URL(m[1], location.origin + path).pathname);
  }
  return seen;
})().then(done, (e) => done(String(e)));
"""


def test_welcome_screen_starts_without_the_pdf_writer_and_a_new_document_loads_it(app):
    from person import Person, press_key, wait_for_picture
    app.wait_for("return !!document.querySelector('[data-testid=welcome-screen]')")
    scripts = app.execute_async(STARTING_SCRIPTS, PDF_WRITER_TEXT)
    assert isinstance(scripts, dict) and any("/assets/index-" in p for p in scripts), scripts
    assert not any(scripts.values()), scripts
    # A blank document, the first thing made: pdf-lib loads for it.
    person = Person(app)
    person.menu("file", "newBlank")
    app.wait_for("return !!document.querySelector('[data-testid=new-document-modal]')", 10)
    person.press("[data-testid=new-pages]")
    press_key(app, "ctrl+a")
    person.type("3")
    person.press("[data-testid=new-create]")
    wait_for_picture(app)
    assert app.wait_for("return document.querySelectorAll('.pdf-page-wrapper').length === 3 || null", 10)
