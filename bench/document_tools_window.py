"""Document tools as the program does them, in its own web view, each from the
input file read through the back end to the output file written, beside the
peer as a whole process (reading, work, writing) in the same run:
- signing a 100 MB file (the document opened, written as a save writes it and
  signed, as the signing dialog does; the certificate file read through the
  back end) against `pdfsig -add-signature` with a test certificate in an NSS
  database made for the run;
- checking that file's signature (the digest of the signed ranges made by the
  back end's command, the bytes named by the back end rather than sent again)
  against `pdfsig -no-ocsp`;
- Save & Flatten of 50 pages carrying 1,000 annotations, drawn in the session
  (records made in the window over the file without them) and read back from
  the file saved with them, against `qpdf --generate-appearances
  --flatten-annotations=all` of that saved file.
Each result is read back: pdfsig verifies our signature, our check answers
"intact", and the flattened copy passes `qpdf --check`, has no annotations
left, every page's text and size unchanged and the marks' words in the pages.
One window, already started (its first run of each case is left out, as the
peer's first run warms the file cache the same way); the sides alternate,
medians of five, ours stage by stage (read, open, work, write), the load
printed. Judges nothing.

    /usr/bin/python3 bench/document_tools_window.py [--short]   (after ./scripts/test.sh has built)

--short: a 10 MB file and 5 pages, one run: a check that it runs (CI).
"""
import json
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from page_work_window import BINARY, Session, bench_display, compare, gs, pages_of, timed  # noqa: E402

# Reads `path` as the program reads a file it opens; the certificate as its
# chooser reads one. Answers the stages in seconds, as `compare` takes them.
SIGN = """
const [path, certificate, password, out, done] = arguments;
(async () => {
  const { invoke } = window.__vellumo;
  const core = await window.__vellumo.documentCore();
  const { signPdf } = await window.__vellumo.signatures();
  const t0 = performance.now();
  const input = await invoke('read_pdf_file', { path });
  const p12Data = await invoke('read_file_bytes', { path: certificate });
  const t1 = performance.now();
  const doc = await core.loadPDFDocument(input, path.split('/').pop(), path);
  const t2 = performance.now();
  const saved = await core.savePDF(doc.data, doc.pages, new Map(), doc.outline);
  const signed = await signPdf(saved, { p12Data, password });
  const t3 = performance.now();
  await invoke('write_pdf_file', { path: out, data: signed });
  const t4 = performance.now();
  done({ read: (t1 - t0) / 1000, open: (t2 - t1) / 1000, work: (t3 - t2) / 1000, write: (t4 - t3) / 1000,
         all: (t4 - t0) / 1000 });
})().catch((e) => done({ error: String(e) }));
"""

CHECK = """
const [path, done] = arguments;
(async () => {
  const { invoke } = window.__vellumo;
  const { validateSignatures, backEndRangeDigests } = await window.__vellumo.signatures();
  const t0 = performance.now();
  const input = await invoke('read_pdf_file', { path });
  const t1 = performance.now();
  const checks = await validateSignatures(input, backEndRangeDigests);
  const t2 = performance.now();
  done({ read: (t1 - t0) / 1000, work: (t2 - t1) / 1000, all: (t2 - t0) / 1000,
         statuses: checks.map((c) => c.status) });
})().catch((e) => done({ error: String(e) }));
"""

# `drawn`: the records made in the window over the file, as if drawn in this
# session; else those read back from the file. `mark` writes the file saved
# with them instead of flattening (untimed: the fixture).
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
    for (const [page, list] of flattenRecords(doc.pageCount, core.ANNOTATION_TYPES))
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

        def pdfsig_valid(r):
            out = run(["pdfsig", "-nssdir", nss, "-no-ocsp", str(signed)])
            if "Signature Validation: Signature is Valid." not in out:
                raise SystemExit(f"pdfsig does not find our signature valid:\n{out}")

        def intact(r):
            if r["statuses"] != ["intact"]:
                raise SystemExit(f"our check of the signed file answers {r['statuses']}")

        def flattened(r):
            if r["marks"] != 1000:
                raise SystemExit(f"the flatten had {r['marks']} annotations, not 1,000")
            subprocess.run(["qpdf", "--check", str(flat)], check=True, capture_output=True)
            texts, sizes, annots = page_facts(flat)
            if annots or sizes != before_sizes or len(texts) != len(before_texts):
                raise SystemExit(f"flattened copy: {annots} annotations left, {len(sizes)} pages")
            for n, (was, now) in enumerate(zip(before_texts, texts), 1):
                if any(line.strip() not in now for line in was.splitlines() if line.strip()):
                    raise SystemExit(f"flattened copy: page {n}'s own text changed")
            if "Annotation number" not in "".join(texts):
                raise SystemExit("flattened copy: the marks' words are not in the pages")

        s = Session(str(BINARY), ["--automation"], env)
        try:
            s.wait_for("return !!window.__vellumo")
            r = s.execute_async(FLATTEN, str(pages), str(marked), True, True)
            if "error" in r:
                raise SystemExit(f"saving the marks: {r['error']}")
            compare(s, f"signing {size} MB (pdfsig -add-signature)", SIGN,
                    [str(big), str(tmp / "b.p12"), "pw", str(signed)], pdfsig_valid,
                    lambda: timed(["pdfsig", "-nssdir", nss, "-add-signature", "-nick", "bench", str(big),
                                   str(tmp / "nss-signed.pdf")]), runs, short)
            compare(s, f"checking {size} MB signed, the back end's digest (pdfsig -no-ocsp)", CHECK,
                    [str(signed)], intact, lambda: timed(["pdfsig", "-nssdir", nss, "-no-ocsp", str(signed)]),
                    runs, short)
            peer = ["qpdf", "--generate-appearances", "--flatten-annotations=all", str(marked), str(tmp / "qflat.pdf")]
            for drawn, how in ((True, "drawn in the session"), (False, "read back from the file")):
                compare(s, f"Save & Flatten {flat_pages} pages, 1,000 annotations {how} "
                        "(qpdf --generate-appearances --flatten-annotations=all of the file saved with them)",
                        FLATTEN, [str(marked if not drawn else pages), str(flat), drawn, False], flattened,
                        lambda: timed(peer), runs, short)
            if pages_of(tmp / "qflat.pdf") != flat_pages:
                raise SystemExit("the peer's flattened copy lost pages")
        finally:
            s.close()
    finally:
        xvfb.terminate()
        subprocess.run(["rm", "-rf", str(tmp)])


if __name__ == "__main__":
    main()
