"""Edit Whole Paragraph in the real window (pointer and keys, xdotool) on
pages TeX sets at test time: on a double-spaced pdfTeX page in bitmap
(Type 3) fonts, a word first set again with Edit Text, then its paragraph
taken whole: the box holds the paragraph's real letters (the fi and ffi
ligatures, which pdf.js reads as a blank and a control code), the new word
where the old one stood, and the paragraph's own line spacing; on a LuaTeX
page, a line of a list is taken alone, its neighbours left; on a two-column
pdfTeX paper under a title and an abstract, a word in mid-paragraph finds its
paragraph in its own column. Every saved file is read back with poppler."""
import re
import subprocess
import time

from conftest import start, wait_until
from person import Person, open_through_prompts, save_with_keys, wait_for_picture
from text_pages import annotation_words, content_words, word_boxes

PARAGRAPH = ("The signifier of the office was advocated natively by Caisse and the efficient staff, who filed the "
             "notes of the valley with the fluffy waffles and offered the first figures to the afflicted officers "
             "before the evening post on Friday, when the valley office closed.")
LIST = ["Alpha gauge at the ford", "Bravo gauge by the mill", "Charlie gauge on the ridge",
        "Delta gauge in the orchard near the old stone wall", "Echo gauge", "Foxtrot gauge at the school"]
BEFORE = "The list below names the gauges of the valley, one to a line, as they were read on Friday."


def tex(folder, name, body, engine="pdflatex", preamble="\\documentclass{article}\n"):
    source = folder / f"{name}.tex"
    source.write_text(preamble + "\\begin{document}\n" + body + "\n\\end{document}\n")
    subprocess.run([engine, "-interaction=batchmode", "-halt-on-error", source.name], cwd=folder, check=True,
                   capture_output=True, timeout=240)
    return folder / f"{name}.pdf"


def page_size(pdf):
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    width, height = re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", info).groups()
    return {"width": float(width), "height": float(height)}


def marks(app):
    return app.execute("return window.__vellumo.annotations()")


def open_page(app_env, pdf):
    app = start(app_env, str(pdf))
    open_through_prompts(app)
    wait_for_picture(app)
    app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\")"
                 ".length >= 1", 30)
    return app, Person(app)


def edit_paragraph_at(app, person, word, size, count):
    """Drags across a word (poppler's box), asks for Edit Whole Paragraph and
    waits for `count` marks: the marks, or the notice the window shows."""
    _, x0, y0, x1, y1 = word
    y = (y0 + y1) / 2
    person.drag_page((x0 + 0.5, y), (x1 - 0.5, y), **size)
    app.wait_for("return document.getSelection().toString().trim().length >= 2", 10)
    person.press_at(*person.on_page((x0 + x1) / 2, y, **size), button=3)
    person.press("[data-action=edit-paragraph]", timeout=10)
    return wait_until(lambda: ((m := marks(app)) and len(m) == count and m)
                      or app.execute("const n = document.querySelector('.paragraph-notice');"
                                     "return n && n.textContent"), 15)


