"""Text search and Find and Redact in the real window, by pointer and keys:
a query typed into the header steps through its hits page by page; Find and
Redact from the Tools menu marks a word and an e-mail address, saving offers
to apply the marks and Apply burns them in; the saved file holds neither the
word nor the address anywhere, the untouched page keeps its text, and one
Ctrl+Z brings the marks back."""
import shutil
import time
import subprocess

import pytest

from conftest import start, wait_until
from person import Person, annotations, answer, open_through_prompts, save_with_keys, wait_for_picture
from text_pages import (MONO, PRODUCERS, VOLUNTEERS, annotation_words, changes_outside, inside, long_document,
                        megatext_document, own_boxes, content_words, picture, placed, same_line, under, word_boxes)
from webdriver import web_process_rss

COUNTER = "return document.querySelector('.search-group .counter')?.textContent.trim()"
MARKS = "return document.querySelectorAll('.annotation-layer .annotation.redaction').length"


def secrets_pdf(path):
    """Three Letter pages: "Secret one" on page 1, "Secret two" and an address on
    page 2, "Nothing three" on page 3, and "Public words" on each."""
    ps = path.with_suffix(".ps")
    pages = [("Secret one", ""), ("Secret two", "Write to ann.lee@example.com today"), ("Nothing three", "")]
    body = "".join(
        f"72 700 moveto ({s}) show 72 600 moveto (Public words) show 72 500 moveto ({extra}) show showpage "
        for s, extra in pages)
    ps.write_text("<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 20 scalefont setfont " + body)
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def text_of(pdf, page=None):
    pages = ["-f", str(page), "-l", str(page)] if page else []
    return subprocess.run(["pdftotext", *pages, str(pdf), "-"], capture_output=True, text=True, check=True).stdout


