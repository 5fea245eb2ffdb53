"""The program's marks after another reviewer's program changed them, in the
real window: a file saved with marks is changed object by object with qpdf
(the square moved, turned blue and given a comment, the ink stroke deleted,
the note answered with a reply and its popup); opened here, the person is
told in passing how many marks were changed elsewhere, turns the page with
Ctrl+R and saves with Ctrl+S; every annotation read back keeps the other
program's changes and the reply thread."""
import base64
import json
import subprocess

from conftest import start, xdotool
from person import open_through_prompts, save_with_keys, wait_for_picture
from test_viewer_layers import text_pdf

MAKE_MARKS = """
const [pdf64, done] = arguments;
(async () => {
  const core = await window.__vellumo.documentCore();
  const bytes = Uint8Array.from(atob(pdf64), (c) => c.charCodeAt(0));
  const doc = await core.loadPDFDocument(bytes, 'in.pdf', null);
  const when = new Date();
  const base = { pageNumber: 1, opacity: 1, createdAt: when, updatedAt: when, content: '',
                 fontSize: 14, fontFamily: 'Arial', strokeWidth: 2, color: '#cc0000' };
  const records = [
    { ...base, id: 'sq', type: 'rectangle', x: 72, y: 200, width: 100, height: 50 },
    { ...base, id: 'ink', type: 'freehand', x: 100, y: 300, width: 100, height: 20,
      points: [{ x: 100, y: 300 }, { x: 150, y: 320 }, { x: 200, y: 300 }] },
    { ...base, id: 'note', type: 'comment', x: 300, y: 200, width: 24, height: 24,
      comment: 'Check this', author: 'Ann' },
    { ...base, id: 'hl', type: 'highlight', color: '#ffff00', x: 72, y: 80, width: 200, height: 22 },
  ];
  doc.pages[0].annotations = records;
  const out = await core.savePDF(doc.data, doc.pages, new Map([[1, records]]), doc.outline);
  let text = '';
  for (let i = 0; i < out.length; i += 0x8000) text += String.fromCharCode(...out.subarray(i, i + 0x8000));
  done({ pdf: btoa(text) });
})().catch((e) => done({ error: String((e && e.stack) || e) }));
"""


