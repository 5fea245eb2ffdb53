"""Page work as a person waits for it, in the program's own window: merging 50
files of 40 pages (2,000 pages) and Bates numbers on 1,000 pages, each timed
from the real press on the dialog's button to the file written on disk, by the
pointer and keys (xdotool) and the file's own change on disk, polled every
10 ms. Merging: the files are added through the GTK chooser first (a person's
time, not timed); the press on "Merge" until the merged document's first page
is painted, then from Ctrl+S to the Save chooser shown (the bytes are made
first) and from Return in it to the file written. Bates:
the press on "Apply" until the dialog closes, then Ctrl+S to the file written.
Against `qpdf --empty --pages` and `qpdf --overlay` of a one-page label as
whole processes (reading, work, writing). One window, already started, as a
user's window is when they merge (the first run on each side is left out: it
warms what the rest reuse); the sides alternate (which goes first changes
every run), medians of five, each part of ours printed, the load printed.
Judges nothing; each written file is read back (its page count, and the
numbers in the Bates copy).

    /usr/bin/python3 bench/page_work_window.py [--short]   (after ./scripts/test.sh has built)

--short: ten times smaller, one run: a check that it runs (CI).
"""
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "e2e"))
from webdriver import Session  # noqa: E402
from xvfb import bench_display  # noqa: E402
from person import Person  # noqa: E402

BINARY = Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build")) / "vellumo"

def gs(path, pages, body):
    ps = path.with_suffix(".ps")
    ps.write_text(f"%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Helvetica findfont 11 scalefont setfont\n{body}\n")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={path}", str(ps)], check=True)
    return path


def timed(command):
    t = time.perf_counter()
    subprocess.run(command, check=True, capture_output=True)
    return time.perf_counter() - t


def pages_of(path):
    return int(subprocess.run(["qpdf", "--show-npages", str(path)], check=True, capture_output=True,
                              text=True).stdout)


def changed(path, before, timeout=600):
    """The moment (perf_counter) `path` is seen changed from `before` (its
    mtime_ns, or None when it did not exist), polled every 10 ms. A save
    writes a private copy and renames it over the file, so a change seen is a
    whole file."""
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        try:
            if os.stat(path).st_mtime_ns != before:
                return time.perf_counter()
        except FileNotFoundError:
            pass
        time.sleep(0.01)
    raise SystemExit(f"{path} was not written within {timeout} s")


def mtime(path):
    try:
        return os.stat(path).st_mtime_ns
    except FileNotFoundError:
        return None


def until(s, script, timeout=600):
    """The moment `script` first answers true in the window, polled every 10 ms."""
    deadline = time.perf_counter() + timeout
    while time.perf_counter() < deadline:
        if s.execute(script):
            return time.perf_counter()
        time.sleep(0.01)
    raise SystemExit(f"the window did not show `{script}` within {timeout} s")


