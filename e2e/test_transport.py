"""Documents on the IPC channel of the real program: a document the back end has
just sent goes back to it by name, not as bytes, in both reply forms; a name it
no longer holds is answered by sending the bytes; payloads long enough to
travel in parts arrive whole."""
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
