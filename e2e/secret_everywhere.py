"""A document holding one secret word in every place a file shows text outside
what a reader sees on the pages, written object by object with pikepdf:

- page 1: the word as page text, split over two content streams, again in a
  form XObject, as invisible (OCR-style, render mode 3) text and on a hidden
  layer;
- page 2: the word as page text and in a text note;
- page 3: no visible word; a link whose address holds it and a thumbnail;
- page 4: no word Find and Redact can find (so it is kept as it is), but a
  file attached through the page's /AF and another through a square
  annotation's /AF, both holding it in their name, description and content,
  and page 1's form XObject listed in its resources but never drawn;
- page 5: the word only as replacement text (/ActualText) of marked content
  drawing other glyphs, and of a structure element over other marked content;
- page 6: the word only as text drawn outside the page's box (no viewer
  shows it; it stays in the file);
- a form field without a widget (on no page) whose value holds it;
- every Info entry (literal, UTF-16BE and hexadecimal strings) and a custom
  one, the XMP, a bookmark, a named destination, a page label, an attachment
  named by the name tree and by the catalog's /AF, and a document script.

`make_field_only(path, word)` writes a document whose only hit is a form
field without a widget: the word in its value, default and tooltip, and as
the value a second one (also without a widget) inherits from its parent,
whose other kid has a widget on page 1 and a value of its own.

`forms(word)` lists the byte forms a grep looks for: as is, UTF-16BE, and
their hexadecimal spellings (either case).

Run as a program: secret_everywhere.py OUT.pdf [WORD]."""
import sys

import pikepdf
from pikepdf import Array, Dictionary, Name, Pdf, String

WORD = "Zanzibar"


def forms(word=WORD):
    utf16 = word.encode("utf-16-be")
    plain = word.encode("latin-1")
    return [plain, utf16, plain.hex().encode(), plain.hex().upper().encode(), utf16.hex().encode(),
            utf16.hex().upper().encode()]


def utf16(text):
    """A text string in UTF-16BE with its byte order mark (pikepdf writes it as hexadecimal)."""
    return String(b"\xfe\xff" + text.encode("utf-16-be"))


