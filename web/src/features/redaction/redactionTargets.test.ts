// The redaction search on real files and the pattern kinds as tables: the
// Part's cases, the card networks' published test numbers, registry IBAN
// examples, and what must not be taken for personal details.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { libreOfficeText, SAMPLE_PAGES } from '../../testing/textDocuments'
import { PDFDocument, PDFName, PDFString } from 'pdf-lib'
import {
  ghostscriptPdf,
  pdftotext as pdftotextOf,
  removeTempFolders,
  run,
  tempFolder,
} from '../../testing/pdfTools'
import { findMatches, joinTextRuns, type ViewRect } from '../text/pageText'
import { ibanValid, luhnValid, PATTERN_NAMES } from '../text/patterns'
import { annotationHits, findRedactionTargets, matchRects } from './redactionTargets'
import { hitsMarked, listTargets, marksForHits, withRecordHits } from './findAndRedact'
import { annotation } from '../../testing/records'

let sample: Uint8Array
beforeAll(() => {
  sample = libreOfficeText(SAMPLE_PAGES)
})
afterAll(removeTempFolders)

const kindsIn = (text: string, kinds = PATTERN_NAMES) =>
  findMatches(text, { kinds, wholeWords: true }).map((m) => [m.kind, m.text])

describe('pattern kinds', () => {
  it.each<[string, string, string[][]]>([
    ['SSN with hyphens', 'no 123-45-6789.', [['ssn', '123-45-6789']]],
    ['SSN with a space and a hyphen', 'no 123 45-6789', [['ssn', '123 45-6789']]],
    ['SSN area 000', '000-12-3456', []],
    ['SSN area 666', '666-12-3456', []],
    ['SSN area 9xx', '912-34-5678', []],
    ['SSN without separators', '123456789', []],
    ['Visa test number', '4111 1111 1111 1111', [['card', '4111 1111 1111 1111']]],
    ['Visa with hyphens', '4111-1111-1111-1111', [['card', '4111-1111-1111-1111']]],
    ['Mastercard test number', '5555555555554444', [['card', '5555555555554444']]],
    ['American Express test number', '378282246310005', [['card', '378282246310005']]],
    ['Discover test number', '6011111111111117', [['card', '6011111111111117']]],
    ['card failing Luhn', '4111 1111 1111 1112', []],
    ['twelve digits', '411111111111', []],
    ['IBAN GB', 'GB82 WEST 1234 5698 7654 32', [['iban', 'GB82 WEST 1234 5698 7654 32']]],
    ['IBAN DE', 'DE89 3704 0044 0532 0130 00', [['iban', 'DE89 3704 0044 0532 0130 00']]],
    ['IBAN FR', 'FR1420041010050500013M02606', [['iban', 'FR1420041010050500013M02606']]],
    ['IBAN NL', 'NL91ABNA0417164300', [['iban', 'NL91ABNA0417164300']]],
    ['IBAN with a digit changed', 'GB82 WEST 1234 5698 7654 33', []],
    ['IBAN in lower case', 'gb82 west 1234 5698 7654 32', []],
    ['phone international', 'call +44 20 7946 0958', [['phone', '+44 20 7946 0958']]],
    ['phone North American', 'call (555) 123-4567', [['phone', '(555) 123-4567']]],
    ['seven digits', 'call 555-1234', []],
    ['e-mail', 'to a.b+c@mail.example.org.', [['email', 'a.b+c@mail.example.org']]],
    ['ISO date', 'on 2024-05-06', []],
    ['written date', 'on 06/05/2024 and 6.5.2024', []],
    ['order number', 'order 2024-001234', []],
    ['invoice reference', 'INV-2024-000123', []],
    ['version number', 'v1.2.3', []],
    // Broken at a line end, between groups or inside one.
    [
      'IBAN across a line end',
      'IBAN DE89 3704 0044\n0532 0130 00 paid',
      [['iban', 'DE89 3704 0044\n0532 0130 00']],
    ],
    [
      'IBAN broken inside a group',
      'GB82 WEST 12\n34 5698 7654 32',
      [['iban', 'GB82 WEST 12\n34 5698 7654 32']],
    ],
    ['IBAN unbroken, at a line start', 'to\nNL91ABNA0417164300', [['iban', 'NL91ABNA0417164300']]],
    ['card across a line end', 'card 4111 1111\n1111 1111', [['card', '4111 1111\n1111 1111']]],
    ['card broken after a hyphen', '4111-1111-1111-\n1111', [['card', '4111-1111-1111-\n1111']]],
    ['phone broken after a hyphen', 'call (555) 123-\n4567', [['phone', '(555) 123-\n4567']]],
    ['SSN broken after a hyphen', 'SSN 123-45-\n6789', [['ssn', '123-45-\n6789']]],
    [
      'e-mail broken after the @',
      'jane.example@\nexample.com',
      [['email', 'jane.example@\nexample.com']],
    ],
  ])('%s', (_, text, expected) => expect(kindsIn(text)).toEqual(expected))

  it.each([
    ['4111111111111111', true],
    ['4111111111111112', false],
    ['', false],
    ['4111 1111', false],
  ])('Luhn of "%s" is %s', (digits, ok) => expect(luhnValid(digits)).toBe(ok))

  it('checks IBANs by their check digits, white space and letter case aside', () => {
    expect(ibanValid('gb82west12345698765432')).toBe(true)
    expect(ibanValid('GB82WEST1234')).toBe(false)
  })
})

