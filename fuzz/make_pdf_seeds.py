#!/usr/bin/env python3
"""Writes the seeds of the PDF fuzz targets into a folder: small documents made
here and by qpdf and Ghostscript, with the attack shapes the tools must survive
(deep page and name trees, tangled page trees, an unreadable catalog, unknown
security handlers and revisions, attachments, scripts chained behind other
actions, XFA)."""
import subprocess
import sys
import zlib
from pathlib import Path

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)


def raw(objects, trailer="/Root 1 0 R"):
    body = b"%PDF-1.7\n"
    offsets = []
    for i, o in enumerate(objects, 1):
        offsets.append(len(body))
        body += b"%d 0 obj\n" % i + (o if isinstance(o, bytes) else o.encode()) + b"\nendobj\n"
    xref = len(body)
    body += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    body += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    body += b"trailer\n<< /Size %d %s >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, trailer.encode(), xref)
    return body


def stream(dict_inner, data):
    return b"<< " + dict_inner.encode() + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


PAGE_TREE = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
PAGE = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R %s >>"
CONTENT = stream("", b"0 0 1 rg 10 10 50 50 re f")


def one_page(catalog_extra="", page_extra="", more=()):
    return raw(["<< /Type /Catalog /Pages 2 0 R %s >>" % catalog_extra, PAGE_TREE, PAGE % page_extra, CONTENT,
                *more])


def chain(levels, first):
    """Nodes from object `first` on, each the only kid of the one before."""
    return ["<< /Kids [%d 0 R] >>" % (first + i + 1) for i in range(levels)]


seeds = {
    "plain.pdf": one_page(),
    "deep-catalog.pdf": raw(["<< /Type /Catalog /Pages 2 0 R /X %s /OpenAction << /S /JavaScript /JS (a()) >> >>"
                             % ("[" * 500 + "]" * 500), PAGE_TREE, PAGE % "", CONTENT]),
    "root-not-dictionary.pdf": raw(["42", PAGE_TREE, PAGE % "", CONTENT]),
    "unknown-handler.pdf": raw(["<< /Type /Catalog /Pages 2 0 R >>", PAGE_TREE, PAGE % "", CONTENT,
                                "<< /Filter /NoSuchHandler /V 1 /R 2 /O (0123456789abcdef0123456789abcdef) "
                                "/U (0123456789abcdef0123456789abcdef) /P -4 >>"],
                               "/Root 1 0 R /Encrypt 5 0 R /ID [<0011> <0011>]"),
    "deep-names.pdf": one_page("/Names << /JavaScript 5 0 R /EmbeddedFiles 5 0 R >>", "",
                               chain(40, 5) + ["<< /Names [(s) << /S /JavaScript /JS (run()) >>] >>"]),
    "deep-fields.pdf": one_page("/AcroForm << /Fields [5 0 R] >>", "",
                                ["<< /T (f%d) /Kids [%d 0 R] >>" % (i, 6 + i) for i in range(40)] +
                                ["<< /T (leaf) /A << /S /JavaScript /JS (x()) >> >>"]),
}
# A document with active content of every kind.
seeds["active.pdf"] = one_page(
    "/OpenAction << /S /JavaScript /JS (app.alert(1)) >> /AA << /WC << /S /Launch /F (calc.exe) >> >> "
    "/AcroForm << /Fields [5 0 R] /XFA [(template) 6 0 R] >> "
    "/Names << /JavaScript << /Names [(a) << /S /JavaScript /JS (x()) >>] >> "
    "/EmbeddedFiles << /Names [(vellumo_img_a) 7 0 R] >> >>",
    "/Annots [5 0 R 8 0 R]",
    ["<< /Type /Annot /Subtype /Widget /FT /Tx /T (f) /Rect [0 0 9 9] /P 3 0 R "
     "/AA << /K << /S /JavaScript /JS (AFNumber_Keystroke(2, 0, 0, 0, \"\", true)) >> >> "
     "/A << /S /SubmitForm /F (https://example.invalid/) /Next 9 0 R >> >>",
     stream("/Filter /FlateDecode", zlib.compress(b"<template><script>x</script></template>")),
     "<< /Type /Filespec /F (vellumo_img_a) /UF (vellumo_img_a) /EF << /F 10 0 R >> >>",
     "<< /Type /Annot /Subtype /FileAttachment /Rect [20 20 30 30] /FS 7 0 R >>",
     "<< /S /ImportData /F (x.fdf) /Next [9 0 R] >>",
     stream("/Type /EmbeddedFile /Subtype /image#2Fpng", b"\x89PNG")])

