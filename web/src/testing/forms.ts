/**
 * Forms as other programs write them, for the tests of saving: one exported
 * by LibreOffice from a text document with form controls, and a tax-style
 * form written object by object (and put in order by qpdf) the way form
 * designers leave them: automatic font sizes, a font resource under a short
 * name of its own, radio buttons with drawn states, fields without an
 * appearance and no request that readers redraw them.
 */
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { qpdf, run, tempFolder } from './pdfTools'

const LIBREOFFICE_FORM = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:form="urn:oasis:names:tc:opendocument:xmlns:form:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:ooo="http://openoffice.org/2004/office"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="gr1" style:family="graphic">
   <style:graphic-properties style:vertical-pos="middle" style:vertical-rel="text"/>
  </style:style>
 </office:automatic-styles>
 <office:body>
  <office:text>
   <office:forms form:automatic-focus="false" form:apply-design-mode="false">
    <form:form form:name="Standard">
     <form:text form:name="Name" form:id="c1" form:current-value="Ann"
      form:control-implementation="ooo:com.sun.star.form.component.TextField"/>
     <form:text form:name="City" form:id="c5"
      form:control-implementation="ooo:com.sun.star.form.component.TextField"/>
     <form:checkbox form:name="Agree" form:id="c2" form:current-state="checked"
      form:control-implementation="ooo:com.sun.star.form.component.CheckBox"/>
     <form:radio form:name="Kind" form:value="a" form:id="c3" form:current-selected="true"
      form:label="A" form:control-implementation="ooo:com.sun.star.form.component.RadioButton"/>
     <form:radio form:name="Kind" form:value="b" form:id="c4" form:label="B"
      form:control-implementation="ooo:com.sun.star.form.component.RadioButton"/>
    </form:form>
   </office:forms>
   <text:p>Name: <draw:control draw:style-name="gr1" draw:z-index="0" draw:control="c1"
    svg:width="5cm" svg:height="0.8cm" text:anchor-type="as-char"/></text:p>
   <text:p>City: <draw:control draw:style-name="gr1" draw:z-index="1" draw:control="c5"
    svg:width="5cm" svg:height="0.8cm" text:anchor-type="as-char"/></text:p>
   <text:p>Agree: <draw:control draw:style-name="gr1" draw:z-index="2" draw:control="c2"
    svg:width="0.6cm" svg:height="0.6cm" text:anchor-type="as-char"/></text:p>
   <text:p>Kind: <draw:control draw:style-name="gr1" draw:z-index="3" draw:control="c3"
    svg:width="2cm" svg:height="0.6cm" text:anchor-type="as-char"/> <draw:control
    draw:style-name="gr1" draw:z-index="4" draw:control="c4" svg:width="2cm"
    svg:height="0.6cm" text:anchor-type="as-char"/></text:p>
  </office:text>
 </office:body>
</office:document>
`

/**
 * A form exported by LibreOffice Writer: text fields Name ("Ann") and City,
 * check box Agree (checked) and radio group Kind (a on, b off), its fonts
 * under LibreOffice's own resource names, NeedAppearances set.
 */
export function libreOfficeForm(): Uint8Array {
  const dir = tempFolder()
  writeFileSync(join(dir, 'form.fodt'), LIBREOFFICE_FORM)
  run('soffice', [
    '--headless',
    `-env:UserInstallation=file://${join(dir, 'profile')}`,
    '--convert-to',
    'pdf',
    '--outdir',
    dir,
    join(dir, 'form.fodt'),
  ])
  return new Uint8Array(readFileSync(join(dir, 'form.pdf')))
}

/** An appearance stream object of `w` × `h` drawing `ops` with the form's font. */
const appearance = (n: number, w: number, h: number, ops: string) =>
  `${n} 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 ${w} ${h}] ` +
  `/Resources << /Font << /He 4 0 R >> >> /Length ${ops.length} >>\nstream\n${ops}\nendstream\nendobj\n`