describe('rectangles of a match', () => {
  const view = [0, 0, 612, 792]
  it('is as wide as the characters, a tenth of the height more on each side, within the run', () => {
    // Letters of one width, so their places are exact.
    const runs = [
      {
        str: 'abdeghnopq',
        transform: [10, 0, 0, 10, 100, 700],
        width: 100,
        height: 10,
        hasEOL: false,
      },
    ]
    const j = joinTextRuns(runs)
    expect(matchRects(runs, j.runOf, j.charOf, 2, 4, view)).toEqual([
      { x: 119, y: 792 - 710.5, width: 22, height: 13.5 },
    ])
    // At the run's start the box stops at the run's edge.
    expect(matchRects(runs, j.runOf, j.charOf, 0, 1, view)[0].x).toBe(100)
    // The font's own widths place the characters: "i" narrow, "m" wide.
    const mixed = [{ ...runs[0], str: 'imim', fontName: 'f1' }]
    const k = joinTextRuns(mixed)
    const widths = new Map([
      [
        'f1',
        new Map([
          ['i', 200],
          ['m', 800],
        ]),
      ],
    ])
    const [r] = matchRects(mixed, k.runOf, k.charOf, 1, 2, view, widths)
    expect(r.x).toBeCloseTo(110 - 1, 5)
    expect(r.width).toBeCloseTo(40 + 2, 5)
  })

  it('covers text turned by 90 degrees with an upright box', () => {
    const runs = [
      { str: 'abcd', transform: [0, 10, -10, 0, 300, 300], width: 40, height: 10, hasEOL: false },
    ]
    const j = joinTextRuns(runs)
    const [r] = matchRects(runs, j.runOf, j.charOf, 0, 4, view)
    expect(r.x).toBeCloseTo(300 - 10.5, 5)
    expect(r.width).toBeCloseTo(13.5, 5)
    expect(r.y).toBeCloseTo(792 - 340, 5)
    expect(r.height).toBeCloseTo(40, 5)
  })
})

const onFile = (bytes: Uint8Array) => {
  const path = join(tempFolder(), 'f.pdf')
  writeFileSync(path, bytes)
  return path
}

/** pdftotext's boxes of the words on page 1 holding `part`. */
function wordBoxes(
  bytes: Uint8Array,
  part: string,
  keep = (word: string) => word.includes(part),
): ViewRect[] {
  const html = run('pdftotext', ['-bbox', '-f', '1', '-l', '1', onFile(bytes), '-'])
  return [
    ...html.matchAll(
      /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g,
    ),
  ]
    .filter((m) => keep(m[5]))
    .map((m) => ({
      x: Number(m[1]),
      y: Number(m[2]),
      width: Number(m[3]) - Number(m[1]),
      height: Number(m[4]) - Number(m[2]),
    }))
}

const covers = (outer: ViewRect, inner: ViewRect, tolerance = 1) =>
  outer.x <= inner.x + tolerance &&
  outer.y <= inner.y + tolerance &&
  outer.x + outer.width >= inner.x + inner.width - tolerance &&
  outer.y + outer.height >= inner.y + inner.height - tolerance

