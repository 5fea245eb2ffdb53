"""Document tools as a person waits for them, in the program's own window, each
timed from the real press (pointer and keys through xdotool) to what the
person waits for, beside the peer as a whole process (reading, work, writing)
in the same run:
- signing a 100 MB file: from the press on "Sign" to the Save chooser shown,
  and from Return in it to the signed file written (the certificate chosen
  and the password typed first, untimed), against `pdfsig -add-signature`
  with a test certificate in an NSS database made for the run;
- checking that file's signature: from the press on the menu entry to the
  verdict shown, against `pdfsig -no-ocsp`;
- Save & Flatten of 50 pages carrying 1,000 annotations read back from the
  file saved with them: from the press on the menu entry to the Save chooser
  shown (the copy is made first), and from Return in it to the file written,
  against `qpdf --generate-appearances --flatten-annotations=all`.
Each result is read back: pdfsig verifies our signature, our check answers
"intact", and the flattened copy passes `qpdf --check`, has no annotations
left, every page's text and size unchanged and the marks' words in the pages.
One window, already started (its first run of each case is left out, as the
peer's first run warms the file cache the same way); the sides alternate,
medians of five, ours part by part, the load printed. Judges nothing.

    /usr/bin/python3 bench/document_tools_window.py [--short]   (after ./scripts/test.sh has built)

--short: a 10 MB file and 5 pages, one run: a check that it runs (CI).
"""
import json
import os
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from page_work_window import (BINARY, PAGE_ONE, Session, alternate, bench_display, changed, close_documents,  # noqa: E402
                              gs, mtime, pages_of, timed, until)
from conftest import wait_for_window, xdotool  # noqa: E402
from person import Person, open_through_prompts, press_key, type_path_and_accept  # noqa: E402

# The fixture: the records made in the window over the file, as if drawn in
# this session, and the file saved with them (untimed). No redaction marks:
# those ask first, and applying them is other work than the peer's.
FLATTEN = """
const [path, out, drawn, mark, done] = arguments;
(async () => {
  const { invoke } = window.__vellumo;
  const core = await window.__vellumo.documentCore();
  const { saveFlattenedPDF } = await window.__vellumo.flatten();
  const t0 = performance.now();
  const input = await invoke('read_pdf_file', { path });
  const t1 = performance.now();
  const doc = await core.loadPDFDocument(input, path.split('/').pop(), path);
  if (drawn)
    for (const [page, list] of flattenRecords(doc.pageCount, core.ANNOTATION_TYPES.filter((t) => t !== 'redaction')))
      doc.pages[page - 1].annotations = list;
  const annotations = new Map();
  for (const page of doc.pages)
    if (page.annotations.length > 0) annotations.set(page.pageNumber, page.annotations);
  const t2 = performance.now();
  const bytes = mark
    ? await core.savePDF(doc.data, doc.pages, annotations, doc.outline)
    : await saveFlattenedPDF(doc.data, doc.pages, annotations, { outline: doc.outline, keepRedactionMarks: false });
  const t3 = performance.now();
  await invoke('write_pdf_file', { path: out, data: bytes });
  const t4 = performance.now();
  done({ read: (t1 - t0) / 1000, open: (t2 - t1) / 1000, work: (t3 - t2) / 1000, write: (t4 - t3) / 1000,
         all: (t4 - t0) / 1000, marks: [...annotations.values()].reduce((n, list) => n + list.length, 0) });
})().catch((e) => done({ error: String(e) }));
""" + (Path(__file__).resolve().parent / "flatten_records.mjs").read_text().replace("export function", "function")


def run(command, **kw):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kw).stdout


def page_facts(path):
    """Per page: its text (pdftotext) and its size (qpdf --json), and how many
    annotations the pages still carry."""
    info = json.loads(run(["qpdf", "--json=2", "--json-key=pages", "--json-key=qpdf", str(path)]))
    objects = info["qpdf"][1]

    def value(v):  # an object itself, or the one a reference names
        return objects.get(f"obj:{v}", {}).get("value", v) if isinstance(v, str) and v.endswith(" R") else v
    sizes, annots = [], 0
    for page in info["pages"]:
        d = value(page["object"])
        sizes.append(value(d.get("/MediaBox")))
        annots += len(value(d.get("/Annots", [])))
    texts = run(["pdftotext", "-layout", str(path), "-"]).split("\f")[:len(sizes)]
    return texts, sizes, annots


