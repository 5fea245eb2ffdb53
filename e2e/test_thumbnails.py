"""Sidebar thumbnails of a long Ghostscript document in the real window: the
sidebar scrolled with the mouse wheel over it, the thumbnails in view are
drawn by the back end and match pdftoppm's own picture of their page (grey
levels compared with a tolerance), landscape pages included; pages scrolled
past are not all drawn. (A rectangle drawn in the session showing on its
thumbnail is test_page_sidebar.py's.)"""
import subprocess
import time

from conftest import start, wait_until, xdotool
from test_main_road import open_through_prompts, wait_for_picture
from test_page_sidebar import client_rect
from person import pointer_offset, window_of

PAGES = 240

# The thumbnails in the sidebar's view, each as grey levels with its page
# number and the kind of its address ("blob:" when the back end drew it).
IN_VIEW_JS = """
const [done] = arguments;
const list = document.querySelector('.page-sidebar-content');
const box = list.getBoundingClientRect();
const out = [];
for (const e of list.querySelectorAll('.page-thumbnail')) {
  const r = e.getBoundingClientRect();
  if (r.bottom <= box.top || r.top >= box.bottom) continue;
  const img = e.querySelector('img');
  if (!img || !img.complete || !img.naturalWidth) { done(null); return; }
  const c = document.createElement('canvas');
  c.width = img.naturalWidth; c.height = img.naturalHeight;
  const ctx = c.getContext('2d');
  ctx.drawImage(img, 0, 0);
  const d = ctx.getImageData(0, 0, c.width, c.height).data;
  const grey = [];
  for (let i = 0; i < d.length; i += 4) grey.push(Math.round((d[i] + d[i + 1] + d[i + 2]) / 3));
  out.push({page: Number(e.dataset.pageNumber), kind: img.src.slice(0, 5), width: c.width, height: c.height, grey});
}
done(out.length ? {scrollTop: list.scrollTop, pictures: out} : null);
"""


def long_pdf(path):
    """Ghostscript's document: "Page n" and a box whose place moves with n, every
    third page landscape."""
    ps = path.with_suffix(".ps")
    ps.write_text("%!PS\n/Helvetica findfont 40 scalefont setfont\n"
                  f"1 1 {PAGES} {{ /n exch def n 3 mod 0 eq {{ << /PageSize [792 612] >> }} "
                  "{ << /PageSize [612 792] >> } ifelse setpagedevice "
                  "0 0 0 setrgbcolor 60 500 moveto (Page ) show n 4 string cvs show "
                  "0.15 0.35 0.8 setrgbcolor n 5 mod 90 mul 40 add 60 150 300 rectfill showpage } for\n")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def pdftoppm_grey(pdf, page, width, tmp_path):
    """pdftoppm's picture of the page, `width` pixels across, as grey levels."""
    root = tmp_path / f"peer{page}"
    subprocess.run(["pdftoppm", "-f", str(page), "-l", str(page), "-scale-to-x", str(width), "-scale-to-y", "-1",
                    "-gray", "-singlefile", str(pdf), str(root)], check=True)
    data = root.with_suffix(".pgm").read_bytes()
    # P5 <width> <height> 255 then the pixels.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start_at = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start_at:at])
    return int(fields[1]), int(fields[2]), list(data[at + 1:])


def test_thumbnails_scrolled_to_are_drawn_by_the_back_end_as_pdftoppm_draws_them(app_env, tmp_path):
    pdf = long_pdf(tmp_path / "long.pdf")
    app = start(app_env, str(pdf))
    try:
        open_through_prompts(app)
        wait_for_picture(app)
        first = wait_until(lambda: app.execute_async(IN_VIEW_JS), 30)
        assert [p["page"] for p in first["pictures"]][0] == 1
        window = window_of(app)
        offset = pointer_offset(app, app_env, window)
        left, top, width, height = client_rect(app, ".page-sidebar-content")
        xdotool(app_env, "mousemove", "--window", window, str(round(left + width / 2 + offset[0])),
                str(round(top + height / 2 + offset[1])))
        # The wheel turned over the sidebar, a long way down.
        for _ in range(6):
            xdotool(app_env, "click", "--repeat", "25", "--delay", "5", "5")
        # Once the wheel's scroll has come to rest (what is in view while it
        # runs may already be drawn), the thumbnails in view are drawn.
        scroll_top = "return document.querySelector('.page-sidebar-content').scrollTop"

        def at_rest():
            before = app.execute(scroll_top)
            time.sleep(0.5)
            return before > 5000 and app.execute(scroll_top) == before
        wait_until(at_rest, 30)
        seen = wait_until(lambda: app.execute_async(IN_VIEW_JS), 30)
        numbers = [p["page"] for p in seen["pictures"]]
        assert min(numbers) > 40, numbers
        assert any(n % 3 == 0 for n in numbers), numbers
        # Pages scrolled past quickly were not all drawn.
        drawn = app.execute("return [...document.querySelectorAll('.page-thumbnail img')].length")
        assert drawn < PAGES
        for picture in seen["pictures"]:
            n = picture["page"]
            assert picture["kind"] == "blob:", (n, picture["kind"])
            w, h, grey = pdftoppm_grey(pdf, n, picture["width"], tmp_path)
            assert (picture["width"], picture["height"]) == (w, h), n
            if n % 3 == 0:
                assert w > h, n
            diffs = sorted(abs(a - b) for a, b in zip(picture["grey"], grey))
            mean = sum(diffs) / len(diffs)
            # JPEG's loss only: the same pixels within a few levels on average,
            # and nine in ten within a tenth of the range.
            assert mean < 4, (n, mean)
            assert diffs[len(diffs) * 9 // 10] < 26, (n, diffs[len(diffs) * 9 // 10])
        # Another page's picture differs clearly (the comparison can tell).
        other = numbers[0] + 3  # the same shape, its box elsewhere
        w, h, grey = pdftoppm_grey(pdf, other, seen["pictures"][0]["width"], tmp_path)
        mine = seen["pictures"][0]["grey"]
        assert sum(abs(a - b) for a, b in zip(mine, grey)) / len(grey) > 8
    finally:
        app.close()