def alternate(title, ours, peer, runs, short):
    """`ours()` answers its parts in seconds ({name: s}, with "all"); `peer()` its
    seconds. Alternating, which goes first changing every run; the first run of
    each left out unless `short`. Prints the medians with ours part by part."""
    mine, theirs, parts, loads = [], [], [], []
    for run in range(runs + (0 if short else 1)):
        loads.append(os.getloadavg()[0])
        for side in ((0, 1) if run % 2 == 0 else (1, 0)):
            if side == 0:
                r = ours()
                mine.append(r["all"])
                parts.append(r)
            else:
                theirs.append(peer())
    if not short:
        mine, theirs, parts, loads = mine[1:], theirs[1:], parts[1:], loads[1:]
    a, b = statistics.median(mine), statistics.median(theirs)
    mid = sorted(parts, key=lambda r: r["all"])[len(parts) // 2]
    shown = "".join(f"{k} {v * 1000:.0f}; " for k, v in mid.items() if k != "all")
    print(f"{title}, from the press, median of {len(mine)} alternating: ours {a * 1000:.0f} ms ({shown}"
          f"range {min(mine) * 1000:.0f}-{max(mine) * 1000:.0f}); peer {b * 1000:.0f} ms "
          f"(range {min(theirs) * 1000:.0f}-{max(theirs) * 1000:.0f}); ratio {a / b:.2f}x; load average "
          f"{min(loads):.1f}-{max(loads):.1f}", flush=True)


TABS = "return document.querySelectorAll('.gtk-tab').length"
PAGE_ONE = ("return !!document.querySelector('.pdf-page-wrapper[data-page=\"1\"] canvas.pdf-page-canvas')"
            "?.width")


def close_documents(s, person):
    """Closes every tab, answering "Don't Save" where one asks (nothing of a run is kept)."""
    from person import press_key
    while s.execute(TABS):
        count = s.execute(TABS)
        press_key(s, "ctrl+w")
        deadline = time.time() + 20
        while s.execute(TABS) == count and time.time() < deadline:
            if s.execute("return !!document.querySelector('[data-testid=save-confirm-discard]')"):
                person.press("[data-testid=save-confirm-discard]")
            time.sleep(0.05)


def remember_folder(s, person, file):
    """Chooses `file` in the merge dialog and closes it: the next chooser opens in its folder."""
    from conftest import wait_for_window
    from person import press_key, type_path_and_accept
    assert s.execute("return window.__vellumo.action('merge')")
    person.press("[data-testid=merge-add]", timeout=30)
    type_path_and_accept(s.env, wait_for_window(s.env, "Open"), file)
    until(s, "return document.querySelectorAll('[data-testid=merge-file]').length === 1", 60)
    press_key(s, "Escape")
    until(s, "return !document.querySelector('[data-testid=merge-modal]')", 30)


def merge_from_press(s, person, folder, out):
    """One merge as a person does it; answers its parts."""
    from conftest import wait_for_window, xdotool
    from person import press_key
    assert s.execute("return window.__vellumo.action('merge')")
    person.press("[data-testid=merge-add]", timeout=30)
    chooser = wait_for_window(s.env, "Open")
    # The chooser opens in the folder of the last file chosen (see remember_folder): every file in it at once.
    xdotool(s.env, "windowfocus", "--sync", chooser)
    # The chooser lists the folder a moment after it shows (untimed: the person's own time).
    time.sleep(2.5)
    xdotool(s.env, "key", "ctrl+a")
    time.sleep(0.3)
    xdotool(s.env, "key", "Return")
    files = len(list(folder.glob("*.pdf")))
    until(s, f"return document.querySelectorAll('[data-testid=merge-file]').length === {files}", 300)
    t0 = time.perf_counter()
    person.press("[data-testid=merge-run]")
    t1 = until(s, PAGE_ONE)
    # The file's bytes are made before the chooser asks where they go.
    t_save = time.perf_counter()
    press_key(s, "ctrl+s")
    saver = wait_for_window(s.env, "Save", 300)
    t_chooser = time.perf_counter()
    before = mtime(out)
    xdotool(s.env, "windowfocus", "--sync", saver)
    xdotool(s.env, "key", "--window", saver, "ctrl+a")
    time.sleep(0.3)
    xdotool(s.env, "type", "--delay", "10", str(out))
    time.sleep(0.3)
    t2 = time.perf_counter()
    xdotool(s.env, "key", "Return")
    t3 = changed(out, before)
    return {"merge to page 1": t1 - t0, "save to chooser": t_chooser - t_save, "write": t3 - t2,
            "all": (t1 - t0) + (t_chooser - t_save) + (t3 - t2)}


def bates_from_press(s, person, source, copy):
    """Bates numbers on a fresh copy as a person adds them; answers its parts."""
    from person import open_through_prompts, press_key
    import shutil
    shutil.copyfile(source, copy)
    subprocess.run([str(BINARY), str(copy)], env=s.env, timeout=60, check=True)
    open_through_prompts(s)
    until(s, PAGE_ONE, 120)
    person.menu("tools", "batesNumbering")
    until(s, "return !!document.querySelector('[data-testid=bates-modal]')", 30)
    person.fill("[data-testid=bates-prefix]", "ACME-")
    before = mtime(copy)
    t0 = time.perf_counter()
    person.press("[data-testid=bates-apply]")
    t1 = until(s, "return !document.querySelector('[data-testid=bates-modal]')")
    press_key(s, "ctrl+s")
    t2 = changed(copy, before)
    return {"apply": t1 - t0, "save": t2 - t1, "all": t2 - t0}


def main():
    short = "--short" in sys.argv
    runs = 1 if short else 5
    scale = 10 if short else 1
    tmp, xvfb, env = bench_display()
    try:
        files = max(2, 50 // scale)
        part = gs(tmp / "part.pdf", 40, "1 1 40 { /n exch def 1 1 40 { 14 mul 30 add 72 exch moveto "
                  "(Page text line for page ) show n 4 string cvs show } for showpage } for")
        folder = tmp / "parts"
        folder.mkdir()
        parts = []
        for i in range(files):
            p = folder / f"part{i:03}.pdf"
            p.write_bytes(part.read_bytes())
            parts.append(str(p))
        part.unlink()
        bates_pages = 1000 // scale
        pages = gs(tmp / "pages.pdf", bates_pages,
                   f"/Helvetica findfont 14 scalefont setfont 1 1 {bates_pages} "
                   "{ 72 700 moveto (Page ) show 5 string cvs show showpage } for")
        label = gs(tmp / "label.pdf", 1, "/Helvetica findfont 10 scalefont setfont 520 20 moveto (ACME-000001) show showpage")
        s = Session(str(BINARY), ["--automation"], env)
        try:
            s.wait_for("return !!(window.__vellumo && document.querySelector('#root').children.length)", 60)
            person = Person(s, env)
            # Saved beside the parts (and gone after each run): the next chooser opens there again.
            merged = folder / "merged.pdf"
            remember_folder(s, person, parts[0])

            def merge():
                r = merge_from_press(s, person, folder, merged)
                if pages_of(merged) != files * 40:
                    raise SystemExit(f"merge: the written file has {pages_of(merged)} pages")
                close_documents(s, person)
                merged.unlink()
                return r

            alternate(f"merge {files} files, {files * 40} pages (qpdf --empty --pages)", merge,
                      lambda: timed(["qpdf", "--empty", "--pages", *parts, "--", str(tmp / "qmerged.pdf")]),
                      runs, short)
            numbered = tmp / "numbered.pdf"

            def bates():
                r = bates_from_press(s, person, pages, numbered)
                text = subprocess.run(["pdftotext", "-f", str(bates_pages), "-l", str(bates_pages), str(numbered),
                                       "-"], capture_output=True, text=True).stdout
                if f"ACME-{bates_pages:06}" not in text or pages_of(numbered) != bates_pages:
                    raise SystemExit("Bates: the written file lacks its last number")
                close_documents(s, person)
                return r

            alternate(f"Bates on {bates_pages} pages (qpdf --overlay of a one-page label)", bates,
                      lambda: timed(["qpdf", str(pages), "--overlay", str(label), "--repeat=1", "--",
                                     str(tmp / "overlay.pdf")]), runs, short)
        finally:
            s.close()
    finally:
        xvfb.terminate()
        subprocess.run(["rm", "-rf", str(tmp)])


if __name__ == "__main__":
    main()