def test_search_steps_through_hits_and_find_and_redact_burns_them_in(app_env, tmp_path):
    pdf = secrets_pdf(tmp_path / "secrets.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)

        # The header's search: typed, then Enter and Shift+Enter step through the hits.
        person.press(".search-input")
        person.type("secret")
        app.wait_for(COUNTER + " === '1/2'", 20)
        app.wait_for("return document.querySelectorAll('.search-highlight').length >= 1", 10)
        person.keys("Return")
        app.wait_for(COUNTER + " === '2/2'", 5)
        app.wait_for("return window.__vellumo.currentPage() === 2", 5)
        person.keys("Return")
        app.wait_for(COUNTER + " === '1/2' && window.__vellumo.currentPage() === 1", 5)
        person.keys("shift+Return")
        app.wait_for(COUNTER + " === '2/2' && window.__vellumo.currentPage() === 2", 5)
        # A newer query replaces the older one's hits.
        person.keys("ctrl+a")
        person.type("public")
        app.wait_for(COUNTER + " === '1/3'", 20)
        person.keys("Escape")

        # Find and Redact: only e-mail addresses, and the word "secret".
        person.menu("tools", "findAndRedact")
        app.wait_for("return !!document.querySelector('[data-testid=redact-search]')", 10)
        for kind in ("phone", "ssn", "card", "iban"):
            person.press(f"[data-testid=redact-kind-{kind}]")
        person.press("[data-testid=redact-terms]")
        person.type("secret")
        person.press("[data-testid=redact-search-button]")
        app.wait_for("return document.querySelectorAll('[data-testid=redact-hits] .hit').length === 3", 30)
        person.press("[data-testid=redact-mark]")
        # "3 item(s) marked for redaction…"
        answer(app_env, "Vellumo", "Return")
        app.wait_for("return window.__vellumo.currentTool() === 'redact'", 5)
        wait_until(lambda: app.execute(MARKS) >= 1, 10)

        # Saving offers to apply the marks: Tab reaches Apply.
        person.move(5, 300)
        save_with_keys_and_apply(app, app_env, pdf)
        app.wait_for(MARKS + " === 0", 20)
        # One Ctrl+Z brings the marks back.
        person.keys("ctrl+z")
        wait_until(lambda: app.execute(MARKS) >= 1, 10)
    finally:
        app.close()

    every = text_of(pdf)
    assert "Secret" not in every and "ann.lee" not in every, every
    assert text_of(pdf, 3).split() == ["Nothing", "three", "Public", "words"]
    raw = subprocess.run(["qpdf", "--json", "--decode-level=all", "--json-stream-data=inline", str(pdf)],
                         capture_output=True, text=True, check=True).stdout
    assert "ann.lee" not in raw and "Secret" not in raw
    images = subprocess.run(["pdfimages", "-list", str(pdf)], capture_output=True, text=True, check=True).stdout
    assert sum(1 for line in images.splitlines()[2:] if " jpeg " in line) == 2


def save_with_keys_and_apply(app, env, pdf):
    import threading
    saver = threading.Thread(target=save_with_keys, args=(app, pdf), kwargs={"timeout": 60})
    saver.start()
    answer(env, "Apply Redactions", "Return")  # Enter applies
    saver.join()


def test_ctrl_h_replaces_three_lines_and_one_undo_takes_all_six_marks(app_env, tmp_path):
    ps = tmp_path / "cats.ps"
    ps.write_text("<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 20 scalefont setfont "
                  "72 700 moveto (cat one) show 72 650 moveto (the cat two) show "
                  "72 600 moveto (cat three) show 72 500 moveto (category stays) show showpage")
    pdf = tmp_path / "cats.pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={pdf}", str(ps)], check=True)
    app = start(app_env, str(pdf))
    marks = "return document.querySelectorAll('.annotation-layer .annotation').length"
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        person.move(5, 300)
        person.keys("ctrl+h")
        app.wait_for("return !!document.querySelector('[data-testid=find-replace]')", 10)
        person.fill("[data-testid=find-query]", "cat")
        person.fill("[data-testid=find-replacement]", "dog")
        # Whole words: "category" stays.
        person.press("[data-testid=find-replace] .options label:nth-child(2) input")
        person.press("[data-testid=find-all]")
        app.wait_for("return document.querySelectorAll('[data-testid=find-hits] .hit').length === 3", 30)
        assert "old words are taken out of the pages" in app.execute(
            "return document.querySelector('[data-testid=find-removed-on-save]').textContent")
        person.press("[data-testid=find-replace-button]")
        # "3 line(s) changed. Check them before you save."
        answer(app_env, "Vellumo", "Return")
        wait_until(lambda: app.execute(marks) == 6, 20)
        texts = app.execute("return [...document.querySelectorAll('.annotation-layer .annotation')]"
                            ".map(a => a.textContent.trim()).filter(Boolean)")
        assert sorted(texts) == ["dog one", "dog three", "the dog two"], texts
        person.move(5, 300)
        person.keys("ctrl+z")
        wait_until(lambda: app.execute(marks) == 0, 10)
    finally:
        app.close()


# Find and Replace on pages from LibreOffice and Ghostscript (text_pages).

# Each text box's text, its number of lines and whether every line shows whole inside it
# (a line drawn in the page's own font carries its text as its label).
BOX_TEXTS = ("return [...document.querySelectorAll('.annotation.text .text-annotation-content')].map(c => {"
             "const box = c.getBoundingClientRect(); const lines = [...c.querySelectorAll('.text-line')];"
             "const whole = lines.every(l => { const r = l.getBoundingClientRect();"
             "  return r.left >= box.left - 0.5 && r.right <= box.right + 0.5 && r.bottom <= box.bottom + 0.5; });"
             "return [lines.map(l => l.getAttribute('aria-label') ?? l.textContent).join(' '), lines.length, whole];"
             "})")


def replace_all(app, person, query, replacement, count):
    """Ctrl+H, the query and its replacement typed, Find All, Replace, the report answered."""
    person.move(5, 300)
    person.keys("ctrl+h")
    app.wait_for("return !!document.querySelector('[data-testid=find-replace]')", 10)
    person.fill("[data-testid=find-query]", query)
    person.fill("[data-testid=find-replacement]", replacement)
    person.press("[data-testid=find-all]")
    app.wait_for("return document.querySelectorAll('[data-testid=find-hits] .hit').length === arguments[0]", 30, count)
    person.press("[data-testid=find-replace-button]")
    answer(app.env, "Vellumo", "Return")


def line_of(words, first, count):
    """`count` of poppler's words from the one reading `first`."""
    at = [w[0] for w in words].index(first)
    return words[at:at + count]