describe('finding targets in a LibreOffice document', () => {
  it('finds each kind once on page 1 and covers pdftotext’s word boxes', async () => {
    const { hits, pagesWithoutText } = await findRedactionTargets(sample, {
      kinds: PATTERN_NAMES,
      terms: ['Jane Example', 'Γιάννη', 'was charged'],
      wholeWords: true,
    })
    expect(pagesWithoutText).toEqual([])
    expect(hits.filter((h) => h.pageIndex === 0).map((h) => [h.kind, h.text])).toEqual([
      ['term', 'Jane Example'],
      ['email', 'jane.example@example.com'],
      ['phone', '(555) 123-4567'],
      ['card', '4111 1111 1111 1111'],
      ['term', 'was\ncharged'],
      ['ssn', '123-45-6789'],
      ['iban', 'GB82 WEST 1234 5698 7654 32'],
    ])
    expect(hits.filter((h) => h.pageIndex === 2).map((h) => h.text)).toEqual(['Γιάννη'])
    const email = hits.find((h) => h.kind === 'email')!
    // Each box is as wide as the words it covers (DejaVu Sans, its own widths).
    for (const [kind, part] of [
      ['email', 'jane.example@'],
      ['card', '1111'],
      ['phone', '123-4567'],
    ]) {
      const hit = hits.find((h) => h.kind === kind && h.pageIndex === 0)!
      for (const word of wordBoxes(sample, part))
        expect(
          hit.rects.some((r) => covers(r, word)),
          JSON.stringify([word, hit.rects]),
        ).toBe(true)
    }
    expect(email.rects).toHaveLength(1)
    const [address] = wordBoxes(sample, 'jane.example@')
    expect(Math.abs(email.rects[0].x - address.x)).toBeLessThan(2)
    expect(
      Math.abs(email.rects[0].x + email.rects[0].width - address.x - address.width),
    ).toBeLessThan(2)
    // A term running onto the next line: one hit, two boxes, two marks in a group counted once.
    const wrapped = hits.find((h) => h.text === 'was\ncharged')!
    expect(wrapped.rects).toHaveLength(2)
    const marks = marksForHits([
      { pageNumber: 1, rects: wrapped.rects },
      { pageNumber: 1, rects: email.rects },
    ])
    expect(marks).toHaveLength(3)
    expect(marks[0].groupId).toBeDefined()
    expect(marks[0].groupId).toBe(marks[1].groupId)
    expect(marks[2].groupId).toBeUndefined()
    expect(
      marks.every(
        (m) =>
          m.type === 'redaction' && m.color === '#000000' && m.createdAt === marks[0].createdAt,
      ),
    ).toBe(true)
    expect(hitsMarked(marks)).toBe(2)
  })

  it('finds a word in a link’s address, on a page whose text does not hold it, covering the link', async () => {
    const bytes = ghostscriptPdf(
      '%!PS\n<< /PageSize [612 792] >> setpagedevice /Helvetica findfont 14 scalefont setfont ' +
        '72 700 moveto (Our report) show ' +
        '[ /Rect [72 690 250 720] /Border [0 0 0] /Action << /Subtype /URI /URI (https://example.org/Zanzibar%20files) >> ' +
        '/Subtype /Link /ANN pdfmark showpage',
    )
    const { hits } = await findRedactionTargets(bytes, {
      kinds: [],
      terms: ['Zanzibar'],
      wholeWords: true,
    })
    expect(hits.map((h) => [h.pageIndex, h.kind, h.text])).toEqual([[0, 'term', 'Zanzibar']])
    const [box] = hits[0].rects
    expect([box.x, box.y, box.width, box.height].map(Math.round)).toEqual([72, 72, 178, 30])
  })

  it('finds a word drawn outside the page, in the file but shown by no viewer', async () => {
    const doc = await PDFDocument.create()
    const p = doc.addPage([612, 792])
    p.node.set(
      PDFName.of('Resources'),
      doc.context.obj({ Font: { F1: { Type: 'Font', Subtype: 'Type1', BaseFont: 'Helvetica' } } }),
    )
    p.node.set(
      PDFName.of('Contents'),
      doc.context.register(
        doc.context.stream(
          'BT /F1 14 Tf 72 700 Td (Our Zanzibar report) Tj ET ' +
            'BT /F1 14 Tf 700 900 Td (Zanzibar ledger) Tj ET BT /F1 14 Tf -400 100 Td (Zanzibar) Tj ET',
        ),
      ),
    )
    const { hits } = await findRedactionTargets(await doc.save(), {
      kinds: [],
      terms: ['Zanzibar'],
      wholeWords: true,
    })
    // Boxes in page view space: from the page's top-left corner, y downward.
    expect(hits.map((h) => [h.where, Math.round(h.rects[0].x), Math.round(h.rects[0].y)])).toEqual([
      [undefined, 98, 77],
      ['offPage', 700, -123],
      ['offPage', -400, 677],
    ])
  })

  it('finds a word in a field without a widget, listed on no page, marked by one mark naming the field', async () => {
    const doc = await PDFDocument.create()
    doc.addPage([612, 792])
    const field = doc.context.register(
      doc.context.obj({ FT: 'Tx', T: PDFString.of('hidden'), V: PDFString.of('Zanzibar ledger') }),
    )
    doc.catalog.set(PDFName.of('AcroForm'), doc.context.obj({ Fields: [field] }))
    const bytes = await doc.save()
    const targets = await findRedactionTargets(bytes, {
      kinds: [],
      terms: ['Zanzibar'],
      wholeWords: true,
    })
    expect(targets.hits).toEqual([
      {
        pageIndex: -1,
        kind: 'term',
        text: 'Zanzibar',
        rects: [],
        where: 'noWidget',
        field: 'hidden',
      },
    ])
    const listed = listTargets(targets, [{ pageNumber: 1, originalPageIndex: 0 }])
    expect(listed.hits.map((h) => [h.pageNumber, h.where])).toEqual([[0, 'noWidget']])
    // Two hits in one field make one mark; it covers nothing on the page it is kept with.
    const marks = marksForHits([...listed.hits, ...listed.hits])
    expect(marks.map((m) => [m.pageNumber, m.fieldName, m.x, m.y, m.width, m.height])).toEqual([
      [1, 'hidden', 0, 0, 0, 0],
    ])
  })

  it('finds words only replacement texts hold: of marked content, of the structure tree, over no text', async () => {
    const doc = await PDFDocument.create()
    const font = doc.context.register(
      doc.context.obj({ Type: 'Font', Subtype: 'Type1', BaseFont: 'Helvetica' }),
    )
    const page = (content: string) => {
      const p = doc.addPage([612, 792])
      p.node.set(PDFName.of('Resources'), doc.context.obj({ Font: { F1: font } }))
      p.node.set(PDFName.of('Contents'), doc.context.register(doc.context.stream(content)))
      return p
    }
    page(
      'BT /F1 24 Tf 72 700 Td (Visible) Tj ET ' +
        '/Span << /ActualText (Zanzibar \\(east\\)) >> BDC BT /F1 24 Tf 72 600 Td (XXXX) Tj ET EMC ' +
        '/P << /MCID 0 >> BDC BT /F1 24 Tf 300 500 Td (YYYY) Tj ET EMC',
    )
    const second = page(
      'BT /F1 24 Tf 72 700 Td (Plain) Tj ET /Figure << /ActualText <FEFF005A0061006E007A0069006200610072> >> BDC 0 0 10 10 re f EMC',
    )
    const element = doc.context.obj({
      Type: 'StructElem',
      S: 'P',
      Pg: doc.getPage(0).ref,
      K: 0,
      ActualText: PDFString.of('Zanzibar west'),
    })
    doc.catalog.set(
      PDFName.of('StructTreeRoot'),
      doc.context.obj({ Type: 'StructTreeRoot', K: [doc.context.register(element)] }),
    )
    void second
    const bytes = await doc.save()
    // pdftotext reads the marked content's replacement text in place of its glyphs.
    expect(pdftotextOf(bytes)).toContain('Zanzibar')
    const { hits } = await findRedactionTargets(bytes, {
      kinds: [],
      terms: ['Zanzibar'],
      wholeWords: true,
    })
    const boxes = hits.map((h) => [
      h.pageIndex,
      h.where,
      ...[h.rects[0].x, h.rects[0].y, h.rects[0].width].map((v) => Math.round(v / 10)),
    ])
    expect(boxes).toEqual([
      // Over "XXXX" (72, 600), over "YYYY" (300, 500), and the page drawing no text there.
      [0, 'actualText', 7, 17, 6],
      [0, 'actualText', 30, 27, 6],
      [1, 'actualText', 0, 0, 61],
    ])
  })

  it('finds an IBAN and a card number broken at line ends, each box as wide as pdftotext’s words', async () => {
    const bytes = ghostscriptPdf(
      '%!PS\n<< /PageSize [612 792] >> setpagedevice /Times-Roman findfont 14 scalefont setfont ' +
        '72 700 moveto (Please pay into DE89 3704 0044) show ' +
        '72 683 moveto (0532 0130 00 by Friday with card 4111 1111) show ' +
        '72 666 moveto (1111 1111 as agreed; write to jim.holt@example.org.) show showpage',
    )
    const { hits } = await findRedactionTargets(bytes, {
      kinds: PATTERN_NAMES,
      terms: ['Friday'],
      wholeWords: true,
    })
    expect(hits.map((h) => [h.kind, h.text.replace(/\s+/g, ' ')])).toEqual([
      ['iban', 'DE89 3704 0044 0532 0130 00'],
      ['term', 'Friday'],
      ['card', '4111 1111 1111 1111'],
      ['email', 'jim.holt@example.org'],
    ])
    const words = (...exact: string[]) =>
      wordBoxes(bytes, '', (w) => exact.includes(w.replace(/[.,;]$/, '')))
    const expected: Array<[string, ViewRect[]]> = [
      ['iban', words('DE89', '3704', '0044', '0532', '0130', '00')],
      ['term', words('Friday')],
      ['card', words('4111', '1111')],
    ]
    for (const [kind, boxes] of expected) {
      const hit = hits.find((h) => h.kind === kind)!
      // One box per line; each reaches from the first word's left edge to the last's right edge.
      const lines = new Map<number, ViewRect[]>()
      for (const b of boxes) lines.set(Math.round(b.y), [...(lines.get(Math.round(b.y)) ?? []), b])
      expect(hit.rects).toHaveLength(lines.size)
      for (const [, line] of lines) {
        const left = Math.min(...line.map((b) => b.x))
        const right = Math.max(...line.map((b) => b.x + b.width))
        const rect = hit.rects.find((r) => r.y < line[0].y + 1 && r.y + r.height > line[0].y)!
        expect(Math.abs(rect.x - left), JSON.stringify([kind, rect, line])).toBeLessThan(2)
        expect(
          Math.abs(rect.x + rect.width - right),
          JSON.stringify([kind, rect, line]),
        ).toBeLessThan(2)
        for (const b of line) expect(covers(rect, b), JSON.stringify([kind, rect, b])).toBe(true)
      }
    }
  })

  it('reports pages without text, and lists only pages still shown, by their shown number', async () => {
    const bytes = ghostscriptPdf(
      '%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (Secret one) show showpage ' +
        'showpage 72 700 moveto (Secret three) show showpage',
    )
    const targets = await findRedactionTargets(bytes, {
      kinds: [],
      terms: ['secret'],
      wholeWords: true,
    })
    expect(targets.pagesWithoutText).toEqual([1])
    expect(targets.hits.map((h) => h.pageIndex)).toEqual([0, 2])
    // Page 1 deleted: the pages shown are the bytes' pages 3 and 2.
    const listed = listTargets(targets, [
      { pageNumber: 1, originalPageIndex: 2 },
      { pageNumber: 2, originalPageIndex: 1 },
    ])
    expect(listed.hits.map((h) => [h.pageNumber, h.text])).toEqual([[1, 'Secret']])
    expect(listed.pagesWithoutText).toEqual([2])
  })
})

