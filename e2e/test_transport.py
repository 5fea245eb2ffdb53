"""Documents on the IPC channel of the real program: a document the back end has
just sent goes back to it by name, not as bytes, in both reply forms; a name it
no longer holds is answered by sending the bytes; payloads long enough to
travel in parts arrive whole; a long reply comes as sealed memory through the
program's web process extension, which neither the page's scripts nor a frame
can reach, and in parts without it."""
import os

import pytest


# Sends `data` (a byte array the page holds) to automation_request_size and
# answers the back end's count and sum with the size of the request body.
SEND_BACK = (
    "const [done, data] = [arguments[arguments.length - 1], window.__held];"
    "const posted = window.postMessage; let sent = null;"
    "window.postMessage = function (message, ...rest) {"
    "  const request = message.__vellumoIpc;"
    "  if (request.name === 'automation_request_size') sent = request.body.length ?? request.body.byteLength;"
    "  return posted.call(this, message, ...rest); };"
    "window.__vellumo.invoke('automation_request_size', {data})"
    "  .then(r => done({...r, sent}), e => done({error: e}))"
    "  .finally(() => { window.postMessage = posted; });"
)


def checksum(data):
    return sum(data) % 2**32


# A small document, and one long enough to travel in parts both ways.
@pytest.mark.parametrize("size", [300_000, 9_000_000])
def test_a_document_just_read_goes_back_by_name(app, tmp_path, size):
    doc = (bytes((i * 7) % 256 for i in range(256)) * (size // 256 + 1))[:size]
    path = tmp_path / "doc.pdf"
    path.write_bytes(doc)
    for command in ("read_pdf_file", "read_file_bytes"):
        assert app.execute_async(
            "const [name, args, done] = arguments;"
            "window.__vellumo.invoke(name, args).then(r => { window.__held = r; done(r.length); });",
            command, {"path": str(path)}) == len(doc)
        result = app.execute_async(SEND_BACK)
        assert result["size"] == len(doc) and result["sum"] == checksum(doc), command
        assert result["sent"] < 200, f"{command}: the bytes were sent again ({result['sent']} bytes)"
    # A copy has no name: its bytes go.
    app.execute("window.__held = window.__held.slice()")
    result = app.execute_async(SEND_BACK)
    assert result["size"] == len(doc) and result["sent"] > len(doc)


def test_a_name_no_longer_held_is_answered_by_the_bytes(app, tmp_path):
    paths = []
    for n in range(6):
        p = tmp_path / f"doc{n}.pdf"
        p.write_bytes(bytes([n]) * 100_000)
        paths.append(str(p))
    # The first read is pushed off the shelf by five more (it holds four).
    app.execute_async(
        "const [paths, done] = arguments; (async () => {"
        "  window.__held = await window.__vellumo.invoke('read_pdf_file', {path: paths[0]});"
        "  for (const path of paths.slice(1)) await window.__vellumo.invoke('read_pdf_file', {path});"
        "  done(true); })();", paths)
    result = app.execute_async(SEND_BACK)
    assert result["size"] == 100_000 and result["sum"] == 0
    assert result["sent"] > 100_000


# Fills a byte array as the back end's test replies do (byte i is i % 251) or
# checks one, in the page.
PATTERN = "const pattern = (a) => { for (let i = 0; i < a.length; i++) if (a[i] !== i % 251) return i; return -1; };"


def test_long_payloads_arrive_whole_in_every_reply_form(app):
    # Just past the size that goes in parts, and one part short of a round size.
    for size in (8 * 1024 * 1024, 24_000_001):
        seen = app.execute_async(
            PATTERN + "const [size, done] = arguments; (async () => {"
            "  const binary = new Uint8Array(await window.__vellumo.invoke('automation_binary_reply', {size}));"
            "  const bytes = await window.__vellumo.invoke('automation_byte_array', {size});"
            "  const data = new Uint8Array(size); for (let i = 0; i < size; i++) data[i] = i % 251;"
            "  const sent = await window.__vellumo.invoke('automation_request_size', {data});"
            "  let sum = 0; for (let i = 0; i < size; i++) sum = (sum + data[i]) % 2 ** 32;"
            "  done({binary: [binary.length, pattern(binary)], bytes: [bytes.length, pattern(bytes)],"
            "        sent: [sent.size, sent.sum === sum]});"
            "})().catch(e => done({error: String(e)}));", size)
        assert seen == {"binary": [size, -1], "bytes": [size, -1], "sent": [size, True]}, size


# The back end's test pattern (byte i is i % 251) and its SHA-256, as Python makes them.
def pattern_digest(size):
    import hashlib
    return hashlib.sha256((bytes(range(251)) * (size // 251 + 1))[:size]).hexdigest()


# Asks the channel for a reply of `size` bytes as the page's ipc module does,
# then by invoke, and answers each one's way, length and SHA-256.
LONG_REPLY = (
    "const [size, done] = arguments;"
    "const hex = async (b) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', b))]"
    "  .map(x => x.toString(16).padStart(2, '0')).join('');"
    "const ask = (name) => new Promise((resolve) => {"
    "  const c = new MessageChannel();"
    "  c.port1.onmessage = async (e) => resolve(e.data.failed ? {failed: e.data.failed} :"
    "    {via: e.data.via, length: e.data.body.byteLength, digest: await hex(e.data.body)});"
    "  window.postMessage({__vellumoIpc: {name, contentType: 'application/json', body: JSON.stringify({size})}},"
    "    location.origin, [c.port2]); });"
    "(async () => {"
    "  const seen = {binary: await ask('automation_binary_reply'), bytes: await ask('automation_byte_array')};"
    "  const invoked = await window.__vellumo.invoke('automation_binary_reply', {size});"
    "  seen.invoked = {length: invoked.byteLength, digest: await hex(invoked)};"
    "  done(seen);"
    "})().catch(e => done({error: String(e)}));"
)

LONG = 50_000_000


def test_a_long_reply_comes_whole_as_sealed_memory(app):
    digest = pattern_digest(LONG)
    seen = app.execute_async(LONG_REPLY, LONG)
    assert seen == {"binary": {"via": "mapped", "length": LONG, "digest": digest},
                    "bytes": {"via": "mapped", "length": LONG, "digest": digest},
                    "invoked": {"length": LONG, "digest": digest}}
    # Just past the size that goes so, and just short of it (one response).
    for size, via in ((1 << 20, "mapped"), ((1 << 20) - 1, None)):
        binary = app.execute_async(LONG_REPLY, size)["binary"]
        assert (binary.get("via"), binary["length"], binary["digest"]) == (via, size, pattern_digest(size)), size


# Every way a page script (of the top window, or of a frame) has to the
# extension's buffers: none reaches them.
REACH = (
    "const w = arguments[0] === 'top' ? window.top : window;"
    "return ['__vellumoMapped', '__vellumoFramed'].map(k => {"
    "  try { return typeof w[k] + '/' + typeof globalThis[k]; } catch { return 'blocked'; } });"
)


def test_neither_the_page_nor_a_frame_can_take_a_long_reply(app):
    assert app.execute(REACH, "own") == ["undefined/undefined"] * 2
    # A request without the channel's token is refused before any reply is made.
    assert app.execute_async(
        "const done = arguments[0]; fetch('/__ipc/automation_binary_reply', {method: 'POST',"
        "  headers: {'Content-Type': 'application/json'}, body: JSON.stringify({size: 50000000})})"
        "  .then(r => done('answered ' + r.status), () => done('refused'));") == "refused"
    assert app.execute_async(LONG_REPLY, 2_000_000)["binary"]["via"] == "mapped"
    assert app.execute(REACH, "own") == ["undefined/undefined"] * 2
    assert app.execute_async(
        "const done = arguments[0]; const f = document.createElement('iframe'); f.srcdoc = '<p>x</p>';"
        "f.onload = () => done(true); document.body.appendChild(f);")
    app.switch_to_frame(0)
    try:
        assert app.execute(REACH, "own") == ["undefined/undefined"] * 2
        assert app.execute(REACH, "top") == ["undefined/undefined"] * 2
    finally:
        app.switch_to_frame(None)
    # With a frame in the page, the channel answers nothing, long replies included.
    seen = app.execute_async(LONG_REPLY, 2_000_000)
    assert "error" in seen and "the page has opened a frame" in seen["error"], seen


def test_without_the_extension_a_long_reply_comes_in_parts(app_env, tmp_path):
    from conftest import BINARY, start
    import shutil
    # The program alone, without its web-extensions folder beside it.
    alone = tmp_path / "alone" / "vellumo"
    alone.parent.mkdir()
    try:
        os.link(BINARY, alone)
    except OSError:
        shutil.copy2(BINARY, alone)
    app = start(app_env, binary=alone)
    try:
        seen = app.execute_async(LONG_REPLY, 20_000_000)
        digest = pattern_digest(20_000_000)
        assert seen == {"binary": {"via": "parts", "length": 20_000_000, "digest": digest},
                        "bytes": {"via": "parts", "length": 20_000_000, "digest": digest},
                        "invoked": {"length": 20_000_000, "digest": digest}}
    finally:
        app.close()