@pytest.mark.parametrize("producer, scale", [("ghostscript", "1"), ("libreoffice", "1"), ("libreoffice", "2")])
def test_replaced_lines_are_drawn_whole_in_the_nearest_font(app_env, tmp_path, producer, scale):
    app_env = dict(app_env, GDK_SCALE=scale)
    pdf = PRODUCERS[producer](tmp_path)
    original = tmp_path / "original.pdf"
    shutil.copy(pdf, original)
    before = word_boxes(original)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        replace_all(app, person, "gadgetry", "gizmos", 2)
        shown = wait_until(lambda: (t := app.execute(BOX_TEXTS)) and len(t) == 2 and t, 20)
        mono = MONO.replace("gadgetry", "gizmos")
        line = VOLUNTEERS.replace("gadgetry", "gizmos").split(" of ")[0] + " of"
        # Each line set again whole, on one line of its box, nothing cut off.
        assert sorted(shown) == sorted([[mono, 1, True], [line, 1, True]]), shown
        save_with_keys(app, pdf)
    finally:
        app.close()

    new = annotation_words(pdf)
    assert sorted(w[0] for w in new) == sorted(mono.split() + line.split()), new
    boxes = own_boxes(pdf)
    texts = [b[1:] for b in boxes if b[0] == "/FreeText"]
    for w in new:
        assert any(inside(w, box) for box in texts), (w, texts)
    # Each word on its line where the line stood, the monospace line's words a
    # monospace font's steps apart.
    for first, count in (("gauge_total", len(mono.split())), ("Volunteers", len(line.split()))):
        now, then = line_of(new, first, count), line_of(before, first, count)
        assert abs(now[0][1] - then[0][1]) < 1.5, (now[0], then[0])
        assert all(same_line(a, b) for a, b in zip(now, then)), (now, then)
    gauge = line_of(new, "gauge_total", 1)[0]
    assert abs((gauge[3] - gauge[1]) / len("gauge_total") - 0.6 * 11) < 0.05, gauge
    # The monospace line in the monospace font nearest the page's.
    fonts = [str(a.get("/DA")) for a in annotations(pdf) if a.get("/Subtype") == "/FreeText"]
    assert sum("Courier" in da for da in fonts) == 1, fonts
    # The page is as it was outside the covers and boxes.
    assert changes_outside(picture(original, 144), picture(pdf, 144), [b[1:] for b in boxes], dpi=144) == []
    # The old words under the covers left the page's content, the others
    # stayed where they were; the file's text has the new word once a line
    # and the old one nowhere.
    covers = [b[1:] for b in boxes if b[0] == "/Square"]
    content = content_words(pdf)
    assert placed(content) == placed(w for w in before if not under(w, covers)), (content, covers)
    text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    assert "gadgetry" not in text and text.count("gizmos") == 2, text


def pdffonts(pdf):
    """pdffonts' rows of a file: (name, type, embedded)."""
    rows = subprocess.run(["pdffonts", str(pdf)], capture_output=True, text=True, check=True).stdout.splitlines()[2:]
    return [(r.split()[0], " ".join(r.split()[1:-6]), r.split()[-5] == "yes") for r in rows if r.strip()]


PAGE_FONT_LINES = ("return [...document.querySelectorAll('.text-line[data-page-font]')].map(l =>"
                   " [l.dataset.pageFont, getComputedStyle(l).fontFamily])")


def test_replaced_lines_are_drawn_in_the_pages_own_fonts_where_they_hold_the_letters(app_env, tmp_path):
    # Every letter of "tracery" is in the page's subsets of Liberation Mono and Liberation Serif.
    pdf = PRODUCERS["libreoffice"](tmp_path)
    fonts_before = pdffonts(pdf)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        replace_all(app, person, "gadgetry", "tracery", 2)
        mono = MONO.replace("gadgetry", "tracery")
        line = VOLUNTEERS.replace("gadgetry", "tracery").split(" of ")[0] + " of"
        shown = wait_until(lambda: (t := app.execute(BOX_TEXTS)) and len(t) == 2 and t, 20)
        assert sorted(shown) == sorted([[mono, 1, True], [line, 1, True]]), shown
        # The viewer draws both lines in faces made from the page's own fonts.
        drawn = wait_until(lambda: (f := app.execute(PAGE_FONT_LINES)) and len(f) == 2 and f, 20)
        assert sorted(f[0].split("+")[-1] for f in drawn) == ["LiberationMono", "LiberationSerif"], drawn
        assert all(f[1].startswith("vellumo-page-font-") for f in drawn), drawn
        save_with_keys(app, pdf)
    finally:
        app.close()

    # The saved file uses the page's fonts and no other: no Courier, no Times.
    assert sorted(pdffonts(pdf)) == sorted(fonts_before), pdffonts(pdf)
    # pdftotext reads the new lines from the boxes (the page's own text, still under the covers, left out).
    new = annotation_words(pdf)
    assert " ".join(w[0] for w in new) == " ".join([mono, line]), new
    das = [str(a.get("/DA")) for a in annotations(pdf) if a.get("/Subtype") == "/FreeText"]
    assert not any("Courier" in da or "Times" in da for da in das), das

    # Opened again, the boxes are drawn in the page's fonts as before.
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        wait_until(lambda: len(app.execute(PAGE_FONT_LINES)) == 2, 20)
    finally:
        app.close()