def qpdf_json(pdf):
    out = subprocess.run(["qpdf", "--json=2", str(pdf)], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def objects(data):
    return data["qpdf"][1]


def page_annots(data, page=0):
    """[(reference, dictionary)] of a page's /Annots."""
    obj = objects(data)
    found = obj[f"obj:{data['pages'][page]['object']}"]["value"]
    return [(ref, obj[f"obj:{ref}"]["value"]) for ref in found.get("/Annots", [])]


def named(data, nm):
    return next((ref, a) for ref, a in page_annots(data) if a.get("/NM") == f"u:vellumo-{nm}")


def review_elsewhere(src, dst):
    """What another program does, object by object, written with qpdf."""
    data = qpdf_json(src)
    page = data["pages"][0]["object"]
    sq_ref, sq = named(data, "sq")
    ink_ref, _ = named(data, "ink")
    note_ref, _ = named(data, "note")
    top = data["qpdf"][0]["maxobjectid"]
    reply, popup = f"{top + 1} 0 R", f"{top + 2} 0 R"
    rect = sq["/Rect"]
    page_dict = dict(objects(data)[f"obj:{page}"]["value"])
    page_dict["/Annots"] = [r for r, _ in page_annots(data) if r != ink_ref] + [reply, popup]
    patch = {
        f"obj:{sq_ref}": {"value": {**sq, "/Rect": [rect[0] + 100, rect[1] - 50, rect[2] + 100, rect[3] - 50],
                                    "/C": [0, 0, 1], "/Contents": "u:Moved by Bea"}},
        f"obj:{reply}": {"value": {"/Type": "/Annot", "/Subtype": "/Text", "/Rect": [330, 560, 354, 584],
                                   "/IRT": note_ref, "/RT": "/R", "/Contents": "u:Done", "/T": "u:Bea",
                                   "/Popup": popup, "/P": page}},
        f"obj:{popup}": {"value": {"/Type": "/Annot", "/Subtype": "/Popup", "/Rect": [360, 480, 520, 560],
                                   "/Parent": reply}},
        f"obj:{page}": {"value": page_dict},
    }
    update = {"qpdf": [{"jsonversion": 2, "pushedinheritedpageresources": False, "calledgetallpages": False,
                        "maxobjectid": 0}, patch]}
    patch_file = dst.with_suffix(".json")
    patch_file.write_text(json.dumps(update))
    subprocess.run(["qpdf", str(src), str(dst), f"--update-from-json={patch_file}"], check=True)


def test_another_programs_changes_and_reply_survive_a_turn_and_a_save(app, app_env, tmp_path):
    base = text_pdf(tmp_path / "base.pdf")
    made = app.execute_async(MAKE_MARKS, base64.b64encode(base.read_bytes()).decode())
    assert "error" not in made, made.get("error")
    app.close()
    ours = tmp_path / "ours.pdf"
    ours.write_bytes(base64.b64decode(made["pdf"]))
    reviewed = tmp_path / "reviewed.pdf"
    review_elsewhere(ours, reviewed)
    before = qpdf_json(reviewed)
    note_ref = named(before, "note")[0]
    sq_ref, sq_before = named(before, "sq")

    app = start(app_env, str(reviewed))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        # Told in passing: the square changed, the stroke went.
        notice = app.wait_for("return document.querySelector('[data-testid=passing-notice]')?.textContent.trim()",
                              30)
        assert "2 marks" in notice, notice
        # The square stands where the other program put it, in its colour.
        app.wait_for("return !!document.querySelector('[data-annotation-id=sq]')"
                     " || (window.__vellumo.annotations().some((a) => a.id === 'sq'))", 20)
        records = app.execute("return window.__vellumo.annotations().map((a) => [a.id, a.color, a.x, a.y])")
        by_id = {r[0]: r for r in records}
        assert set(by_id) == {"sq", "note", "hl"}, records
        assert by_id["sq"][1] == "#0000ff" and round(by_id["sq"][2]) == 172 and round(by_id["sq"][3]) == 250

        xdotool(app_env, "key", "--clearmodifiers", "ctrl+r")
        app.wait_for("const r = document.querySelector(\".pdf-page-wrapper[data-page='1']\")"
                     ".getBoundingClientRect(); return r.width > r.height", 10)
        save_with_keys(app, reviewed)
    finally:
        app.close()

    after = qpdf_json(reviewed)
    assert objects(after)[f"obj:{after['pages'][0]['object']}"]["value"].get("/Rotate") == 90
    annots = page_annots(after)
    own = sorted(a["/NM"] for _, a in annots if a.get("/NM", "").startswith("u:vellumo-"))
    assert own == ["u:vellumo-hl", "u:vellumo-note", "u:vellumo-sq"]
    ref, sq = named(after, "sq")
    assert ref == sq_ref
    assert sq["/C"] == [0, 0, 1] and sq["/Contents"] == "u:Moved by Bea"
    assert [round(v) for v in sq["/Rect"]] == [round(v) for v in sq_before["/Rect"]]
    # The thread: the note kept its object, the reply points at it, the popup at the reply.
    assert named(after, "note")[0] == note_ref
    reply_ref, reply = next((r, a) for r, a in annots if a.get("/Contents") == "u:Done")
    assert reply["/IRT"] == note_ref and reply["/RT"] == "/R"
    popup = next(a for _, a in annots if a.get("/Subtype") == "/Popup")
    assert popup["/Parent"] == reply_ref
    subprocess.run(["qpdf", "--check", str(reviewed)], check=True, capture_output=True)
