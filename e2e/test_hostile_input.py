"""The window against hostile pages and folders: IPC only from the main frame,
the page's stored data private."""
import os
import stat
from pathlib import Path

import pytest

from conftest import start

FETCH_FROM = (
    "const [kind, done] = arguments;"
    "const token = window.__VELLUMO_IPC__.token;"
    "const ask = (w) => w.fetch('/__ipc/get_app_version', {method: 'POST',"
    "  headers: {'X-Vellumo-Ipc': token, 'Content-Type': 'application/json'}, body: '{}'})"
    "  .then(r => r.text().then(t => done('answered: ' + t)), e => done('refused'));"
    "if (kind === 'main') { ask(window); return; }"
    "const f = document.createElement('iframe');"
    "if (kind === 'srcdoc') f.srcdoc = '<p>x</p>';"
    "if (kind === 'same-origin') f.src = '/app-icon.png';"
    "f.onload = () => ask(f.contentWindow);"
    "document.body.appendChild(f);"
    "if (kind === 'blank') ask(f.contentWindow);"
)


@pytest.mark.parametrize("kind", ["blank", "srcdoc", "same-origin"])
def test_sub_frames_get_no_answers(app, kind):
    assert app.execute_async(FETCH_FROM, "main").startswith("answered: ")
    assert app.execute_async(FETCH_FROM, kind) == "refused"


def test_the_pages_stored_data_is_private(app_env):
    first = start(app_env)
    first.execute("localStorage.setItem('Vellumo_locale', 'de')")
    first.close()
    second = start(app_env)
    try:
        assert second.execute("return localStorage.getItem('Vellumo_locale')") == "de"
    finally:
        second.close()
    data = Path(app_env["XDG_DATA_HOME"]) / "vellumo"
    for top in ("webview", "webview-cache"):
        assert stat.S_IMODE((data / top).lstat().st_mode) == 0o700, top
    files = []
    for root, dirs, names in os.walk(data / "webview"):
        for d in dirs:
            assert stat.S_IMODE(os.lstat(os.path.join(root, d)).st_mode) == 0o700, d
        files += [os.path.join(root, n) for n in names]
    assert any("localstorage" in f for f in files)
    for f in files:
        assert stat.S_IMODE(os.lstat(f).st_mode) & 0o077 == 0, f