@pytest.mark.parametrize("producer", sorted(PRODUCERS))
def test_a_second_replacement_builds_on_the_first(app_env, tmp_path, producer):
    pdf = PRODUCERS[producer](tmp_path)
    late = next(w for w in word_boxes(pdf) if w[0] == "late")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        replace_all(app, person, "gadgetry", "gizmos", 2)
        wait_until(lambda: len(app.execute(BOX_TEXTS)) == 2, 20)
        # The page now shows "gizmos": the covered words are not found again...
        person.move(5, 300)
        person.keys("ctrl+h")
        person.fill("[data-testid=find-query]", "gadgetry")
        person.press("[data-testid=find-all]")
        app.wait_for("return (document.querySelector('[data-testid=find-replace]')?.textContent || '')"
                     ".includes('Not found.')", 30)
        person.keys("Escape")
        app.wait_for("return !document.querySelector('[data-testid=find-replace]')", 10)
        # ...and the replacement's words are, in its own boxes, which change.
        replace_all(app, person, "gizmos", "widgets", 2)
        mono = MONO.replace("gadgetry", "widgets")
        line = VOLUNTEERS.replace("gadgetry", "widgets").split(" of ")[0] + " of"
        shown = wait_until(lambda: (t := app.execute(BOX_TEXTS)) and sorted(x[0] for x in t) == sorted([mono, line])
                           and t, 20)
        assert all(n == 1 and whole for _, n, whole in shown), shown
        assert len(app.execute("return window.__vellumo.annotations()")) == 4
        # Edit Whole Paragraph reads it as shown too: the box takes the
        # replaced line's words, and the line's own box goes. (The replaced
        # line cannot be selected: its last line can.)
        y = (late[2] + late[4]) / 2
        person.drag_page((late[1] + 1, y), (late[1] + 50, y))
        app.wait_for("return document.getSelection().toString().length > 5", 10)
        person.press_at(*person.on_page(late[1] + 20, y), button=3)
        person.press("[data-action=edit-paragraph]", timeout=10)
        paragraph = VOLUNTEERS.replace("gadgetry", "widgets")
        wait_until(lambda: sorted(x[0] for x in app.execute(BOX_TEXTS)) == sorted([mono, paragraph]), 20)
        assert len(app.execute("return window.__vellumo.annotations()")) == 5
        save_with_keys(app, pdf)
    finally:
        app.close()

    new = annotation_words(pdf)
    assert sorted(w[0] for w in new) == sorted(mono.split() + paragraph.split()), new
    assert len(own_boxes(pdf)) == 5


STATE = ("return [document.querySelector('.search-group .counter')?.textContent.trim() ?? null,"
         " document.querySelector('[data-testid=search-progress]')?.textContent.trim() ?? null]")


