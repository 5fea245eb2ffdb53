"""Office sharing through the real window: the share_* commands answer through the
page's IPC, and the office's news reaches the page as the window event "share-news"."""


def test_sharing_commands_answer_through_the_window(app):
    status = app.invoke("share_status")["ok"]
    assert status["hosting"] == {"on": False, "address": None, "fingerprint": None, "pairing": None,
                                 "connected": []}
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
