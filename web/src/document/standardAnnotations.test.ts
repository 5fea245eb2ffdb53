// @vitest-environment node
import { afterAll, describe, expect, it, vi } from 'vitest'
import { loadPDFDocument, savePDF } from './index'
import type { AnnotationRecord } from './records'
import { annotation } from '../testing/records'
import {
  magickPicture,
  pageAnnotations,
  pagesPdf,
  pdftoppm,
  pdffonts,
  pdftotext,
  qpdfJson,
  qpdfObject,
  qpdfStreamText,
  qpdfText,
  removeTempFolders,
} from '../testing/pdfTools'

afterAll(removeTempFolders)

async function written(records: AnnotationRecord[], rotation = 0, source = pagesPdf(1)) {
  const doc = await loadPDFDocument(source, 'a.pdf')
  doc.pages[0].rotation = rotation
  const bytes = await savePDF(doc.data, doc.pages, new Map([[1, records]]))
  const json = qpdfJson(bytes)
  const annots = pageAnnotations(json, 0).filter((a) => qpdfText(a['/NM'])?.startsWith('vellumo-'))
  const appearance = (a: Record<string, unknown>) => {
    const ref = (a['/AP'] as Record<string, string>)['/N']
    return { dict: qpdfObject(json, ref), content: qpdfStreamText(bytes, ref) }
  }
  return { bytes, json, annots, appearance }
}

const measure = {
  kind: 'distance' as const,
  scale: { paper: 1, paperUnit: 'mm' as const, real: 1, realUnit: 'mm' as const },
}

describe('standard annotations', () => {
  it('turns a text box on a page rotated by 90 degrees with the page', async () => {
    const { annots, appearance } = await written(
      [annotation('text', { width: 200, height: 50, content: 'Upright' })],
      90,
    )
    const ap = appearance(annots[0])
    expect(ap.dict['/BBox']).toEqual([0, 0, 50, 200])
    expect(ap.dict['/Matrix']).toEqual([0, 1, -1, 0, 0, 0])
    expect(qpdfText(annots[0]['/DA'])).toBe('/Helvetica 14 Tf 0.8 0 0 rg')
    expect(annots[0]['/Rect']).toEqual([72, 670, 272, 720])
  })

  it('draws a highlight at no more than 0.4 whatever its own opacity', async () => {
    const { json, annots, appearance } = await written([annotation('highlight', { opacity: 0.8 })])
    expect(annots[0]['/CA']).toBe(0.8)
    const state = qpdfObject(
      json,
      (appearance(annots[0]).dict['/Resources'] as Record<string, Record<string, string>>)[
        '/ExtGState'
      ]['/GS0'],
    )
    expect(state).toMatchObject({ '/ca': 0.4, '/CA': 0.4 })
    expect(annots[0]['/QuadPoints']).toEqual([72, 720, 192, 720, 72, 690, 192, 690])
  })

  it.each([
    ['a file path', 'file:///etc/passwd', undefined],
    ['a script', 'javascript:alert(1)', undefined],
    [
      'a mail link with spaces and an upper-case scheme',
      '  MAILTO:someone@example.org ',
      'MAILTO:someone@example.org',
    ],
    ['a secure web link', 'https://example.org/a?b=(c)', 'https://example.org/a?b=(c)'],
  ])('links to %s only when it is a web or mail address', async (_name, url, target) => {
    const { annots } = await written([annotation('link', { linkUrl: url })])
    if (!target) expect(annots).toEqual([])
    else expect(qpdfText((annots[0]['/A'] as Record<string, unknown>)['/URI'])).toBe(target)
  })

  it('pins a note of any record size as a 24-point square at its top-left corner', async () => {
    const { annots } = await written([
      annotation('comment', {
        width: 300,
        height: 90,
        comment: 'Note (with) \\ marks',
        author: 'Ann',
      }),
    ])
    expect(annots[0]).toMatchObject({
      '/Subtype': '/Text',
      '/Rect': [72, 696, 96, 720],
      '/Name': '/Comment',
      '/Open': false,
    })
    expect(qpdfText(annots[0]['/Contents'])).toBe('Note (with) \\ marks')
    expect(qpdfText(annots[0]['/T'])).toBe('Ann')
  })

  it('writes a comment on selected text without a note as a plain highlight', async () => {
    const { annots } = await written([annotation('comment', { content: 'words', comment: '' })])
    expect(annots[0]['/Subtype']).toBe('/Highlight')
    for (const key of ['/Contents', '/T', '/Open']) expect(annots[0][key]).toBeUndefined()
  })

  it('gives a measurement without a label its font all the same, and no white box', async () => {
    const { annots, appearance } = await written([
      annotation('measure', {
        measure,
        content: '',
        points: [
          { x: 72, y: 100 },
          { x: 172, y: 100 },
        ],
      }),
    ])
    const ap = appearance(annots[0])
    expect(
      Object.keys((ap.dict['/Resources'] as Record<string, Record<string, unknown>>)['/Font']),
    ).toEqual(['/F1'])
    expect(ap.content).not.toContain('1 1 1 rg')
    expect(annots[0]).toMatchObject({
      '/Subtype': '/Line',
      '/IT': '/LineDimension',
      '/L': [72, 692, 172, 692],
    })
  })

  it('keeps notes and texts in other scripts readable by other readers', async () => {
    const text = 'Grüße (a) \\ Καλημέρα 日本語'
    const { bytes, annots } = await written([
      annotation('text', { id: 't', width: 300, height: 40, content: text }),
      annotation('comment', { id: 'c', y: 200, width: 24, height: 24, comment: text }),
    ])
    expect(qpdfText(annots[0]['/Contents'])).toBe(text)
    expect(qpdfText(annots[1]['/Contents'])).toBe(text)
    expect(pdftotext(bytes)).toContain(text)
  })
})