def test_a_long_document_shows_its_first_hit_while_the_search_still_reads(app_env, tmp_path):
    pdf = long_document(tmp_path / "long.pdf", 10_000)
    expected = int(subprocess.run(f"pdftotext '{pdf}' - | grep -o -i ledger | wc -l", shell=True,
                                  capture_output=True, text=True, check=True).stdout)
    assert expected == 270
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        person.press(".search-input")
        person.type("ledger")
        # The first hit shows (its page current) while the count is still growing and
        # the progress line says how far the reading is.
        seen = []
        field_at = set()
        deadline = time.time() + 120
        while time.time() < deadline:
            counter, progress = app.execute(STATE)
            seen.append((counter, progress))
            field_at.add(app.execute("return document.querySelector('.search-input').getBoundingClientRect().left"))
            if counter == f"1/{expected}" and progress is None:
                break
            time.sleep(0.05)
        early = [(c, p) for c, p in seen if c and c.startswith("1/") and p]
        assert early, seen[-5:]
        first_count = int(early[0][0].split("/")[1])
        assert first_count < expected, early[0]
        done, total = (int(x.replace(",", "")) for x in early[0][1].removeprefix("page ").split(" of "))
        assert total == 10_000 and done < total
        assert app.execute("return window.__vellumo.currentPage()") == 37
        # The count grows to pdftotext's; the progress line goes.
        assert seen[-1] == (f"1/{expected}", None), seen[-5:]
        # Whatever the status says, the search field stays where it is.
        assert len(field_at) == 1, field_at
        # A second query on the same document reads the kept text: at once.
        person.keys("ctrl+a")
        person.type("ledger is")
        app.wait_for(f"return document.querySelector('.search-group .counter')?.textContent.trim() === '1/{expected}'"
                     " && !document.querySelector('[data-testid=search-progress]')", 10)
    finally:
        app.close()


def test_pages_of_megabytes_of_text_are_counted_without_the_web_process_holding_them(app_env, tmp_path):
    # 40 pages of some 2.9 MB of text each (115 MB in all, from an 8 KB file),
    # three hits on each.
    pdf = megatext_document(tmp_path / "mega.pdf", 40, 750)
    page_one = subprocess.run(["pdftotext", "-raw", "-f", "1", "-l", "1", str(pdf), "-"], capture_output=True,
                              check=True).stdout
    assert len(page_one) > 2_500_000
    assert page_one.lower().count(b"zebra") == 3
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app, timeout=120)
        wait_for_picture(app, timeout=120)
        person = Person(app, app_env)
        person.press(".pdf-viewer-container")
        person.keys("ctrl+f")
        app.wait_for("return document.activeElement === document.querySelector('.search-input')", 10)
        # What the web process holds with the document open, the pages near the
        # view drawn with their text layers (37,503 runs a page, some 200 MiB
        # each, a few seconds after the first is shown) and the search field
        # taking the keys, once it has come to rest.
        app.wait_for("const drawn = [...document.querySelectorAll('.pdf-page-wrapper')]"
                     ".filter((w) => w.querySelector('canvas'));"
                     "return drawn.length >= 2 && drawn.every((w) => w.querySelector('.text-layer-item'))", 120)
        settled = []
        deadline = time.time() + 120
        while time.time() < deadline:
            settled.append(web_process_rss(app.driver.pid))
            if len(settled) >= 10 and max(settled[-10:]) - min(settled[-10:]) < 10:
                break
            time.sleep(0.5)
        before = settled[-1]
        # The query, Enter: the count comes right, page after page of
        # megabytes counted where the text is read.
        started = time.time()
        person.type("zebra")
        person.keys("Return")
        most = before
        deadline = time.time() + 300
        state = None
        while time.time() < deadline:
            most = max(most, web_process_rss(app.driver.pid))
            state = app.execute(STATE)
            if state == ["1/120", None]:
                break
            time.sleep(0.1)
        assert state == ["1/120", None], state
        after = web_process_rss(app.driver.pid)
        print(f"counted in {time.time() - started:.1f} s; web process: {before:.0f} MiB before the search, "
              f"{most:.0f} MiB at most while it ran, {after:.0f} MiB after it")
        # The pages' 115 MB of text (230 MiB as the page's strings) never come
        # whole: at most six capped answers (4 MiB of text each) are in the page
        # at once and 32 MiB of the file's text is kept. Measured: the count
        # adds 1-50 MiB to the web process; placing the first hit (pdf.js reads
        # page 1's 37,503 runs once more), which may come before the count is
        # complete, some 190 MiB more (236 MiB in all, the most seen). The same
        # search with the answers uncapped added 700 MiB: the limit lies between.
        assert most - before < 320, (before, most)
        app.wait_for("return !!document.querySelector('.pdf-page-wrapper[data-page=\"1\"] .search-highlight.current')",
                     60)
    finally:
        app.close()


