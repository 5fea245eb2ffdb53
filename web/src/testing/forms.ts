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

/**
 * A tax return as form designers leave them, written object by object: the
 * filing status c1_04 is one check box field of five widgets with the
 * on-values S, MJ, MS, HoH and QW (none ticked), each drawn in both states;
 * the hidden helper X.minus1 (-1); N.CASSNONDED, empty; N.PRD, read-only,
 * "0", the product of those two (AFSimple_Calculate PRD); N.TOTAL, read-only,
 * "0", a sum over the empty field with a number format; the radio group
 * kind (a on, b and c off, c drawn without its off state); the text field
 * amount of automatic size with two widgets, one narrow; and the field loop,
 * whose kids hold its parent, with the text field loop.inner under it.
 * With `orphan` a text field widget stray, listed on the page but not in the
 * form.
 */
export function taxReturnForm({ orphan = false }: { orphan?: boolean } = {}): Uint8Array {
  const box = (x: number, y: number) => `[${x} ${y} ${x + 12} ${y + 12}]`
  const tick = 'q 0 g 2 6 m 5 2 l 10 10 l 9 11 l 5 4 l 3 7 l f Q'
  const square = 'q 0 G 0.5 w 0.5 0.5 11 11 re S Q'
  const content = 'BT /He 12 Tf 72 740 Td (Form 1040) Tj ET'
  const statuses = ['S', 'MJ', 'MS', 'HoH', 'QW']
  const calc = (js: string) => `/AA << /C << /S /JavaScript /JS (${js}) >> >>`
  const number = '/F << /S /JavaScript /JS (AFNumber_Format\\(2, 0, 0, 0, "", true\\);) >>'
  const annots = [
    ...statuses.map((_, i) => `${30 + i} 0 R`),
    '40 0 R 41 0 R 42 0 R 43 0 R 45 0 R 46 0 R 47 0 R 49 0 R 50 0 R 54 0 R',
    orphan ? '56 0 R' : '',
  ].join(' ')
  const objects = [
    '1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>\nendobj\n',
    '2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n',
    `3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R ` +
      `/Resources << /Font << /He 4 0 R >> >> /Annots [${annots}] >>\nendobj\n`,
    '4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n',
    '5 0 obj\n<< /Fields [29 0 R 40 0 R 41 0 R 42 0 R 43 0 R 44 0 R 48 0 R 51 0 R] /DA (/Helv 0 Tf 0 g) ' +
      '/DR << /Font << /He 4 0 R /Helv 4 0 R >> >> >>\nendobj\n',
    `6 0 obj\n<< /Length ${content.length} >>\nstream\n${content}\nendstream\nendobj\n`,
    '29 0 obj\n<< /FT /Btn /T (c1_04) /V /Off /Kids [30 0 R 31 0 R 32 0 R 33 0 R 34 0 R] >>\nendobj\n',
    ...statuses.map(
      (s, i) =>
        `${30 + i} 0 obj\n<< /Type /Annot /Subtype /Widget /Parent 29 0 R /F 4 /P 3 0 R ` +
        `/Rect ${box(72 + 60 * i, 700)} /MK << /CA (4) >> /AS /Off ` +
        `/AP << /N << /${s} 20 0 R /Off 21 0 R >> >> >>\nendobj\n`,
    ),
    '40 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Tx /T (X.minus1) /V (-1) /F 6 /P 3 0 R ' +
      '/DA (/Helv 0 Tf 0 g) /Rect [400 660 460 676] /AP << /N 22 0 R >> >>\nendobj\n',
    '41 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Tx /T (N.CASSNONDED) /F 4 /P 3 0 R ' +
      '/DA (/Helv 0 Tf 0 g) /Rect [72 660 172 676] >>\nendobj\n',
    `42 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Tx /T (N.PRD) /V (0) /Ff 1 /F 4 /P 3 0 R ` +
      `/DA (/Helv 0 Tf 0 g) /Rect [72 630 172 646] /AP << /N 23 0 R >> ` +
      `${calc('AFSimple_Calculate\\("PRD", new Array \\("N.CASSNONDED", "X.minus1"\\)\\);')} >>\nendobj\n`,
    `43 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Tx /T (N.TOTAL) /V (0) /Ff 1 /F 4 /P 3 0 R ` +
      `/DA (/Helv 0 Tf 0 g) /Rect [72 600 172 616] /AP << /N 23 0 R >> ` +
      `/AA << /C << /S /JavaScript /JS (AFSimple_Calculate\\("SUM", ["N.CASSNONDED"]\\);) >> ${number} >> >>\nendobj\n`,
    '44 0 obj\n<< /FT /Btn /Ff 49152 /T (kind) /V /a /Kids [45 0 R 46 0 R 47 0 R] >>\nendobj\n',
    `45 0 obj\n<< /Type /Annot /Subtype /Widget /Parent 44 0 R /F 4 /P 3 0 R /Rect ${box(72, 560)} ` +
      '/AS /a /AP << /N << /a 24 0 R /Off 21 0 R >> >> >>\nendobj\n',
    `46 0 obj\n<< /Type /Annot /Subtype /Widget /Parent 44 0 R /F 4 /P 3 0 R /Rect ${box(132, 560)} ` +
      '/AS /Off /AP << /N << /b 24 0 R /Off 21 0 R >> >> >>\nendobj\n',
    `47 0 obj\n<< /Type /Annot /Subtype /Widget /Parent 44 0 R /F 4 /P 3 0 R /Rect ${box(192, 560)} ` +
      '/AS /Off /AP << /N << /c 24 0 R >> >> >>\nendobj\n',
    '48 0 obj\n<< /FT /Tx /T (amount) /DA (/Helv 0 Tf 0 g) /Kids [49 0 R 50 0 R] >>\nendobj\n',
    '49 0 obj\n<< /Type /Annot /Subtype /Widget /Parent 48 0 R /F 4 /P 3 0 R /Rect [72 520 272 536] >>\nendobj\n',
    '50 0 obj\n<< /Type /Annot /Subtype /Widget /Parent 48 0 R /F 4 /P 3 0 R /Rect [72 490 112 506] >>\nendobj\n',
    '51 0 obj\n<< /T (loop) /Kids [52 0 R] >>\nendobj\n',
    '52 0 obj\n<< /T (part) /Parent 51 0 R /Kids [51 0 R 53 0 R] >>\nendobj\n',
    '53 0 obj\n<< /FT /Tx /T (inner) /Parent 52 0 R /DA (/Helv 10 Tf 0 g) /Kids [54 0 R] >>\nendobj\n',
    '54 0 obj\n<< /Type /Annot /Subtype /Widget /Parent 53 0 R /F 4 /P 3 0 R /Rect [72 450 272 466] >>\nendobj\n',
    '56 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Tx /T (stray) /F 4 /P 3 0 R ' +
      '/DA (/Helv 10 Tf 0 g) /Rect [300 450 500 466] >>\nendobj\n',
    appearance(20, 12, 12, tick),
    appearance(21, 12, 12, square),
    appearance(22, 60, 16, '/Tx BMC BT /He 9 Tf 0 g 2 4 Td (-1) Tj ET EMC'),
    appearance(23, 100, 16, '/Tx BMC BT /He 9 Tf 0 g 2 4 Td (0) Tj ET EMC'),
    appearance(24, 12, 12, 'q 0 g 3 3 6 6 re f Q'),
    '7 0 obj\n<< /Producer (Tax Forms Studio 4) >>\nendobj\n',
  ]
  let body = '%PDF-1.6\n'
  for (const object of objects) body += object
  body += 'trailer\n<< /Root 1 0 R /Info 7 0 R /Size 57 >>\n%%EOF\n'
  return qpdf(new Uint8Array(Buffer.from(body, 'latin1')), [])
}
