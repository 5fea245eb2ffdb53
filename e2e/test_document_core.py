"""The document core in the real window: pdf.js on its worker under the
window's content security policy, the Unicode font fetched from the embedded
assets, and a GIF picture turned into PNG by the web view's own decoder."""
import base64
import json
import subprocess


SAVE = """
const [pdf64, gif64, done] = arguments;
(async () => {
  const core = await window.__vellumo.documentCore();
  const bytes = Uint8Array.from(atob(pdf64), (c) => c.charCodeAt(0));
  const doc = await core.loadPDFDocument(bytes, 'in.pdf', null);
  const base = { pageNumber: 1, color: '#000000', opacity: 1, content: '', fontSize: 14,
                 fontFamily: 'Arial', strokeWidth: 2, createdAt: new Date(), updatedAt: new Date() };
  const records = [
    { ...base, id: 'greek', type: 'text', x: 72, y: 72, width: 300, height: 40, content: 'Καλημέρα κόσμε' },
    { ...base, id: 'gif', type: 'stamp', x: 300, y: 400, width: 120, height: 60,
      imageData: 'data:image/gif;base64,' + gif64 },
  ];
  doc.pages[0].annotations = records;
  const out = await core.savePDF(doc.data, doc.pages, new Map([[1, records]]), doc.outline);
  const back = await core.loadPDFDocument(out, 'out.pdf', null);
  let text = '';
  for (let i = 0; i < out.length; i += 0x8000) text += String.fromCharCode(...out.subarray(i, i + 0x8000));
  done({ pdf: btoa(text), pages: back.pageCount,
         records: back.pages[0].annotations.map((a) => [a.id, (a.imageData || '').slice(0, 15)]) });
})().catch((e) => done({ error: String((e && e.stack) || e) }));
"""


def test_document_core_reads_and_writes_in_the_window(app, tmp_path):
    ps = tmp_path / "in.ps"
    ps.write_text("%!PS\n<< /PageSize [612 792] >> setpagedevice\nshowpage showpage\n")
    source = tmp_path / "in.pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={source}", str(ps)], check=True)
    gif = tmp_path / "black.gif"
    subprocess.run(["convert", "-size", "60x30", "xc:#000000", str(gif)], check=True)

    result = app.execute_async(SAVE, base64.b64encode(source.read_bytes()).decode(),
                               base64.b64encode(gif.read_bytes()).decode())
    assert "error" not in result, result["error"] if "error" in result else ""
    assert result["pages"] == 2
    assert result["records"] == [["greek", ""], ["gif", "data:image/gif;"]]

    saved = tmp_path / "out.pdf"
    saved.write_bytes(base64.b64decode(result["pdf"]))
    subprocess.run(["qpdf", "--check", str(saved)], check=True, stdout=subprocess.DEVNULL)
    fonts = subprocess.run(["pdffonts", str(saved)], check=True, capture_output=True, text=True).stdout
    assert "+DejaVuSans" in fonts
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", "-f", "1", "-l", "1", str(saved), "-"],
                          check=True, capture_output=True, text=True).stdout
    assert "Καλημέρα κόσμε" in text
    attachments = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=attachments", str(saved)],
                                            check=True, capture_output=True, text=True).stdout)
    assert list(attachments["attachments"]) == ["vellumo_img_gif"]

    # The GIF, drawn through its PNG copy: the stamp's box is black in another renderer.
    pgm = tmp_path / "page.pgm"
    subprocess.run(["mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", str(pgm), str(saved), "1"],
                   check=True, stderr=subprocess.DEVNULL)
    data = pgm.read_bytes()
    header_end = 0
    for _ in range(4):  # "P5", width, height, maxval, each ended by one whitespace
        while data[header_end:header_end + 1].isspace():
            header_end += 1
        while not data[header_end:header_end + 1].isspace():
            header_end += 1
    width = int(data.split()[1])
    pixels = data[header_end + 1:]
    dark = sum(1 for y in range(410, 450) for x in range(310, 410) if pixels[y * width + x] < 128)
    assert dark > 0.9 * 40 * 100
