/**
 * Forms written object by object, for what no producer at hand makes: check
 * boxes with /Opt, a radio group whose /Opt repeats over pages, one field
 * with widgets on three pages, a comb field, two separate fields of one name,
 * a translated on-state, an unticked box without an Off appearance, list
 * boxes (single and multi-select), a combo box of export and display pairs,
 * a hybrid XFA form and a field tree that loops. Each is put in order by
 * qpdf (which writes the cross-reference table).
 */
import { qpdf } from './pdfTools'

/** A stream object's body with its exact length. */
const stream = (dict: string, data: string) =>
  `<< ${dict} /Length ${Buffer.byteLength(data, 'latin1')} >>\nstream\n${data}\nendstream`

/** One page's widgets: object numbers. */
type PageAnnots = number[]

/**
 * A PDF of the given objects (numbered from 10), with `pages` pages holding
 * the given widgets, the form's /Fields and extra /AcroForm entries.
 */
function formPdf(
  pages: PageAnnots[],
  fields: number[],
  objects: Record<number, string>,
  acroExtra = '',
): Uint8Array {
  const pageObjs = pages.map((_, i) => 100 + i)
  const parts = [
    `1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>\nendobj\n`,
    `2 0 obj\n<< /Type /Pages /Kids [${pageObjs.map((n) => `${n} 0 R`).join(' ')}] /Count ${pages.length} >>\nendobj\n`,
    '4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n',
    `5 0 obj\n<< /Fields [${fields.map((n) => `${n} 0 R`).join(' ')}] /DA (/Helv 10 Tf 0 g) ` +
      `/DR << /Font << /Helv 4 0 R >> >> ${acroExtra}>>\nendobj\n`,
    `6 0 obj\n${stream('', 'BT /Helv 12 Tf 72 760 Td (A form) Tj ET')}\nendobj\n`,
    '7 0 obj\n<< /Producer (Hand written) >>\nendobj\n',
    // Appearances: a tick, an empty square, a dot.
    `8 0 obj\n${stream('/Type /XObject /Subtype /Form /BBox [0 0 12 12]', 'q 0 g 2 2 8 8 re f Q')}\nendobj\n`,
    `9 0 obj\n${stream('/Type /XObject /Subtype /Form /BBox [0 0 12 12]', 'q 0 G 0.5 0.5 11 11 re S Q')}\nendobj\n`,
  ]
  pages.forEach((annots, i) =>
    parts.push(
      `${100 + i} 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R ` +
        `/Resources << /Font << /Helv 4 0 R >> >> /Annots [${annots.map((n) => `${n} 0 R`).join(' ')}] >>\nendobj\n`,
    ),
  )
  for (const [n, body] of Object.entries(objects)) parts.push(`${n} 0 obj\n${body}\nendobj\n`)
  const size = Math.max(200, ...Object.keys(objects).map(Number)) + 1
  const text = `%PDF-1.7\n${parts.join('')}trailer\n<< /Root 1 0 R /Info 7 0 R /Size ${size} >>\n%%EOF\n`
  return qpdf(new Uint8Array(Buffer.from(text, 'latin1')), [])
}

const widget = (page: number, rect: string, rest: string) =>
  `<< /Type /Annot /Subtype /Widget /F 4 /P ${100 + page} 0 R /Rect [${rect}] ${rest} >>`
const states = (on: string[], off = true) =>
  `/AP << /N << ${on.map((s) => `/${s} 8 0 R`).join(' ')}${off ? ' /Off 9 0 R' : ''} >> >>`

/** Check boxes: agree with /Opt (state /0), colours with /Opt over two widgets, a translated on-state, one lacking Off. */
export function checkBoxShapes(): Uint8Array {
  return formPdf([[11, 13, 14, 16, 18]], [10, 12, 15, 17], {
    10: '<< /FT /Btn /T (agree) /Opt [(I Agree to terms)] /V /Off /Kids [11 0 R] >>',
    11: widget(0, '72 700 84 712', `/Parent 10 0 R /AS /Off ${states(['0'])}`),
    12: '<< /FT /Btn /T (colour) /Opt [(Red) (Blue)] /V /Off /Kids [13 0 R 14 0 R] >>',
    13: widget(0, '72 680 84 692', `/Parent 12 0 R /AS /Off ${states(['0'])}`),
    14: widget(0, '92 680 104 692', `/Parent 12 0 R /AS /Off ${states(['1'])}`),
    15: '<< /FT /Btn /T (ja) /V /Yes /Kids [16 0 R] >>',
    16: widget(0, '72 660 84 672', `/Parent 15 0 R /AS /Ja ${states(['Ja'])}`),
    17: '<< /FT /Btn /T (bare) /V /Off /Kids [18 0 R] >>',
    18: widget(0, '72 640 84 652', `/Parent 17 0 R /AS /Off ${states(['Yes'], false)}`),
  })
}

/** A radio group whose six kids on three pages share /Opt [Choice1 Choice2] per page. */
export function radioOverPages(): Uint8Array {
  const kids = [11, 12, 13, 14, 15, 16]
  const objects: Record<number, string> = {
    10:
      '<< /FT /Btn /Ff 49152 /T (choice) /V /0 ' +
      '/Opt [(Choice1) (Choice2) (Choice1) (Choice2) (Choice1) (Choice2)] ' +
      `/Kids [${kids.map((n) => `${n} 0 R`).join(' ')}] >>`,
  }
  kids.forEach((n, i) => {
    const page = Math.floor(i / 2)
    const x = 72 + 30 * (i % 2)
    objects[n] = widget(
      page,
      `${x} 700 ${x + 12} 712`,
      `/Parent 10 0 R /AS /${i === 0 ? '0' : 'Off'} ${states([String(i)])}`,
    )
  })
  return formPdf(
    [
      [11, 12],
      [13, 14],
      [15, 16],
    ],
    [10],
    objects,
  )
}