describe('hits in fields, annotations and records', () => {
  const request = { kinds: ['email'], terms: ['Moriarty'], wholeWords: true }
  const view = [0, 0, 612, 792]

  it('reads values typed in the window, contents, authors and appearance text; leaves popups out', () => {
    const hits = annotationHits(
      [
        { subtype: 'Widget', fieldName: 'company', fieldValue: 'Acme', rect: [72, 500, 300, 520] },
        { subtype: 'FreeText', textContent: ['Call', 'jane@example.com'], rect: [0, 0, 10, 10] },
        {
          subtype: 'Text',
          titleObj: { str: 'Moriarty' },
          contentsObj: { str: 'moriarty' },
          rect: [0, 0, 5, 5],
        },
        { subtype: 'Popup', contentsObj: { str: 'Moriarty' }, rect: [0, 0, 5, 5] },
      ],
      4,
      view,
      request,
      new Map([['company', 'Moriarty Holdings']]),
    )
    expect(hits.map((h) => [h.pageIndex, h.kind, h.text])).toEqual([
      [4, 'term', 'Moriarty'],
      [4, 'email', 'jane@example.com'],
      [4, 'term', 'moriarty'],
    ])
    expect(hits[0].rects).toEqual([{ x: 72, y: 272, width: 228, height: 20 }])
  })

  it("adds the program's records, once even when the file holds their standard annotation", () => {
    const record = annotation('text', {
      id: 't',
      pageNumber: 2,
      x: 10,
      y: 20,
      width: 100,
      height: 30,
      content: 'Ask Moriarty',
    })
    const fromFile = {
      key: '0',
      pageIndex: 1,
      pageNumber: 2,
      kind: 'term',
      text: 'Moriarty',
      rects: [{ x: 10, y: 20, width: 100, height: 30 }],
    }
    const listed = withRecordHits(
      { hits: [fromFile], pagesWithoutText: [] },
      [{ pageNumber: 2, annotations: [record] }],
      request,
    )
    expect(listed.hits.map((h) => [h.pageNumber, h.text, h.key.startsWith('record:')])).toEqual([
      [2, 'Moriarty', true],
    ])
  })
})
