"""The window against hostile pages and folders: IPC only from the main frame,
the page's stored data private."""
import os
import stat
from pathlib import Path

import pytest

from conftest import start

MAKE_FRAME = (
    "const [kind, done] = arguments;"
    "const f = document.createElement('iframe');"
    "if (kind === 'srcdoc') f.srcdoc = '<p>x</p>';"
    "if (kind === 'same-origin') f.src = '/app-icon.png';"
    "f.onload = () => done(true);"
    "if (kind === 'shadow') { const h = document.createElement('div');"
    "  h.attachShadow({mode: 'closed'}).appendChild(f); document.body.appendChild(h); }"
    "else document.body.appendChild(f);"
    # The policy refuses a frame's own address: it may never finish loading.
    "if (kind !== 'srcdoc') setTimeout(() => done(true), kind === 'blank' ? 0 : 1000);"
)

# Run inside the sub-frame: every way it has to the top window's channel. A
# request is answered when a reply with a status reaches the port posted with it.
FROM_THE_FRAME = (
    "const done = arguments[0];"
    "const request = {__vellumoIpc: {name: 'get_app_version', contentType: 'application/json', body: '{}'}};"
    "const ask = (post) => new Promise((resolve) => {"
    "  const c = new MessageChannel();"
    "  c.port1.onmessage = (e) => resolve('status' in e.data ? 'answered' : 'refused');"
    "  setTimeout(() => resolve('no answer'), 1500);"
    "  try { post(c.port2); } catch (e) { resolve('threw'); } });"
    "const fetched = (w, headers) => w.fetch('/__ipc/get_app_version', {method: 'POST', body: '{}',"
    "  headers: {'Content-Type': 'application/json', ...headers}}).then(r => 'answered', () => 'refused');"
    "const parted = (w, path, headers) => w.fetch(path, {method: 'POST', body: 'x', headers})"
    "  .then(r => 'answered', () => 'refused');"
    "const bridge = top.__VELLUMO_IPC__;"
    "const viaMessage = {__vellumoIpc: {...request.__vellumoIpc, via: 'message'}};"
    "const handler = (w) => { try { return w.webkit && w.webkit.messageHandlers &&"
    "  w.webkit.messageHandlers.vellumoIpc ? 'reachable' : 'absent'; } catch { return 'absent'; } };"
    "(async () => done({"
    "  bridge: Object.keys(bridge).filter(k => typeof bridge[k] === 'string').sort(),"
    "  frameBridge: window.__VELLUMO_IPC__ === undefined,"
    "  topEval: (() => { try { new top.Function('return 1')(); return 'ran'; } catch { return 'blocked'; } })(),"
    "  fetchTop: await fetched(top, {}),"
    "  fetchOwn: await fetched(window, {}),"
    "  fetchParts: [await parted(top, '/__ipc-part/x', {'X-Vellumo-Part': '0/1'}),"
    "    await parted(top, '/__ipc-reply/1-x', {'X-Vellumo-Range': '0-1'}),"
    "    await parted(window, '/__ipc-reply/1-x', {'X-Vellumo-Range': '0-1'})],"
    "  handlerTop: handler(top),"
    "  handlerOwn: handler(window),"
    "  postTop: await ask(p => top.postMessage(request, '*', [p])),"
    "  postTopMessage: await ask(p => top.postMessage(viaMessage, '*', [p])),"
    "  postOwn: await ask(p => window.postMessage(request, '*', [p])),"
    "  postTopCall: await ask(p => top.postMessage.call(top, request, '*', [p])),"
    "  postTopTimer: await ask(p => top.setTimeout(top.postMessage.bind(top, request, '*', [p]))),"
    "  postTopJob: await ask(p => top.Promise.resolve().then(top.postMessage.bind(top, request, '*', [p]))),"
    "  postTopEvent: await ask(p => { const t = new top.EventTarget();"
    "    t.addEventListener('x', top.postMessage.bind(top, request, '*', [p])); t.dispatchEvent(new top.Event('x')); }),"
    "}))();"
)

REFUSED = {"bridge": [], "frameBridge": True, "topEval": "blocked", "fetchTop": "refused", "fetchOwn": "refused",
           "handlerTop": "absent", "handlerOwn": "absent", "fetchParts": ["refused"] * 3}

# Asks the channel by the script message way (there under automation, to be
# measured against the endpoint) and answers what came back.
BY_MESSAGE = (
    "const done = arguments[0]; const c = new MessageChannel();"
    "c.port1.onmessage = (e) => done('status' in e.data ? 'answered' : e.data.failed);"
    "window.postMessage({__vellumoIpc: {name: 'get_app_version', contentType: 'application/json', body: '{}',"
    "  via: 'message'}}, location.origin, [c.port2]);"
)



@pytest.mark.parametrize("kind", ["blank", "srcdoc", "same-origin", "shadow"])
def test_sub_frames_cannot_reach_the_channel(app, kind):
    assert app.invoke("get_app_version")["ok"]
    # The page's own world holds no secret: no text in the bridge at all.
    assert app.execute("const b = window.__VELLUMO_IPC__;"
                       "return Object.keys(b).filter(k => typeof b[k] === 'string')") == []
    # Nor does it see the script message handler, which only the channel's world holds.
    assert app.execute("return !(window.webkit && window.webkit.messageHandlers &&"
                       " window.webkit.messageHandlers.vellumoIpc)")
    assert app.execute_async(BY_MESSAGE) == "answered"
    assert app.execute_async(MAKE_FRAME, kind)
    # (A frame inside a closed shadow root is out of the driver's reach: only
    # the refusal below is checked for it.)
    if kind != "shadow":
        app.switch_to_frame(0)
        try:
            seen = app.execute_async(FROM_THE_FRAME)
        finally:
            app.switch_to_frame(None)
        for way, value in seen.items():
            if way in REFUSED:
                assert value == REFUSED[way], (way, value)
            else:
                assert value in ("no answer", "refused"), (way, value)
    # The interface opens no frames: with one in the page, nothing is answered
    # until the page is loaded again.
    assert "frame" in app.invoke("get_app_version")["error"]
    assert app.execute_async(BY_MESSAGE) == "IPC refused: the page has opened a frame"
    app.execute("window.__before = true; location.reload()")
    app.wait_for("return !window.__before && !!window.__vellumo")
    assert app.invoke("get_app_version")["ok"]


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


def test_the_request_limit_holds_for_a_body_in_parts(app):
    # Without the token, neither the page nor anything else reaches the parts.
    assert app.execute_async(
        "const done = arguments[0]; Promise.all(['/__ipc-part/x', '/__ipc-reply/1-x'].map(path =>"
        "  fetch(path, {method: 'POST', body: 'x', headers: {'X-Vellumo-Part': '0/1', 'X-Vellumo-Range': '0-1'}})"
        "  .then(() => 'answered', () => 'refused'))).then(done);") == ["refused", "refused"]
    # A body past the limit is refused with the limit's text, whichever way it goes.
    assert app.execute_async(
        "const done = arguments[0]; let data = new Uint8Array(2 ** 30 + 1);"
        "window.__vellumo.invoke('automation_request_size', data).then(r => done({ok: r}), e => done(String(e)));"
        "data = null;") == "The request is larger than the limit of 1 GiB"
    assert app.invoke("get_app_version")["ok"]
