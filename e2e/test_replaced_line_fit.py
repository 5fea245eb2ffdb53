"""A replaced line keeps to its place, in the real window by keys, read back
from the saved file: a little longer, it is set a little smaller within the
old line's width; much longer, it wraps within its column, never past the
page or over the next column's words. Over pages of several producers made
here: poppler's text has the new words once a line and the old ones nowhere,
each new word lies inside the line's column, and a picture of the page
differs from the original only inside the covers and new boxes. A column of
vertical Japanese is set again down the page, as a column inside the page."""
import re
import shutil
import subprocess

import pytest

from conftest import start, wait_until
from person import Person, annotations, open_through_prompts, save_with_keys, wait_for_picture
from test_text_search import BOX_TEXTS, replace_all
from text_pages import (annotation_words, changes_outside, content_words, ghostscript_page, latex_page, libreoffice_page,
                        own_boxes, page_height, picture, two_column_page, vertical_japanese_page, word_boxes)


def latex(folder):
    if not shutil.which("pdflatex"):
        pytest.skip("pdflatex is not installed")
    return latex_page(folder, "pdflatex")


# producer: (page, old word, new words, hits, the line's size when it must keep its own width)
CASES = {
    "ghostscript": (ghostscript_page, "northern", "northernmost", 1, 12),
    "libreoffice": (libreoffice_page, "northern", "northernmost", 1, 12),
    "pdftex": (latex, "approval", "approbation", 1, 10),
    "libreoffice-columns": (two_column_page, "beside", "alongside and well apart from", 6, None),
}


def line_and_column(words, word):
    """The line a word stands on (its neighbours on the baseline no more than
    20 points apart) and the column around it: from the line's left to the
    left of the next column's words on the baseline, else to the right edge
    of the words that share some width with the line. (x0, y0, x1, y1, column x0, column x1)"""
    same = sorted((w for w in words if abs(w[4] - word[4]) < 1), key=lambda w: w[1])
    groups = [[same[0]]]
    for w in same[1:]:
        if w[1] - groups[-1][-1][3] > 20:
            groups.append([])
        groups[-1].append(w)
    at = next(i for i, g in enumerate(groups) if word in g)
    line = groups[at]
    x0, x1 = line[0][1], line[-1][3]
    if at + 1 < len(groups):
        right = groups[at + 1][0][1] - 1
    else:
        right = max(w[3] for w in words if w[1] < x1 and w[3] > x0)
    left = groups[at - 1][-1][3] + 1 if at else min(w[1] for w in words if w[1] < x1 and w[3] > x0)
    return x0, min(w[2] for w in line), x1, max(w[4] for w in line), min(left, x0), max(right, x1)