/**
 * One text field with widgets on three pages, a comb field, two separate
 * fields named "Text Box 1", and a field whose value is only its default.
 */
export function textShapes(): Uint8Array {
  const ap = (text: string) =>
    stream(
      '/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /Helv 4 0 R >> >>',
      `/Tx BMC BT /Helv 10 Tf 2 6 Td (${text}) Tj ET EMC`,
    )
  return formPdf([[11, 20, 30, 32, 34], [12], [13]], [10, 19, 29, 31, 33], {
    // Its value only as the default value, and a maximum length.
    33: '<< /FT /Tx /T (dv) /DV (150) /MaxLen 20 /DA (/Helv 10 Tf 0 g) /Kids [34 0 R] >>',
    34: widget(0, '300 660 400 680', '/Parent 33 0 R'),
    10: '<< /FT /Tx /T (ref) /V (A-1) /DA (/Helv 10 Tf 0 g) /Kids [11 0 R 12 0 R 13 0 R] >>',
    11: widget(0, '72 700 272 720', '/Parent 10 0 R /AP << /N 40 0 R >>'),
    12: widget(1, '72 700 272 720', '/Parent 10 0 R /AP << /N 40 0 R >>'),
    13: widget(2, '72 700 272 720', '/Parent 10 0 R /AP << /N 40 0 R >>'),
    19: '<< /FT /Tx /T (code) /Ff 16777216 /MaxLen 2 /DA (/Helv 10 Tf 0 g) /Kids [20 0 R] >>',
    20: widget(0, '72 660 112 680', '/Parent 19 0 R'),
    29: '<< /FT /Tx /T (Text Box 1) /V (Formy field) /DA (/Helv 10 Tf 0 g) /Kids [30 0 R] >>',
    30: widget(0, '72 620 272 640', '/Parent 29 0 R /AP << /N 41 0 R >>'),
    31: '<< /FT /Tx /T (Text Box 1) /V (Rot-ccw field) /DA (/Helv 10 Tf 0 g) /Kids [32 0 R] >>',
    32: widget(0, '72 580 272 600', '/Parent 31 0 R /AP << /N 42 0 R >>'),
    40: ap('A-1'),
    41: ap('Formy field'),
    42: ap('Rot-ccw field'),
  })
}

/** A list box (b chosen), a multi-select list box (e1 and e3) and a combo box of pairs (e2). */
export function choiceShapes(): Uint8Array {
  const pairs = '[[(e1) (One)] [(e2) (Two)] [(e3) (Three)]]'
  return formPdf([[10, 11, 12]], [10, 11, 12], {
    10: widget(
      0,
      '72 640 172 700',
      '/FT /Ch /T (list) /Opt [(a) (b) (c)] /V (b) /I [1] /DA (/Helv 10 Tf 0 g)',
    ),
    11: widget(
      0,
      '200 640 300 700',
      `/FT /Ch /T (multi) /Ff 2097152 /Opt ${pairs} /V [(e1) (e3)] /I [0 2] /DA (/Helv 10 Tf 0 g)`,
    ),
    12: widget(
      0,
      '72 600 172 620',
      `/FT /Ch /T (combo) /Ff 131072 /Opt ${pairs} /V (e2) /DA (/Helv 10 Tf 0 g)`,
    ),
  })
}

/** A hybrid form: a text field and its XFA packets (template and datasets). */
export function hybridXfa(): Uint8Array {
  const template =
    '<template xmlns="http://www.xfa.org/schema/xfa-template/3.3/">' +
    '<subform name="form1"><field name="who"/></subform></template>'
  const datasets =
    '<xfa:datasets xmlns:xfa="http://www.xfa.org/schema/xfa-data/1.0/">' +
    '<xfa:data><form1><who>Ann</who></form1></xfa:data></xfa:datasets>'
  return formPdf(
    [[11]],
    [10],
    {
      10: '<< /T (form1[0]) /Kids [11 0 R] >>',
      11: widget(
        0,
        '72 700 272 720',
        '/FT /Tx /T (who[0]) /Parent 10 0 R /V (Ann) /DA (/Helv 10 Tf 0 g)',
      ),
      12: stream('', template),
      13: stream('', datasets),
    },
    '/XFA [(template) 12 0 R (datasets) 13 0 R] ',
  )
}

/** A tree that loops (loopA's kid loopB holds loopA again, and each names the other its parent) beside a plain field. */
export function loopingTree(): Uint8Array {
  return formPdf([[13, 14]], [10, 14], {
    10: '<< /T (loopA) /Parent 11 0 R /Kids [11 0 R] >>',
    11: '<< /T (loopB) /Parent 10 0 R /Kids [12 0 R 10 0 R] >>',
    12: '<< /FT /Tx /T (leaf) /Parent 11 0 R /DA (/Helv 10 Tf 0 g) /Kids [13 0 R] >>',
    13: widget(0, '72 700 272 720', '/Parent 12 0 R'),
    14: widget(0, '72 660 272 680', '/FT /Tx /T (plain) /DA (/Helv 10 Tf 0 g)'),
  })
}

/** A number field whose format shows negative numbers red (style 1), its currency after the number. */
export function redNegativeField(): Uint8Array {
  const format =
    '/AA << /F << /S /JavaScript /JS (AFNumber_Format\\(2, 0, 1, 0, " EUR", false\\);) >> >>'
  return formPdf([[10]], [10], {
    10: widget(0, '72 700 272 720', `/FT /Tx /T (balance) /DA (/Helv 10 Tf 0 g) ${format}`),
  })
}