def test_a_type3_paragraph_keeps_its_letters_its_spacing_and_an_earlier_word(app_env, tmp_path):
    pdf = tex(tmp_path, "bitmap", "\\linespread{2}\\selectfont\n" + PARAGRAPH,
              preamble="\\pdfmapfile{}\n\\documentclass{article}\n")
    size = page_size(pdf)
    before = word_boxes(pdf)
    natively = next(w for w in before if w[0] == "natively")
    lines = sorted({round(w[4], 1) for w in before if w[0] != "1"})
    leading = (lines[-1] - lines[0]) / (len(lines) - 1)
    assert len(lines) >= 3 and leading > 20, lines
    middle = next(w for w in before if w[0] == "valley")
    app, person = open_page(app_env, pdf)
    try:
        # "Edit Text" across one word, then the new word typed over it.
        person.press("[data-tool=edit-text]")
        app.wait_for("return window.__vellumo.currentTool() === 'edit-text'", 5)
        y = (natively[2] + natively[4]) / 2
        person.drag_page((natively[1], y), (natively[3], y), **size)
        box = wait_until(lambda: (m := marks(app)) and len(m) == 2 and m[1], 15)
        assert box["content"] == "natively"
        x = (natively[1] + natively[3]) / 2
        person.press_at(*person.on_page(x, y, **size))
        # A press on the box shows its font settings above the page, which moves it down.
        wait_until(lambda: (a := person.on_page(x, y, **size)) == (time.sleep(0.4) or person.on_page(x, y, **size))
                   and a, 10)
        person.press_at(*person.on_page(x, y, **size), repeat=2)
        app.wait_for("return !!document.querySelector('.text-annotation-editor')", 10)
        person.keys("ctrl+a")
        person.type("Quokkaberry")
        person.press_at(*person.on_page(450, 400, **size))
        app.wait_for("return !document.querySelector('.text-annotation-editor')", 10)
        wait_until(lambda: marks(app)[1]["content"] == "Quokkaberry", 10)

        # The whole paragraph, from a word in its middle: the earlier box goes
        # into the new one, at its place.
        found = edit_paragraph_at(app, person, middle, size, 3)
        assert isinstance(found, list), found
        paragraph = found[2]
        expected = PARAGRAPH.replace("natively", "Quokkaberry")
        assert paragraph["content"] == expected, paragraph["content"]
        assert abs(paragraph["lineSpacing"] * paragraph["fontSize"] - leading) < 0.3, (paragraph, leading)
        # The window draws its lines that far apart too.
        person.press_at(*person.on_page(450, 400, **size))
        tops = app.wait_for(
            "const c = [...document.querySelectorAll('.annotation.text .text-annotation-content')]"
            ".find(e => e.textContent.includes('Quokkaberry')); if (!c) return null;"
            "return [c.getBoundingClientRect().width,"
            " ...[...c.querySelectorAll('.text-line')].map(l => l.getBoundingClientRect().top)];", 10)
        zoom = tops[0] / paragraph["width"]
        gaps = [(b - a) / zoom for a, b in zip(tops[1:], tops[2:])]
        assert len(gaps) >= 2 and all(abs(g - leading) < 0.2 for g in gaps), (gaps, leading)
        save_with_keys(app, pdf)
    finally:
        app.close()

    subprocess.run(["qpdf", "--check", str(pdf)], check=True, capture_output=True)
    new = annotation_words(pdf)
    assert [w[0] for w in new] == expected.split(), new
    # Set at the paragraph's own spacing, not the usual one.
    baselines = sorted({round(w[4], 1) for w in new})
    assert len(baselines) >= 3
    for a, b in zip(baselines, baselines[1:]):
        assert abs(b - a - leading) < 0.6, (baselines, leading)
    assert [w[0] for w in content_words(pdf)] == ["1"]
    text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    assert text.count("signifier") == 1 and text.count("Quokkaberry") == 1 and "natively" not in text, text


def test_a_list_line_and_a_paper_paragraph(app_env, tmp_path):
    body = BEFORE + "\n\n\\noindent " + "\\\\\n".join(LIST)
    pdf = tex(tmp_path, "list", body, engine="lualatex")
    size = page_size(pdf)
    before = word_boxes(pdf)
    charlie = next(w for w in before if w[0] == "ridge")
    app, person = open_page(app_env, pdf)
    try:
        found = edit_paragraph_at(app, person, charlie, size, 2)
        assert isinstance(found, list), found
        assert found[1]["content"] == "Charlie gauge on the ridge"
        assert "lineSpacing" not in found[1]
        save_with_keys(app, pdf)
    finally:
        app.close()
    assert [w[0] for w in annotation_words(pdf)] == LIST[2].split()
    # The other lines stay in the page's content, where they were.
    kept = [w[0] for w in content_words(pdf)]
    assert kept == [w[0] for w in before if abs(w[2] - charlie[2]) > 0.5], kept
    text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    for line in LIST:
        assert text.count(line) == 1, (line, text)

    # A two-column pdfTeX paper: a word in mid-paragraph of each column.
    paper = tex(tmp_path, "paper", "\\maketitle\n\\begin{abstract}\n" + PARAGRAPH + "\n\\end{abstract}\n"
                + "\\section{Introduction}\n" + "\n\n".join(f"{PARAGRAPH} Part w{k}a. {PARAGRAPH}" for k in range(8)),
                preamble="\\documentclass[twocolumn]{article}\n\\title{Valley Records}\n\\author{A. Writer}\n")
    size = page_size(paper)
    before = word_boxes(paper)
    marks_in = [w for w in before if re.fullmatch(r"w\da\.", w[0])]
    assert len(marks_in) >= 2 and any(w[1] > size["width"] / 2 for w in marks_in), marks_in
    app, person = open_page(app_env, paper)
    try:
        for n, word in enumerate(marks_in[:3]):
            found = edit_paragraph_at(app, person, word, size, 2 * (n + 1))
            assert isinstance(found, list), (word, found)
            box = found[-1]
            assert f"Part {word[0]}" in box["content"], (word, box["content"])
            # Its own column: as wide as one.
            assert box["width"] < size["width"] / 2, box
    finally:
        app.close()
