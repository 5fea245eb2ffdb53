"""The document tools through the real window's IPC: encryption, decryption,
the security scan and the sanitiser, with qpdf as the oracle."""
import base64
import subprocess

import pytest


def make_pdf(tmp_path, catalog_extra=""):
    """A one-page document written by hand and put in order by qpdf."""
    objects = [
        f"<< /Type /Catalog /Pages 2 0 R {catalog_extra} >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    ]
    text = "%PDF-1.7\n" + "".join(f"{i + 1} 0 obj\n{o}\nendobj\n" for i, o in enumerate(objects))
    text += f"trailer\n<< /Root 1 0 R /Size {len(objects) + 1} >>\n%%EOF\n"
    raw = tmp_path / "raw.pdf"
    raw.write_text(text)
    out = tmp_path / "doc.pdf"
    assert subprocess.run(["qpdf", str(raw), str(out)]).returncode in (0, 3)
    return out.read_bytes()


def call_for_bytes(app, name, args):
    """Invokes a command whose answer is a byte array and returns the bytes."""
    result = app.execute_async(
        "const [name, args, done] = arguments;"
        "window.__vellumo.invoke(name, args).then(r => done({ok: Array.from(r)}), e => done({error: e}));",
        name, args)
    if "error" in result:
        return result
    return {"ok": bytes(result["ok"])}


def test_encrypted_document_round_trip(app, tmp_path):
    plain = make_pdf(tmp_path)
    (tmp_path / "plain.pdf").write_bytes(plain)
    locked_path = tmp_path / "locked.pdf"
    subprocess.run(["qpdf", "--encrypt", "secret", "owner", "256", "--", str(tmp_path / "plain.pdf"), str(locked_path)],
                   check=True)
    locked = locked_path.read_bytes()

    assert app.invoke("is_qpdf_available") == {"ok": True}
    assert app.invoke("is_pdf_encrypted", {"data": base64.b64encode(locked).decode()}) == {
        "ok": {"encrypted": True, "needs_password": True}}
    assert app.invoke("decrypt_pdf", {"data": list(locked), "password": "wrong"}) == {"error": "Incorrect password"}
    decrypted = call_for_bytes(app, "decrypt_pdf", {"data": list(locked), "password": "secret"})["ok"]
    (tmp_path / "out.pdf").write_bytes(decrypted)
    assert subprocess.run(["qpdf", "--requires-password", str(tmp_path / "out.pdf")]).returncode == 2
    assert subprocess.run(["qpdf", "--check", str(tmp_path / "out.pdf")], capture_output=True).returncode == 0

    encrypted = call_for_bytes(app, "encrypt_pdf", {
        "data": list(plain), "userPassword": "u", "ownerPassword": "", "allowPrinting": False,
        "allowCopying": True, "allowModification": True})["ok"]
    (tmp_path / "enc.pdf").write_bytes(encrypted)
    shown = subprocess.run(["qpdf", "--show-encryption", "--password=u", str(tmp_path / "enc.pdf")],
                           capture_output=True, text=True).stdout
    assert "R = 6" in shown and "print high resolution: not allowed" in shown


def test_scan_and_sanitise(app, tmp_path):
    risky = make_pdf(tmp_path, "/OpenAction << /S /JavaScript /JS (app.alert(1)) >>")
    report = app.invoke("scan_pdf_security", {"data": base64.b64encode(risky).decode()})["ok"]
    assert report["risk_level"] == "high"
    assert [t["code"] for t in report["threats"]] == ["document_script"]
    assert report["summary"] == "Found 1 high-risk"

    result = app.execute_async(
        "const [args, done] = arguments;"
        "window.__vellumo.invoke('sanitize_pdf', args).then("
        "r => done({data: Array.from(r.data), remaining: r.remaining, unchecked: r.unchecked}), e => done({error: e}));",
        {"data": list(risky)})
    clean = bytes(result["data"])
    assert clean.startswith(b"%PDF")
    assert result["remaining"]["threats"] == [] and result["unchecked"] is None
    again = app.invoke("scan_pdf_security", {"data": base64.b64encode(clean).decode()})["ok"]
    assert again == {"is_safe": True, "risk_level": "none", "threats": [], "summary": "No active content found"}


@pytest.mark.parametrize("args,error", [
    ({"data": "bm90IGJhc2U2NA"}, "Failed to decode data: Invalid padding"),
    ({}, "invalid args `data` for command `scan_pdf_security`: command scan_pdf_security missing required key data"),
])
def test_scan_argument_errors(app, args, error):
    assert app.invoke("scan_pdf_security", args) == {"error": error}
