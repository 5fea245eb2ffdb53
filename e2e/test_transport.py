"""Documents on the IPC channel of the real program: a document the back end has
just sent goes back to it by name, not as bytes, in both reply forms; a name it
no longer holds is answered by sending the bytes."""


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


def test_a_document_just_read_goes_back_by_name(app, tmp_path):
    doc = bytes((i * 7) % 256 for i in range(300_000))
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