@pytest.mark.parametrize("producer", sorted(CASES))
def test_a_replaced_line_keeps_within_its_line_or_its_column(app_env, tmp_path, producer):
    make, old, new, hits, own_width = CASES[producer]
    pdf = make(tmp_path)
    original = tmp_path / "original.pdf"
    shutil.copy(pdf, original)
    before = word_boxes(original)
    targets = [w for w in before if w[0].strip(",.") == old]
    assert len(targets) == hits, targets
    # Each target's line: the words on its baseline within its column.
    lines = [line_and_column(before, t) for t in targets]
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        replace_all(app, person, old, new, hits)
        wait_until(lambda: len(app.execute(BOX_TEXTS)) == len(lines), 20)
        save_with_keys(app, pdf)
    finally:
        app.close()

    text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    assert not re.search(rf"\b{old}\b", text), text
    assert text.count(new.split()[0]) == hits, text
    boxes = own_boxes(pdf)
    texts = [b[1:] for b in boxes if b[0] == "/FreeText"]
    assert len(texts) == len(lines), texts
    width = float(re.search(r"size:\s+([\d.]+) x", subprocess.run(["pdfinfo", str(pdf)], capture_output=True,
                                                                   text=True, check=True).stdout).group(1))
    new_words = annotation_words(pdf)
    for box in texts:
        line = next(l for l in lines if box[1] <= (l[1] + l[3]) / 2 <= box[3] and abs(box[0] - l[0]) < 4)
        # The box inside the page, every word in it inside the line's column...
        assert 0 <= box[0] and box[2] <= width, (box, width)
        inside = [w for w in new_words if box[0] - 0.5 <= w[1] and w[3] <= box[2] + 0.5
                  and box[1] - 0.5 <= w[2] and w[4] <= box[3] + 0.5]
        assert inside, (box, new_words)
        assert all(line[4] - 1 <= w[1] and w[3] <= line[5] + 1 for w in inside), (inside[-2:], line)
        if own_width:
            # ... and, a little longer, within the old line's own width, one line.
            assert all(w[3] <= line[2] + 1.5 for w in inside), (inside[-2:], line)
            assert box[3] - box[1] < 2 * (line[3] - line[1]), (box, line)
    if own_width:
        # Set a little smaller where it has to be, never below 88 % of the line's size.
        sizes = [float(re.search(r"([\d.]+) Tf", str(a.get("/DA"))).group(1))
                 for a in annotations(pdf) if a.get("/Subtype") == "/FreeText"]
        assert all(0.88 * own_width - 0.1 <= s <= own_width for s in sizes), (sizes, own_width)
    # The page changed only inside the covers and the new boxes.
    assert changes_outside(picture(original, 144), picture(pdf, 144), [b[1:] for b in boxes], dpi=144) == []


def test_a_vertical_column_is_replaced_down_the_page(app_env, tmp_path):
    if not shutil.which("uplatex"):
        pytest.skip("uplatex is not installed")
    pdf = vertical_japanese_page(tmp_path)
    original = tmp_path / "original.pdf"
    shutil.copy(pdf, original)
    column = next(w for w in word_boxes(original) if w[0].startswith("風"))
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        replace_all(app, person, "風", "雨", 1)
        wait_until(lambda: len(app.execute(BOX_TEXTS)) == 1, 20)
        # The second replacement finds the first one's column and sets it again, down the page too.
        replace_all(app, person, "あの", "この", 1)
        wait_until(lambda: "".join(app.execute(BOX_TEXTS)[0][0].split()).startswith("雨の又三郎はこの"), 20)
        save_with_keys(app, pdf)
    finally:
        app.close()

    text = "".join(subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True,
                                  check=True).stdout.split())
    assert "雨の又三郎はこの谷川の岸に立ちました" in text, text
    assert "風" not in text and "あの" not in text, text
    assert not any("風" in w[0] for w in content_words(pdf))
    # The new glyphs make a column (taller than wide) inside the page, where the old one stood.
    glyphs = annotation_words(pdf)
    x0, y0 = min(w[1] for w in glyphs), min(w[2] for w in glyphs)
    x1, y1 = max(w[3] for w in glyphs), max(w[4] for w in glyphs)
    width = float(re.search(r"size:\s+([\d.]+) x", subprocess.run(["pdfinfo", str(pdf)], capture_output=True,
                                                                   text=True, check=True).stdout).group(1))
    assert y1 - y0 > 5 * (x1 - x0), glyphs
    assert 0 <= x0 and x1 <= width and 0 <= y0 and y1 <= page_height(pdf), glyphs
    # (Poppler boxes a vertical run's glyphs half a size right of and one size above their ink.)
    size = column[3] - column[1]
    left, top = column[1] - size / 2, column[2] + size
    assert left - 1.5 <= x0 and x1 <= left + size + 1.5 and abs(y0 - top) < 3, (glyphs, column)
    boxes = own_boxes(pdf)
    assert all(b[3] - b[1] < 30 and b[4] - b[2] > 100 for b in boxes), boxes
    assert changes_outside(picture(original, 144), picture(pdf, 144), [b[1:] for b in boxes], dpi=144) == []