def actual_text_pdf(path):
    """Three pages that say "ledger" to pdftotext and twice to pdf.js: page 2 draws
    "kept books" marked with the replacement text "ledger", which Poppler reads and
    pdf.js does not. Written by hand (no producer writes replacement text this
    simply); qpdf rebuilds its cross-reference table."""
    contents = [b"BT /F1 14 Tf 72 700 Td (Page one: the ledger is here.) Tj ET",
                b"/Span <</ActualText (ledger)>> BDC BT /F1 14 Tf 72 700 Td (Page two: kept books) Tj ET EMC",
                b"BT /F1 14 Tf 72 700 Td (Page three: another ledger.) Tj ET"]
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"]
    objects += [b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 9 0 R >> >>"
                b" /Contents %d 0 R >>" % (6 + i) for i in range(3)]
    objects += [b"<< /Length %d >>\nstream\n%s\nendstream" % (len(c), c) for c in contents]
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    raw = b"%PDF-1.7\n" + b"".join(b"%d 0 obj\n%s\nendobj\n" % (i + 1, o) for i, o in enumerate(objects))
    raw += b"trailer\n<< /Root 1 0 R /Size %d >>\n%%%%EOF\n" % (len(objects) + 1)
    source = path.with_suffix(".raw.pdf")
    source.write_bytes(raw)
    subprocess.run(["qpdf", str(source), str(path)], capture_output=True)
    assert text_of(path).count("ledger") == 3
    return path


def test_a_page_where_the_file_text_and_the_page_text_disagree_counts_the_page_text(app_env, tmp_path):
    pdf = actual_text_pdf(tmp_path / "actual.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        person.press(".search-input")
        person.type("ledger")
        # The file's text counts three; the first hit's page is placed (its box shown).
        app.wait_for(COUNTER + " === '1/3'", 20)
        app.wait_for("return !!document.querySelector('.pdf-page-wrapper[data-page=\"1\"] .search-highlight.current')",
                     20)
        # Stepping onto page 2, where the page's own text holds no hit: the step goes on to
        # page 3 and the count becomes the page text's.
        person.keys("Return")
        app.wait_for(COUNTER + " === '2/2'", 20)
        assert app.execute("return window.__vellumo.currentPage()") == 3
        app.wait_for("return !!document.querySelector('.pdf-page-wrapper[data-page=\"3\"] .search-highlight.current')",
                     20)
        # Round to the first hit and back again: nothing lands on page 2.
        person.keys("Return")
        app.wait_for(COUNTER + " === '1/2'", 20)
        assert app.execute("return window.__vellumo.currentPage()") == 1
        person.keys("shift+Return")
        app.wait_for(COUNTER + " === '2/2'", 20)
        assert app.execute("return window.__vellumo.currentPage()") == 3
    finally:
        app.close()


def rotated_page(tmp_path, rotate):
    """A Ghostscript page whose lines read across it as shown at /Rotate
    `rotate` (90 or 270): in the unrotated page they run up (90) or down (270)."""
    place = "150 100 moveto 90 rotate" if rotate == 90 else "462 692 moveto -90 rotate"
    ps = tmp_path / "turned.ps"
    ps.write_text("%!PS\n<< /PageSize [612 792] >> setpagedevice /Times-Roman findfont 18 scalefont setfont "
                  f"gsave {place} (Payment is due on Friday at noon.) show grestore "
                  f"gsave {place.replace('150', '250').replace('462', '362')} (Keep this other line.) show grestore "
                  "showpage")
    flat = tmp_path / "flat.pdf"
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/prepress",
                    f"-sOutputFile={flat}", str(ps)], check=True)
    pdf = tmp_path / "turned.pdf"
    subprocess.run(["qpdf", str(flat), f"--rotate=+{rotate}", str(pdf)], check=True)
    return pdf


