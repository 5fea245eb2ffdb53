"""Page work as the program does it, in its own web view: merging 50 files
of 40 pages (2,000 pages) and Bates numbers on 1,000 pages, each from the
request to the written file (the files read through the back end's command
as the merge dialog reads them when they are added, the work in the page, the
result written through the back end's command as a save writes it), against
`qpdf --empty --pages` and `qpdf --overlay` of a one-page label as whole
processes (reading, work, writing). One window, already started and with the
tools' code loaded, as a user's window is when they merge (its first run is
left out, as the peer's first run warms the file cache the same way); the
sides alternate (which goes first changes every run), medians of five, the
load printed. Judges nothing.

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

BINARY = Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build")) / "vellumo"

MERGE = """
const [paths, out, done] = arguments;
(async () => {
  const { invoke } = window.__vellumo;
  const { mergeFiles } = await window.__vellumo.pageOperations();
  const t0 = performance.now();
  const sources = [];
  for (const path of paths)
    sources.push({ name: path.split('/').pop(), data: await invoke('read_pdf_file', { path }), type: 'pdf' });
  const t1 = performance.now();
  const bytes = await mergeFiles(sources);
  const t2 = performance.now();
  await invoke('write_pdf_file', { path: out, data: bytes });
  const t3 = performance.now();
  done({ read: (t1 - t0) / 1000, work: (t2 - t1) / 1000, write: (t3 - t2) / 1000, all: (t3 - t0) / 1000 });
})().catch((e) => done({ error: String(e) }));
"""

BATES = """
const [path, out, done] = arguments;
(async () => {
  const { invoke } = window.__vellumo;
  const { applyBatesNumbers } = await window.__vellumo.bates();
  const t0 = performance.now();
  const input = await invoke('read_pdf_file', { path });
  const t1 = performance.now();
  const { bytes } = await applyBatesNumbers(input, { prefix: 'ACME-', suffix: '', start: 1, digits: 6,
    position: 'footer', align: 'right', fontSize: 10 });
  const t2 = performance.now();
  await invoke('write_pdf_file', { path: out, data: bytes });
  const t3 = performance.now();
  done({ read: (t1 - t0) / 1000, work: (t2 - t1) / 1000, write: (t3 - t2) / 1000, all: (t3 - t0) / 1000 });
})().catch((e) => done({ error: String(e) }));
"""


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


def compare(s, title, script, args, check, peer, runs, short):
    """Runs `script` in the window (it answers its stages: read, open, work,
    write, those it has, and all, in seconds; or error) and `peer()` (its seconds) alternately, which
    goes first changing every run; `check(result)` looks at what ours wrote
    after each run. Prints the medians, ours stage by stage, with the load.
    Without `short` one run more is made first and left out on both sides: it
    warms what the rest reuse. Answers (ours, peer) in seconds, the runs kept."""
    ours, theirs, stages, loads = [], [], [], []
    for run in range(runs + (0 if short else 1)):
        loads.append(os.getloadavg()[0])
        for side in ((0, 1) if run % 2 == 0 else (1, 0)):
            if side == 0:
                r = s.execute_async(script, *args)
                if "error" in r:
                    raise SystemExit(f"{title}: {r['error']}")
                check(r)
                ours.append(r["all"])
                stages.append(r)
            else:
                theirs.append(peer())
    if not short:
        ours, theirs, stages, loads = ours[1:], theirs[1:], stages[1:], loads[1:]
    a, b = statistics.median(ours), statistics.median(theirs)
    mid = sorted(stages, key=lambda r: r["all"])[len(stages) // 2]
    parts = ", ".join(f"{k} {mid[k] * 1000:.0f}" for k in ("read", "open", "work", "write") if k in mid)
    print(f"{title}, in the window, median of {len(ours)} alternating: ours {a * 1000:.0f} ms ({parts}; "
          f"range {min(ours) * 1000:.0f}-{max(ours) * 1000:.0f}); peer {b * 1000:.0f} ms "
          f"(range {min(theirs) * 1000:.0f}-{max(theirs) * 1000:.0f}); ratio {a / b:.2f}x; load average "
          f"{min(loads):.1f}-{max(loads):.1f}", flush=True)
    return ours, theirs


def main():
    short = "--short" in sys.argv
    runs = 1 if short else 5
    scale = 10 if short else 1
    tmp, xvfb, env = bench_display()
    try:
        files = max(2, 50 // scale)
        part = gs(tmp / "part.pdf", 40, "1 1 40 { /n exch def 1 1 40 { 14 mul 30 add 72 exch moveto "
                  "(Page text line for page ) show n 4 string cvs show } for showpage } for")
        parts = []
        for i in range(files):
            p = tmp / f"part{i}.pdf"
            p.write_bytes(part.read_bytes())
            parts.append(str(p))
        bates_pages = 1000 // scale
        pages = gs(tmp / "pages.pdf", bates_pages,
                   f"/Helvetica findfont 14 scalefont setfont 1 1 {bates_pages} "
                   "{ 72 700 moveto (Page ) show 5 string cvs show showpage } for")
        label = gs(tmp / "label.pdf", 1, "/Helvetica findfont 10 scalefont setfont 520 20 moveto (ACME-000001) show showpage")
        cases = [
            (f"merge {files} files, {files * 40} pages (qpdf --empty --pages)",
             MERGE, [parts, str(tmp / "merged.pdf")], tmp / "merged.pdf", files * 40,
             ["qpdf", "--empty", "--pages", *parts, "--", str(tmp / "qmerged.pdf")]),
            (f"Bates on {bates_pages} pages (qpdf --overlay of a one-page label)",
             BATES, [str(pages), str(tmp / "bates.pdf")], tmp / "bates.pdf", bates_pages,
             ["qpdf", str(pages), "--overlay", str(label), "--repeat=1", "--", str(tmp / "overlay.pdf")]),
        ]
        s = Session(str(BINARY), ["--automation"], env)
        try:
            s.wait_for("return !!window.__vellumo")
            for title, script, args, out, expected, peer in cases:
                def pages_written(r, out=out, expected=expected, title=title):
                    if pages_of(out) != expected:
                        raise SystemExit(f"{title}: the written file has {pages_of(out)} pages")
                compare(s, title, script, args, pages_written, lambda peer=peer: timed(peer), runs, short)
        finally:
            s.close()
    finally:
        xvfb.terminate()
        subprocess.run(["rm", "-rf", str(tmp)])


if __name__ == "__main__":
    main()
