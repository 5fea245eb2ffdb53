"""Printing an XFA form: a hand-built form of 20 letter pages (each with a
caption and two text fields), laid out by the viewer and turned into the
printable PDF the print flow sends (each page pictured at 3x, JPEG 0.95),
against `pdftoppm -r 216` (the same pixel size) of the same 20 pages of that
printable PDF in the same run, as a ratio. Prints figures; judges nothing.

    /usr/bin/python3 bench/xfa_print.py [--short]   (after ./scripts/test.sh has built)

--short: one run of 2 pages, only to show that the benchmark runs (CI).
"""
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "e2e"))
from webdriver import Session  # noqa: E402
from xvfb import bench_display  # noqa: E402
from test_xfa_forms import xfa_pdf  # noqa: E402

BINARY = Path(os.environ.get("VELLUMO_BUILD_DIR", ROOT / "build")) / "vellumo"

TEMPLATE = """<template xmlns="http://www.xfa.org/schema/xfa-template/3.3/">
<subform name="form1" layout="tb" locale="en_US">
<pageSet><pageArea name="P" id="P"><contentArea x="0.25in" y="0.25in" w="8in" h="10.5in"/>
<medium stock="letter" short="8.5in" long="11in"/></pageArea></pageSet>
<subform name="sheet" w="8in" h="10.4in" layout="position"><occur min="1" max="-1"/>
<draw x="0.5in" y="0.3in" w="6in" h="0.5in"><value><text>Order sheet</text></value>
<font typeface="Helvetica" size="18pt"/></draw>
<field name="who" x="0.5in" y="1in" w="5in" h="0.4in"><ui><textEdit/></ui>
<caption reserve="1in"><value><text>Name</text></value></caption></field>
<field name="what" x="0.5in" y="1.6in" w="5in" h="0.4in"><ui><textEdit/></ui>
<caption reserve="1in"><value><text>Item</text></value></caption></field>
</subform></subform></template>"""


def xfa_form(path, pages):
    data = "".join(f"<sheet><who>Person {i}</who><what>Item {i}</what></sheet>" for i in range(pages))
    return xfa_pdf(path, TEMPLATE, '<xfa:datasets xmlns:xfa="http://www.xfa.org/schema/xfa-data/1.0/"><xfa:data>'
                   "<form1>" + data + "</form1></xfa:data></xfa:datasets>")


# In the web view: the viewer of the open form (the root component's), its
# printable PDF timed and written to `out`; answers [milliseconds, pages].
PRINT = """
const [out, done] = arguments;
(async () => {
  const host = document.querySelector('#root');
  const viewer = host._vnode.component.refs.viewer;
  const id = host.__vue_app__.config.globalProperties.$pinia._s.get('app').activeDocument.id;
  const t = performance.now();
  const bytes = await viewer.printableXfa(id);
  const ms = performance.now() - t;
  await window.__vellumo.invoke('write_pdf_file', {path: out, data: bytes});
  done([ms, 0]);
})().catch(e => done(String(e)));
"""


def main():
    short = "--short" in sys.argv
    runs, pages = (1, 2) if short else (3, 20)
    tmp, xvfb, env = bench_display()
    try:
        form = xfa_form(tmp / "form.pdf", pages)
        printed = tmp / "printed.pdf"
        ours, peer = [], []
        s = Session(str(BINARY), ["--automation", str(form)], env)
        try:
            s.wait_for("return !!window.__vellumo")
            s.wait_for("document.querySelector('[data-testid=security-proceed]')?.click();"
                       "return !!document.querySelector('.xfa-page input')", 60)
            for _ in range(runs):
                answer = s.execute_async(PRINT, str(printed))
                if not isinstance(answer, list):
                    raise SystemExit(f"could not print the form: {answer}")
                ours.append(answer[0] / 1000)
                t = time.perf_counter()
                subprocess.run(["pdftoppm", "-r", "216", "-jpeg", str(printed), str(tmp / "page")],
                               check=True, capture_output=True)
                peer.append(time.perf_counter() - t)
        finally:
            s.close()
        count = subprocess.run(["qpdf", "--show-npages", str(printed)], capture_output=True, text=True,
                               check=True).stdout.strip()
        a, b = statistics.median(ours), statistics.median(peer)
        print(f"XFA form of {count} pages: printable copy {a:.2f} s; pdftoppm -r 216 of it {b:.2f} s; "
              f"ratio {a / b:.2f}x")
    finally:
        xvfb.terminate()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