# Scripts chained through Next behind harmless actions: an opening go-to, a web
# link, and a chain of 300 go-to actions whose last leads to a script.
go_tos = ["<< /S /GoTo /D [3 0 R /Fit] /Next %d 0 R >>" % (9 + i) for i in range(300)]
seeds["chained-scripts.pdf"] = one_page(
    "/OpenAction 5 0 R /Outlines << /First 8 0 R /Last 8 0 R >>", "/Annots [6 0 R]",
    ["<< /S /GoTo /D [3 0 R /Fit] /Next 7 0 R >>",
     "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /A << /S /URI /URI (https://example.invalid/) "
     "/Next << /S /Launch /F (calc.exe) >> >> >>",
     "<< /S /JavaScript /JS (app.alert(1)) /Next [5 0 R] >>",
     "<< /Title (x) /A 9 0 R >>"] + go_tos + ["<< /S /JavaScript /JS (app.alert(2)) >>"])
# Page trees the repair lays out again: a page 300 levels down, a page listed
# twice, a page and a node written in place.
levels = 300
nested = ["<< /Type /Catalog /Pages 2 0 R >>"]
nested += ["<< /Type /Pages /Count 1 /Kids [%d 0 R] >>" % (n + 1) for n in range(2, 2 + levels)]
nested.append("<< /Type /Page /MediaBox [0 0 200 200] >>")
seeds["page-300-levels-down.pdf"] = raw(nested)
seeds["page-listed-twice.pdf"] = raw(["<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", PAGE % "", CONTENT])
seeds["pages-in-place.pdf"] = raw(["<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R << /Type /Page /MediaBox [0 0 9 9] >> << /Type "
                                   "/Pages /Kids [3 0 R << /Type /Page >>] >>] /Count 4 >>", PAGE % "", CONTENT])
# An encryption revision no reader knows, and a header followed by nothing but zeros.
seeds["huge-revision.pdf"] = raw(["<< /Type /Catalog /Pages 2 0 R >>", PAGE_TREE, PAGE % "", CONTENT,
                                  "<< /Filter /Standard /V 1 /R 2147483647 /O <%s> /U <%s> /P -4 >>"
                                  % ("00" * 32, "00" * 32)],
                                 "/Root 1 0 R /Encrypt 5 0 R /ID [<00112233445566778899aabbccddeeff> "
                                 "<00112233445566778899aabbccddeeff>]")
seeds["header-then-zeros.pdf"] = b"%PDF-1.7\n" + bytes(64 * 1024)
# A page whose MediaBox does not start at 0,0, with a comment on it.
seeds["offset-media-box.pdf"] = raw(["<< /Type /Catalog /Pages 2 0 R >>", PAGE_TREE,
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [100 100 712 892] /Contents 4 0 R "
                                     "/Annots [5 0 R] >>", CONTENT,
                                     "<< /Type /Annot /Subtype /Ink /Rect [150 150 250 250] "
                                     "/InkList [[150 150 250 250]] /QuadPoints [1 2 3] >>"])

# A page tree past the depth the tools read (1000 levels).
levels = 1100
deep = ["<< /Type /Catalog /Pages 2 0 R >>"]
deep += ["<< /Type /Pages /Count 1 /Kids [%d 0 R]%s >>" % (n + 1, " /Parent %d 0 R" % (n - 1) if n > 2 else "")
         for n in range(2, 2 + levels)]
deep.append("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 200 200] >>" % (1 + levels))
seeds["deep-page-tree-raw.pdf"] = raw(deep)

for name, data in seeds.items():
    (out / name).write_bytes(data)

# Rewritten by qpdf: object streams, and encryption.
run = lambda *a: subprocess.run(a, check=False, capture_output=True)
run("qpdf", "--object-streams=generate", str(out / "deep-page-tree-raw.pdf"), str(out / "deep-page-tree.pdf"))
(out / "deep-page-tree-raw.pdf").unlink()
run("qpdf", "--object-streams=generate", str(out / "active.pdf"), str(out / "active-objstm.pdf"))
run("qpdf", "--encrypt", "", "owner", "256", "--", str(out / "plain.pdf"), str(out / "encrypted-empty.pdf"))
run("qpdf", "--encrypt", "user", "owner", "128", "--use-aes=y", "--", str(out / "plain.pdf"), str(out / "encrypted-user.pdf"))
# Made by Ghostscript: a two-page document with a launch link and a web link.
ps = out / "in.ps"
ps.write_text("[ /Rect [10 10 100 100] /Action << /S /Launch /F (calc.exe) >> /Subtype /Link /ANN pdfmark\n"
              "[ /Rect [10 110 100 200] /Action << /Subtype /URI /URI (https://example.invalid/) >> "
              "/Subtype /Link /ANN pdfmark\n"
              "/Helvetica findfont 20 scalefont setfont 20 300 moveto (One) show showpage\n"
              "20 300 moveto (Two) show showpage\n")
run("gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=%s" % (out / "gs.pdf"), str(ps))
ps.unlink()
for f in sorted(out.iterdir()):
    print(f.name, f.stat().st_size)