@pytest.mark.parametrize("rotate", [90, 270])
def test_find_and_replace_on_a_turned_page_sets_the_line_across_it(app_env, tmp_path, rotate):
    pdf = rotated_page(tmp_path, rotate)
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        person = Person(app, app_env)
        replace_all(app, person, "Friday", "Monday", 1)
        shown = wait_until(lambda: (t := app.execute(BOX_TEXTS)) and len(t) == 1 and t, 20)
        assert shown == [["Payment is due on Monday at noon.", 1, True]], shown
        # The text box reads across the page as shown: wider than tall on the screen.
        size = app.execute("const r = document.querySelector('.annotation.text .text-line').getBoundingClientRect();"
                           "return [r.width, r.height]")
        assert size[0] > 4 * size[1], size
        save_with_keys(app, pdf)
    finally:
        app.close()

    # The file reads the new line once, across the page, and the old word nowhere.
    text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    assert "Friday" not in text and text.count("Monday") == 1, text
    assert "Payment is due on Monday at noon." in " ".join(text.split()), text
    content = [w[0] for w in content_words(pdf)]
    assert "Friday" not in content and "Payment" not in content and "Keep" in content, content
    # Poppler's words of the box run along the shown page's width, on one line.
    new = annotation_words(pdf)
    assert [w[0] for w in new] == "Payment is due on Monday at noon.".split(), new
    assert all(abs(w[2] - new[0][2]) < 1 and w[3] - w[1] > 0 for w in new), new
    assert new[-1][3] - new[0][1] > 5 * (new[0][4] - new[0][2]), new


def test_edit_on_a_turned_page_covers_the_word_and_sets_the_new_one_across(app_env, tmp_path):
    """Edit on a page of /Rotate 90, by a drag across one word and the menu:
    the word's own cover, a box that reads across the page, grows as a longer
    word is typed, and the saved file holds the new word and not the old."""
    pdf = rotated_page(tmp_path, 90)
    # Poppler's words and the pointer both in the page as shown, 792 wide.
    SHOWN = {"width": 792, "height": 612}
    before = word_boxes(pdf)
    friday = next(w for w in before if w[0] == "Friday")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        app.wait_for("return document.querySelectorAll(\".pdf-page-wrapper[data-page='1'] .text-layer-item\").length >= 2", 30)
        person = Person(app, app_env)
        y = (friday[2] + friday[4]) / 2
        person.drag_page((friday[1] + 0.5, y), (friday[3] - 0.5, y), **SHOWN)
        app.wait_for("return document.getSelection().toString().trim() === 'Friday'", 10)
        person.press_at(*person.on_page((friday[1] + friday[3]) / 2, y, **SHOWN), button=3)
        person.press("[data-action=edit]", timeout=10)
        marks = wait_until(lambda: (m := app.execute("return window.__vellumo.annotations()")) and len(m) == 2 and m, 15)
        cover, box = marks
        assert box["content"] == "Friday" and box["turn"] == 90, box
        # The cover, in the unrotated page, stands across the word as shown:
        # shown x friday[1]..[3] is the unrotated y from 792 down.
        assert abs(cover["y"] - (792 - friday[3])) < 2 and abs(cover["y"] + cover["height"] - (792 - friday[1])) < 2, \
            (cover, friday)
        assert cover["width"] < 25, cover
        # Typing a longer word into it: the box grows along the line.
        x = (friday[1] + friday[3]) / 2
        person.press_at(*person.on_page(x, y, **SHOWN))
        wait_until(lambda: (a := person.on_page(x, y, **SHOWN)) == (time.sleep(0.4) or person.on_page(x, y, **SHOWN)) and a, 10)
        person.press_at(*person.on_page(x, y, **SHOWN), repeat=2)
        app.wait_for("return !!document.querySelector('.text-annotation-editor')", 10)
        person.keys("ctrl+a")
        person.type("Saturday")
        person.press_at(*person.on_page(600, 450, **SHOWN))
        app.wait_for("return !document.querySelector('.text-annotation-editor')", 10)
        wait_until(lambda: app.execute("return window.__vellumo.annotations()")[1]["content"] == "Saturday", 10)
        save_with_keys(app, pdf)
    finally:
        app.close()

    text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    assert "Friday" not in text and text.count("Saturday") == 1, text
    content = [w[0] for w in content_words(pdf)]
    assert "Friday" not in content and "Payment" in content and "noon." in content, content
    [saturday] = annotation_words(pdf)
    assert saturday[0] == "Saturday" and abs(saturday[1] - friday[1]) < 1.5 and same_line(saturday, friday), \
        (saturday, friday)
    assert saturday[3] - saturday[1] > 3 * (saturday[4] - saturday[2]), saturday