/**
 * A filled tax-style form: text fields name (drawn, "Ann Example", /He 9 Tf),
 * income (filled "1200" but never drawn, automatic size /Helv 0 Tf) and
 * refund (empty, automatic size, no appearance); radio group status with the
 * choices single (on) and married, each drawn in both states; check box
 * dependents (off, drawn). The form's font resource is named /He and /Helv;
 * it does not ask readers to redraw fields. `refundDa` is the default
 * appearance of refund; with `singleOffDrawn` false the choice single has no
 * drawing of its off state.
 */
export function taxForm(refundDa = '/Helv 0 Tf 0 g', singleOffDrawn = true): Uint8Array {
  const box = (x: number, y: number) => `[${x} ${y} ${x + 12} ${y + 12}]`
  const dot = 'q 0 g 6 6 m 6 9.3 8.7 12 12 12 c f Q'
  const content = 'BT /He 12 Tf 72 740 Td (Form 1040-V) Tj ET'
  const objects = [
    '1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>\nendobj\n',
    '2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n',
    '3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R ' +
      '/Resources << /Font << /He 4 0 R >> >> /Annots [10 0 R 11 0 R 12 0 R 14 0 R 15 0 R 16 0 R] >>\nendobj\n',
    '4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n',
    '5 0 obj\n<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 16 0 R] /DA (/Helv 0 Tf 0 g) ' +
      '/DR << /Font << /He 4 0 R /Helv 4 0 R >> >> >>\nendobj\n',
    `6 0 obj\n<< /Length ${content.length} >>\nstream\n${content}\nendstream\nendobj\n`,
    '10 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ann Example) /DA (/He 9 Tf 0 g) ' +
      '/F 4 /P 3 0 R /Rect [72 690 272 710] /AP << /N 20 0 R >> >>\nendobj\n',
    '11 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Tx /T (income) /V (1200) /DA (/Helv 0 Tf 0 g) ' +
      '/F 4 /P 3 0 R /Rect [72 660 272 680] >>\nendobj\n',
    `12 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Tx /T (refund) /DA (${refundDa}) ` +
      '/F 4 /P 3 0 R /Rect [72 630 272 650] >>\nendobj\n',
    '13 0 obj\n<< /FT /Btn /Ff 49152 /T (status) /V /single /Kids [14 0 R 15 0 R] >>\nendobj\n',
    `14 0 obj\n<< /Type /Annot /Subtype /Widget /Parent 13 0 R /F 4 /P 3 0 R /Rect ${box(72, 600)} ` +
      `/MK << /CA (l) >> /AS /single /AP << /N << /single 21 0 R ${singleOffDrawn ? '/Off 22 0 R' : ''} >> >> >>\nendobj\n`,
    `15 0 obj\n<< /Type /Annot /Subtype /Widget /Parent 13 0 R /F 4 /P 3 0 R /Rect ${box(172, 600)} ` +
      '/MK << /CA (l) >> /AS /Off /AP << /N << /married 23 0 R /Off 22 0 R >> >> >>\nendobj\n',
    `16 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Btn /T (dependents) /V /Off /AS /Off /F 4 /P 3 0 R ` +
      `/Rect ${box(72, 570)} /AP << /N << /Yes 21 0 R /Off 22 0 R >> >> >>\nendobj\n`,
    appearance(20, 200, 20, '/Tx BMC BT /He 9 Tf 0 g 2 6 Td (Ann Example) Tj ET EMC'),
    appearance(21, 12, 12, dot),
    appearance(22, 12, 12, 'q 0 G 0.5 w 0.5 0.5 11 11 re S Q'),
    appearance(23, 12, 12, dot),
    "7 0 obj\n<< /Producer (Form Designer 9) /CreationDate (D:20260301101500-05'00') >>\nendobj\n",
  ]
  let body = '%PDF-1.6\n'
  for (const object of objects) body += object
  body += 'trailer\n<< /Root 1 0 R /Info 7 0 R /Size 24 >>\n%%EOF\n'
  // qpdf writes the cross-reference table the hand-written file lacks.
  return qpdf(new Uint8Array(Buffer.from(body, 'latin1')), [])
}
