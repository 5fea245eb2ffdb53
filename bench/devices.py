"""Overhead of the device commands in the real window, each against the same
program run directly on the same input, in the same run:

- per-page text recognition: `run_ocr` (the picture as Base64, the answer as
  JSON) against `tesseract PICTURE OUT --psm 3 tsv`;
- document conversion: `convert_document_to_pdf` of a .docx against
  `soffice --headless --convert-to pdf` (with its own fresh profile, as the
  command uses).

Prints medians and their ratio; judges nothing.

    /usr/bin/python3 bench/devices.py [RUNS]     (after the program is built)
"""
import base64
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "e2e"))
from webdriver import Session  # noqa: E402
from xvfb import start_xvfb  # noqa: E402


def timed_invoke(session, name, args):
    return session.execute_async(
        "const [name, args, done] = arguments; const a = performance.now();"
        "window.__vellumo.invoke(name, args).then(() => done(performance.now() - a),"
        " e => done({error: e}));", name, args)


def direct(argv):
    a = time.perf_counter()
    subprocess.run(argv, check=True, capture_output=True)
    return (time.perf_counter() - a) * 1000


def report(what, ours, theirs):
    o, t = statistics.median(ours), statistics.median(theirs)
    print(f"{what}: command {o:.0f} ms, program run directly {t:.0f} ms, ratio {o / t:.2f}")


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    tmp = Path(tempfile.mkdtemp(prefix="vellumo-bench-"))
    xvfb, display = start_xvfb()
    runtime = tmp / "run"
    runtime.mkdir(mode=0o700)
    env = dict(os.environ, DISPLAY=display, HOME=str(tmp), XDG_DATA_HOME=str(tmp / "data"),
               XDG_RUNTIME_DIR=str(runtime), NO_AT_BRIDGE="1", GDK_BACKEND="x11")
    s = Session(str(ROOT / "build" / "vellumo"), ["--automation"], env)
    try:
        s.wait_for("return !!window.__vellumo")
        page = tmp / "page.png"
        lines = " ".join(f"72 {720 - 30 * i} moveto (Line {i} of a scanned page with ordinary words) show"
                         for i in range(20))
        subprocess.run(["gs", "-q", "-dSAFER", "-sDEVICE=pnggray", "-r300", "-o", str(page), "-c",
                        f"/Helvetica findfont 18 scalefont setfont {lines} showpage"], check=True)
        picture = base64.b64encode(page.read_bytes()).decode()
        args = {"imageBase64": picture, "width": 2550, "height": 3300, "languages": ["eng"]}
        timed_invoke(s, "run_ocr", args)  # the first call finds the program
        ours = [timed_invoke(s, "run_ocr", args) for _ in range(runs)]
        theirs = [direct(["tesseract", str(page), str(tmp / "out"), "--psm", "3", "tsv"]) for _ in range(runs)]
        report("OCR of one 300 dpi page", ours, theirs)

        text = tmp / "letter.txt"
        text.write_text("".join(f"Line {i} of a letter\n" for i in range(200)))
        subprocess.run(["soffice", f"-env:UserInstallation=file://{tmp}/p0", "--headless", "--convert-to", "docx",
                        "--outdir", str(tmp), str(text)], check=True, capture_output=True)
        docx = base64.b64encode((tmp / "letter.docx").read_bytes()).decode()
        ours = [timed_invoke(s, "convert_document_to_pdf", {"data": docx, "filename": "letter.docx"})
                for _ in range(runs)]
        theirs = []
        for i in range(runs):
            theirs.append(direct(["soffice", f"-env:UserInstallation=file://{tmp}/p{i + 1}", "--headless",
                                  "--convert-to", "pdf", "--outdir", str(tmp / f"o{i}"), str(tmp / "letter.docx")]))
        report("convert_document_to_pdf of a 200-line .docx", ours, theirs)
    finally:
        s.close()
        xvfb.terminate()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