def make(path, word=WORD):
    pdf = Pdf.new()
    font = pdf.make_indirect(Dictionary(Type=Name.Font, Subtype=Name.Type1, BaseFont=Name.Helvetica,
                                        Encoding=Name.WinAnsiEncoding))
    layer = pdf.make_indirect(Dictionary(Type=Name.OCG, Name=String("Hidden notes")))
    pdf.Root.OCProperties = Dictionary(OCGs=Array([layer]), D=Dictionary(OFF=Array([layer]), Order=Array([layer])))
    form = pdf.make_stream(f"BT /F1 14 Tf 0 0 Td ({word} in a form) Tj ET".encode(),
                           Type=Name.XObject, Subtype=Name.Form, BBox=[0, 0, 300, 40],
                           Resources=Dictionary(Font=Dictionary(F1=font)))

    def page(*streams, form_and_layer=True, **extra):
        resources = Dictionary(Font=Dictionary(F1=font))
        if form_and_layer:
            resources.XObject = Dictionary(X1=form)
            resources.Properties = Dictionary(L1=layer)
        p = pikepdf.Page(Dictionary(Type=Name.Page, MediaBox=[0, 0, 612, 792], Resources=resources,
                                    Contents=Array([pdf.make_stream(s.encode()) for s in streams]), **extra))
        pdf.pages.append(p)
        return pdf.pages[-1]

    # The visible word is split over two streams: "Report on Zanz" | "ibar".
    half = len(word) // 2
    page(f"BT /F1 24 Tf 72 700 Td (Report on {word[:half]}) Tj",
         f"({word[half:]}) Tj ET q 1 0 0 1 72 600 cm /X1 Do Q "
         f"BT 3 Tr /F1 12 Tf 72 500 Td ({word} scanned) Tj ET "
         f"/OC /L1 BDC BT /F1 12 Tf 72 450 Td ({word} hidden) Tj ET EMC")
    p2 = page(f"BT /F1 24 Tf 72 700 Td (Visit {word} soon) Tj ET BT /F1 24 Tf 72 600 Td (Public two) Tj ET",
              form_and_layer=False)
    p3 = page("BT /F1 24 Tf 72 700 Td (Page three) Tj ET", form_and_layer=False)
    p2.obj.Annots = pdf.make_indirect(Array([pdf.make_indirect(Dictionary(
        Type=Name.Annot, Subtype=Name.Text, Rect=[400, 400, 420, 420], Contents=String(f"Ask about {word}"),
        T=String("Reviewer")))]))
    p3.obj.Annots = Array([pdf.make_indirect(Dictionary(
        Type=Name.Annot, Subtype=Name.Link, Rect=[72, 300, 300, 320], Border=[0, 0, 0],
        A=Dictionary(S=Name.URI, URI=String(f"https://example.com/{word}/report"))))])
    p4 = page("BT /F1 24 Tf 72 700 Td (Page four) Tj ET", form_and_layer=False)

    def attached(name):
        stored = pdf.make_stream(f"{word} {name}, in full".encode(), Type=Name.EmbeddedFile)
        return pdf.make_indirect(Dictionary(Type=Name.Filespec, F=String(f"{word.lower()}-{name}.txt"),
                                            UF=String(f"{word.lower()}-{name}.txt"),
                                            Desc=String(f"The {word} {name}"), EF=Dictionary(F=stored),
                                            AFRelationship=Name.Supplement))
    p4.obj.Resources.XObject = Dictionary(X1=form)
    p4.obj.AF = Array([attached("page")])
    p4.obj.Annots = Array([pdf.make_indirect(Dictionary(
        Type=Name.Annot, Subtype=Name.Square, Rect=[72, 400, 200, 450], C=[0, 0, 1],
        AF=Array([attached("note")])))])
    p5 = page("BT /F1 24 Tf 72 700 Td (Page five) Tj ET "
              f"/Span << /ActualText ({word}) >> BDC BT /F1 24 Tf 72 600 Td (Name withheld) Tj ET EMC "
              "/P << /MCID 0 >> BDC BT /F1 24 Tf 72 500 Td (Signed) Tj ET EMC", form_and_layer=False)
    page("BT /F1 24 Tf 72 700 Td (Page six) Tj ET BT /F1 24 Tf 700 900 Td ({word} off the page) Tj ET"
         .replace("{word}", word), form_and_layer=False)
    pdf.Root.AcroForm = Dictionary(Fields=Array([pdf.make_indirect(Dictionary(
        FT=Name.Tx, T=String("notes"), V=String(f"Filed under {word}")))]))
    p5.obj.StructParents = 0
    element = pdf.make_indirect(Dictionary(Type=Name.StructElem, S=Name.P, Pg=p5.obj, K=0,
                                           ActualText=utf16(f"Signed by {word}")))
    pdf.Root.StructTreeRoot = Dictionary(Type=Name.StructTreeRoot, K=Array([element]),
                                         ParentTree=Dictionary(Nums=Array([0, Array([element])])))
    pdf.Root.MarkInfo = Dictionary(Marked=True)
    element.P = pdf.Root.StructTreeRoot
    p3.obj.Thumb = pdf.make_stream(b"\x00" * 4, Width=2, Height=2, ColorSpace=Name.DeviceGray, BitsPerComponent=8)

    pdf.trailer.Info = pdf.make_indirect(Dictionary(
        Title=utf16(f"Report on {word}"), Author=String(f"{word} Office"), Subject=String(f"About {word}"),
        Keywords=utf16(f"{word}, ledger"), Creator=String(f"Writer at {word}"), Producer=String(f"{word} press"),
        Client=utf16(f"{word} Holdings")))
    xmp = (f'<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
           '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
           'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:pdf="http://ns.adobe.com/pdf/1.3/">'
           f'<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Report on {word}</rdf:li></rdf:Alt></dc:title>'
           f'<dc:creator><rdf:Seq><rdf:li>{word} Office</rdf:li></rdf:Seq></dc:creator>'
           f'<pdf:Producer>{word} press</pdf:Producer></rdf:Description></rdf:RDF></x:xmpmeta>'
           '<?xpacket end="w"?>')
    pdf.Root.Metadata = pdf.make_stream(xmp.encode(), Type=Name.Metadata, Subtype=Name.XML)

    with pdf.open_outline() as outline:
        outline.root.append(pikepdf.OutlineItem(f"{word} chapter", 1))
        outline.root.append(pikepdf.OutlineItem("Page one", 0))
    pdf.Root.PageLabels = Dictionary(Nums=Array([0, Dictionary(S=Name.D), 2,
                                                 Dictionary(S=Name.D, P=String(f"{word}-"))]))
    data = pdf.make_stream(f"{word} ledger, in full".encode(), Type=Name.EmbeddedFile)
    spec = pdf.make_indirect(Dictionary(Type=Name.Filespec, F=String(f"{word.lower()}.txt"),
                                        UF=String(f"{word.lower()}.txt"), Desc=String(f"The {word} ledger"),
                                        EF=Dictionary(F=data, UF=data), AFRelationship=Name.Data))
    script = pdf.make_indirect(Dictionary(S=Name.JavaScript, JS=String(f"console.println('{word}');")))
    pdf.Root.Names = Dictionary(
        EmbeddedFiles=Dictionary(Names=Array([String(f"{word.lower()}.txt"), spec])),
        Dests=Dictionary(Names=Array([String(f"{word}-part"), Array([p2.obj, Name.Fit])])),
        JavaScript=Dictionary(Names=Array([String("greeting"), script])))
    pdf.Root.AF = Array([spec])
    pdf.save(path, compress_streams=True, object_stream_mode=pikepdf.ObjectStreamMode.generate)
    return path