def main():
    short = "--short" in sys.argv
    runs = 1 if short else 5
    size = 10 if short else 100
    flat_pages = 5 if short else 50
    tmp, xvfb, env = bench_display()
    try:
        label = gs(tmp / "label.pdf", 1, "520 20 moveto (ACME-000001) show showpage")
        (tmp / "noise.bin").write_bytes(os.urandom(size << 20))
        big = tmp / "big.pdf"
        run(["qpdf", str(label), "--add-attachment", str(tmp / "noise.bin"), "--", str(big)])
        run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "k.pem", "-out", "c.pem",
             "-subj", "/CN=Bench", "-days", "2"], cwd=tmp)
        run(["openssl", "pkcs12", "-export", "-inkey", "k.pem", "-in", "c.pem", "-name", "bench", "-out", "b.p12",
             "-passout", "pass:pw"], cwd=tmp)
        nss = f"sql:{tmp}"
        run(["certutil", "-N", "-d", nss, "--empty-password"])
        run(["pk12util", "-i", "b.p12", "-d", nss, "-W", "pw"], cwd=tmp)
        print(f"large file: {big.stat().st_size / 1048576:.1f} MB", flush=True)

        pages = gs(tmp / "pages.pdf", flat_pages,
                   f"1 1 {flat_pages} {{ /n exch def 1 1 40 {{ 14 mul 30 add 72 exch moveto "
                   "(Page text line for page ) show n 4 string cvs show } for showpage } for")
        before_texts, before_sizes, _ = page_facts(pages)
        signed, flat, marked = tmp / "signed.pdf", tmp / "flat.pdf", tmp / "marked.pdf"

        s = Session(str(BINARY), ["--automation"], env)
        try:
            s.wait_for("return !!(window.__vellumo && document.querySelector('#root').children.length)", 60)
            r = s.execute_async(FLATTEN, str(pages), str(marked), True, True)
            if "error" in r or r["marks"] != 1000:
                raise SystemExit(f"saving the marks: {r.get('error', r['marks'])}")
            person = Person(s, env)

            def opened(path):
                subprocess.run([str(BINARY), str(path)], env=env, timeout=60, check=True)
                open_through_prompts(s)
                until(s, PAGE_ONE, 120)

            def save_as(target):
                """Types `target` into the Save chooser; answers the moment of Return and the file's mtime before."""
                saver = wait_for_window(env, "Save", 300)
                xdotool(env, "windowfocus", "--sync", saver)
                xdotool(env, "key", "--window", saver, "ctrl+a")
                time.sleep(0.3)
                xdotool(env, "type", "--delay", "10", str(target))
                time.sleep(0.3)
                before = mtime(target)
                t = time.perf_counter()
                xdotool(env, "key", "Return")
                return t, before

            def sign():
                signed.unlink(missing_ok=True)
                opened(big)
                person.menu("tools", "digitalSignature")
                person.press("[data-testid=sign-choose-cert]", timeout=60)
                type_path_and_accept(env, wait_for_window(env, "Open Certificate"), tmp / "b.p12")
                person.fill("[data-testid=sign-password]", "pw")
                # An invisible signature, as pdfsig makes: no stamp to place.
                if s.execute("return document.querySelector('[data-testid=sign-stamp]').checked"):
                    person.press("[data-testid=sign-stamp]")
                t0 = time.perf_counter()
                person.press("[data-testid=sign-submit]")
                wait_for_window(env, "Save", 300)
                t1 = time.perf_counter()
                t2, before = save_as(signed)
                t3 = changed(signed, before)
                out = run(["pdfsig", "-nssdir", nss, "-no-ocsp", str(signed)])
                if "Signature Validation: Signature is Valid." not in out:
                    raise SystemExit(f"pdfsig does not find our signature valid:\n{out}")
                close_documents(s, person)
                return {"sign to chooser": t1 - t0, "write": t3 - t2, "all": (t1 - t0) + (t3 - t2)}

            def check():
                opened(signed)
                person.open_menu("tools", "digitalSignature")
                t0 = time.perf_counter()
                person.press("[data-item=digitalSignature]", timeout=5)
                t1 = until(s, "return !!document.querySelector('[data-testid=signature-status]')", 300)
                status = s.execute("return document.querySelector('[data-testid=signature-item]').textContent")
                press_key(s, "Escape")
                close_documents(s, person)
                if "Bench" not in status:
                    raise SystemExit(f"our check of the signed file shows {status!r}")
                return {"all": t1 - t0}

            def flatten():
                flat.unlink(missing_ok=True)
                opened(marked)
                # The copy is made before the chooser asks where it goes.
                person.open_menu("file", "saveFlatten")
                t0 = time.perf_counter()
                person.press("[data-item=saveFlatten]", timeout=5)
                wait_for_window(env, "Save", 300)
                t1 = time.perf_counter()
                t2, before = save_as(flat)
                t3 = changed(flat, before)
                close_documents(s, person)
                subprocess.run(["qpdf", "--check", str(flat)], check=True, capture_output=True)
                texts, sizes, annots = page_facts(flat)
                if annots or sizes != before_sizes or len(texts) != len(before_texts):
                    raise SystemExit(f"flattened copy: {annots} annotations left, {len(sizes)} pages")
                for n, (was, now) in enumerate(zip(before_texts, texts), 1):
                    if any(line.strip() not in now for line in was.splitlines() if line.strip()):
                        raise SystemExit(f"flattened copy: page {n}'s own text changed")
                if "Annotation" not in "".join(texts):
                    raise SystemExit("flattened copy: the marks' words are not in the pages")
                return {"flatten to chooser": t1 - t0, "write": t3 - t2, "all": (t1 - t0) + (t3 - t2)}

            alternate(f"signing {size} MB (pdfsig -add-signature)", sign,
                      lambda: timed(["pdfsig", "-nssdir", nss, "-add-signature", "-nick", "bench", str(big),
                                     str(tmp / "nss-signed.pdf")]), runs, short)
            alternate(f"checking {size} MB signed (pdfsig -no-ocsp)", check,
                      lambda: timed(["pdfsig", "-nssdir", nss, "-no-ocsp", str(signed)]), runs, short)
            peer = ["qpdf", "--generate-appearances", "--flatten-annotations=all", str(marked), str(tmp / "qflat.pdf")]
            alternate(f"Save & Flatten {flat_pages} pages, 1,000 annotations read back from the file "
                      "(qpdf --generate-appearances --flatten-annotations=all of the file saved with them)",
                      flatten, lambda: timed(peer), runs, short)
            if pages_of(tmp / "qflat.pdf") != flat_pages:
                raise SystemExit("the peer's flattened copy lost pages")
        finally:
            s.close()
    finally:
        xvfb.terminate()
        subprocess.run(["rm", "-rf", str(tmp)])


if __name__ == "__main__":
    main()
