/**
 * Redaction tests' material: a file of words to cover, and burning redacted
 * pages in Node, where there is no canvas (poppler's pdftoppm renders the page
 * unrotated at 300 dpi and ImageMagick fills the areas black and encodes the
 * JPEG).
 */
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import type { PageBurnerFactory } from '../features/redaction/applyRedactions'
import { ghostscriptPdf, qpdfRotate, run, tempFolder } from './pdfTools'

/**
 * Pages of 612 × 792 points, page n showing "Secret n" with its baseline 92
 * points below the top, "Public n" 192 below, and a link over the secret.
 */
export function wordsPdf(pages: number): Uint8Array {
  const page = (n: number) =>
    `/Helvetica findfont 24 scalefont setfont 72 700 moveto (Secret ${n}) show ` +
    `72 600 moveto (Public ${n}) show ` +
    `[ /Rect [72 690 250 720] /Border [0 0 0] /Action << /Subtype /URI /URI (https://example.org/${n}) >> /Subtype /Link /ANN pdfmark ` +
    'showpage'
  return ghostscriptPdf(
    '%!PS\n<< /PageSize [612 792] >> setpagedevice\n' +
      Array.from({ length: pages }, (_, i) => page(i + 1)).join('\n'),
  )
}

/** A mark over "Secret n" (page view space: y downward from the top). */
export const overSecret = { x: 60, y: 66, width: 200, height: 34 }

/** Burns pages with poppler and ImageMagick; `burnt` collects the page indexes. */
export function popplerPageBurner(burnt: number[] = []): PageBurnerFactory {
  return async (source) => {
    const unrotated = qpdfRotate(source, '0')
    return {
      async burn(index, areas) {
        const dir = tempFolder()
        writeFileSync(join(dir, 'in.pdf'), unrotated)
        const n = String(index + 1)
        run(
          'pdftoppm',
          ['-png', '-cropbox', '-r', '300', '-f', n, '-l', n, '-singlefile'].concat([
            join(dir, 'in.pdf'),
            join(dir, 'p'),
          ]),
        )
        const k = 300 / 72
        const draws = areas.flatMap((a) => [
          '-draw',
          `rectangle ${a.x * k},${a.y * k} ${(a.x + a.width) * k},${(a.y + a.height) * k}`,
        ])
        run('convert', [
          join(dir, 'p.png'),
          '-fill',
          'black',
          ...draws,
          '-quality',
          '92',
          join(dir, 'p.jpg'),
        ])
        const [w, h] = run('identify', ['-format', '%w %h', join(dir, 'p.jpg')])
          .split(' ')
          .map(Number)
        burnt.push(index)
        return {
          jpeg: new Uint8Array(readFileSync(join(dir, 'p.jpg'))),
          width: w / k,
          height: h / k,
        }
      },
      close: async () => {},
    }
  }
}

/**
 * Ghostscript's three pages carrying one name everywhere a reader may find
 * it: page 1's text, a filled text field on page 2 (whose page text does not
 * hold it), a FreeText and a note on page 3, the Author (and so the XMP) and
 * a bookmark.
 */
export function namedPdf(name = 'Moriarty Holdings'): Uint8Array {
  return ghostscriptPdf(
    [
      '%!PS',
      '<< /PageSize [612 792] >> setpagedevice',
      `[ /Author (${name}) /Title (Report) /DOCINFO pdfmark`,
      `[ /Title (${name} chapter) /Page 1 /OUT pdfmark`,
      `/Helvetica findfont 24 scalefont setfont 72 700 moveto (Report for ${name}) show showpage`,
      `[ /_objdef {company} /Subtype /Widget /FT /Tx /T (company) /V (${name}) /Rect [72 500 300 520] /F 4 /DA (/Helv 12 Tf 0 g) /ANN pdfmark`,
      '[ {Catalog} << /AcroForm << /Fields [ {company} ] /DA (/Helv 12 Tf 0 g) /NeedAppearances true >> >> /PUT pdfmark',
      '72 700 moveto (Page two) show showpage',
      `[ /Rect [72 400 300 430] /Subtype /FreeText /Contents (Call ${name}) /DA (/Helv 12 Tf 0 g) /ANN pdfmark`,
      `[ /Rect [400 400 420 420] /Subtype /Text /Contents (Ask ${name}) /Title (Reviewer) /ANN pdfmark`,
      '72 700 moveto (Page three) show showpage',
    ].join('\n'),
  )
}