def make_field_only(path, word=WORD):
    pdf = Pdf.new()
    font = pdf.make_indirect(Dictionary(Type=Name.Font, Subtype=Name.Type1, BaseFont=Name.Helvetica))
    for text in ("Page one", "Page two"):
        pdf.pages.append(pikepdf.Page(Dictionary(
            Type=Name.Page, MediaBox=[0, 0, 612, 792], Resources=Dictionary(Font=Dictionary(F1=font)),
            Contents=pdf.make_stream(f"BT /F1 24 Tf 72 700 Td ({text}) Tj ET".encode()))))
    hidden = pdf.make_indirect(Dictionary(FT=Name.Tx, T=String("notes"), V=String(f"Filed under {word}"),
                                          DV=String(f"{word} file"), TU=utf16(f"Ask {word}")))
    group = pdf.make_indirect(Dictionary(FT=Name.Tx, T=String("ledger"), V=String(f"{word} account")))
    entry = pdf.make_indirect(Dictionary(T=String("entry"), Parent=group))
    total = pdf.make_indirect(Dictionary(Type=Name.Annot, Subtype=Name.Widget, T=String("total"),
                                         V=String("Public total"), Rect=[72, 500, 300, 520], F=4,
                                         DA=String("/Helv 12 Tf 0 g"), Parent=group, P=pdf.pages[0].obj))
    group.Kids = Array([entry, total])
    pdf.pages[0].obj.Annots = Array([total])
    pdf.Root.AcroForm = Dictionary(Fields=Array([hidden, group]), NeedAppearances=True,
                                   DR=Dictionary(Font=Dictionary(Helv=font)), DA=String("/Helv 12 Tf 0 g"))
    pdf.save(path)
    return path


if __name__ == "__main__":
    make(sys.argv[1], *(sys.argv[2:3]))