describe('text no bundled font holds', () => {
  it('is drawn as a visible replacement mark, said on the console, and kept whole in the records', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const { bytes, annots } = await written([
      annotation('text', { width: 300, content: 'ok ภาษา' }),
    ])
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('no embedded font can draw'), 'ภาษ')
    expect(pdftotext(bytes)).toContain('ok \ufffd\ufffd\ufffd\ufffd')
    expect(qpdfText(annots[0]['/Contents'])).toBe('ok ภาษา')
    expect((await loadPDFDocument(bytes, 'x.pdf')).pages[0].annotations[0].content).toBe('ok ภาษา')
    warn.mockRestore()
  })
})

describe('fonts of the written file', () => {
  it('uses only the standard fonts for 8-bit text, French measurement labels included', async () => {
    const { bytes } = await written([
      annotation('text', {
        id: 'a',
        content: 'Grüße €5',
        fontFamily: 'Georgia',
        fontWeight: 'bold',
      }),
      annotation('text', {
        id: 'b',
        y: 150,
        content: 'mono',
        fontFamily: 'Courier New',
        fontStyle: 'italic',
      }),
      annotation('measure', {
        id: 'm',
        measure,
        content: '1\u202f244,50 mm',
        points: [
          { x: 72, y: 300 },
          { x: 300, y: 300 },
        ],
      }),
    ])
    const fonts = pdffonts(bytes)
    expect(fonts.every((f) => !f.embedded && f.type === 'Type 1')).toBe(true)
    expect(new Set(fonts.map((f) => f.name))).toEqual(
      new Set(['Helvetica', 'Times-Bold', 'Courier-Oblique']),
    )
    expect(pdftotext(bytes)).toContain('244,50 mm')
  })

  it('embeds one DejaVu Sans subset when some text needs it', async () => {
    const { bytes } = await written([
      annotation('text', { id: 'a', content: 'Ωmega', fontFamily: 'Georgia' }),
      annotation('text', { id: 'b', y: 150, content: 'plain' }),
    ])
    const embedded = pdffonts(bytes).filter((f) => f.embedded)
    expect(embedded).toHaveLength(1)
    expect(embedded[0].name).toMatch(/^[A-Z]{6}\+DejaVuSans$/)
    expect(embedded[0].subset).toBe(true)
  })
})

describe('see-through annotations', () => {
  const black = `data:image/png;base64,${Buffer.from(magickPicture('xc:black', 20, 20, 'png')).toString('base64')}`
  const box = { x: 100, y: 300, width: 160, height: 60 }
  const kinds: Array<[string, Partial<AnnotationRecord> & { type: AnnotationRecord['type'] }]> = [
    ['a filled rectangle', { type: 'rectangle', fillStyle: 'solid' }],
    ['a filled circle', { type: 'circle', fillStyle: 'solid' }],
    ['a text box', { type: 'text', content: 'MMMM', fontSize: 40, turn: 0 }],
    // An underline or strike-out is written as the solid line the window
    // draws, whatever the record's opacity (drawnAsShown.test.ts).
    [
      'a drawing',
      {
        type: 'freehand',
        strokeWidth: 20,
        points: [
          { x: 110, y: 330 },
          { x: 250, y: 330 },
        ],
      },
    ],
    ['an arrow', { type: 'arrow', strokeWidth: 20, width: 160, height: 0, y: 330 }],
    ['a picture', { type: 'image', imageData: black }],
  ]

  it.each(kinds)(
    '%s, painted at half opacity shows the page through, as pdftoppm draws it',
    async (_, fields) => {
      /** The grey most of the ink in and just around the box has (lines overlapping aside). */
      const ink = async (opacity: number) => {
        const record = annotation(fields.type, { ...box, color: '#000000', opacity, ...fields })
        const { bytes } = await written([record], 0, pagesPdf(1, [612, 792]))
        const page = pdftoppm(bytes)
        const counts = new Array<number>(256).fill(0)
        for (let y = box.y - 10; y < box.y + box.height + 10; y++)
          for (let x = box.x - 10; x < box.x + box.width + 10; x++)
            counts[page.pixels[y * page.width + x]]++
        const inked = counts.slice(0, 240)
        return inked.indexOf(Math.max(...inked))
      }
      expect(await ink(1)).toBeLessThan(40)
      const half = await ink(0.5)
      expect(half).toBeGreaterThan(100)
      expect(half).toBeLessThan(160)
    },
  )
})
