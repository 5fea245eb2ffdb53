"""A drag with the Edit Text tool exactly across a word, in the real window
(xdotool), on pages pdfTeX (Type 1 and Type 3 fonts) and LibreOffice wrote:
the text box holds the whole word, no end letter lost, and the cover lies
over the word's glyphs as poppler places them, not over its neighbours."""
import re
import subprocess

import pytest

from conftest import start, wait_until
from person import Person, open_through_prompts, wait_for_picture
from text_pages import libreoffice_page, word_boxes

SENTENCE = ("The signifier of the office was advocated natively by Caisse and the efficient staff, "
            "who filed the notes of the valley.")


def tex_page(folder, type3):
    source = folder / "drag.tex"
    source.write_text(("\\pdfmapfile{}\n" if type3 else "")
                      + "\\documentclass{article}\n\\begin{document}\n" + SENTENCE + "\n\\end{document}\n")
    subprocess.run(["pdflatex", "-interaction=batchmode", "-halt-on-error", "drag.tex"], cwd=folder, check=True,
                   capture_output=True, timeout=240)
    return folder / "drag.pdf"


PAGES = {
    "pdftex-type1": (lambda folder: tex_page(folder, False), ["natively", "Caisse"]),
    "pdftex-type3": (lambda folder: tex_page(folder, True), ["natively", "Caisse"]),
    "libreoffice": (libreoffice_page, ["northern", "barley"]),
}


def page_size(pdf):
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    width, height = re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", info).groups()
    return float(width), float(height)


def marks(app):
    return app.execute("return window.__vellumo.annotations()")


@pytest.mark.parametrize("producer", sorted(PAGES))
def test_a_drag_across_a_word_edits_the_whole_word(app_env, tmp_path, producer):
    make, words = PAGES[producer]
    pdf = make(tmp_path)
    boxes = word_boxes(pdf)
    width, height = page_size(pdf)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\")"
                     ".length >= 1", 30)
        person = Person(app)
        for n, word in enumerate(words):
            _, left, top, right, bottom = next(w for w in boxes if w[0] == word)
            person.press("[data-tool=edit-text]")
            app.wait_for("return window.__vellumo.currentTool() === 'edit-text'", 5)
            y = (top + bottom) / 2
            person.drag_page((left, y), (right, y), width=width, height=height)
            found = wait_until(lambda: (m := marks(app)) and len(m) == 2 * (n + 1) and m, 15)
            cover, box = found[-2], found[-1]
            assert box["content"] == word, (producer, word, box["content"])
            size = bottom - top
            assert left - 0.3 * size <= cover["x"] <= left + 0.1 * size, (word, cover, left)
            assert right - 0.1 * size <= cover["x"] + cover["width"] <= right + 0.3 * size, (word, cover, right)
            assert app.execute("return window.__vellumo.currentTool()") == "select"
    finally:
        app.close()
