// @vitest-environment node
// The document information after each way of writing a document other than
// the main save, read back by pdfinfo and qpdf.
import { afterAll, describe, expect, it } from 'vitest'
import { loadPDFDocument } from '../document'
import { applyBatesNumbers } from './bates/batesService'
import { flattenAsPictures, flattenAsVector, setPageRenderer } from './pages/flatten'
import { applyHeaderFooter } from './headerFooter/headerFooterService'
import {
  addPagesToDocument,
  cropPDFPages,
  extractPages,
  insertBlankPage,
  splitPDF,
} from './pages/pageOperations'
import {
  ghostscriptPdf,
  infoOf,
  pagesPdf,
  pdfinfo,
  qpdfJson,
  removeTempFolders,
  popplerPicture,
} from '../testing/pdfTools'

afterAll(() => {
  setPageRenderer(null)
  removeTempFolders()
})

/** Save & Flatten of the document as the viewer holds it, by one route. */
async function flattened(bytes: Uint8Array, route: typeof flattenAsVector): Promise<Uint8Array> {
  const doc = await loadPDFDocument(bytes, 'plan.pdf')
  return route(bytes, doc.pages, new Map())
}

// pdftoppm as the page renderer in Node, for the picture route.
setPageRenderer(async (source, index, dpi) => popplerPicture(source, index, dpi))

/** Three pages by Ghostscript at version 1.4, with a title, a creator and an empty Keywords entry. */
const described = () =>
  ghostscriptPdf(
    '%!PS\n<< /PageSize [300 300] >> setpagedevice\n' +
      '[ /Title (Plan) /Creator (Draughtsman 3) /Keywords () /DOCINFO pdfmark\n' +
      '/Helvetica findfont 20 scalefont setfont 1 1 3 { 40 200 moveto 3 string cvs show showpage } for\n',
    ['-dCompatibilityLevel=1.4'],
  )

const paths: Array<[string, (bytes: Uint8Array) => Promise<Uint8Array>]> = [
  [
    'Bates numbering',
    async (bytes) =>
      (
        await applyBatesNumbers(bytes, {
          prefix: 'B-',
          suffix: '',
          start: 1,
          digits: 4,
          position: 'footer',
          align: 'right',
          fontSize: 10,
        })
      ).bytes,
  ],
  [
    'a header and footer',
    (bytes) =>
      applyHeaderFooter(
        bytes,
        {
          header: { left: 'Plan', center: '', right: '' },
          footer: { left: '', center: 'Page {page}', right: '' },
          family: 'sans-serif',
          color: '#000000',
          fromPage: 1,
          toPage: null,
          startNumber: 1,
        },
        { title: 'Plan', fileName: 'plan.pdf', date: '18 Dec 2026' },
      ),
  ],
  [
    'a split (its second part)',
    async (bytes) =>
      (
        await splitPDF(bytes, [
          { start: 1, end: 1 },
          { start: 2, end: 3 },
        ])
      )[1],
  ],
  ['an extraction of pages', (bytes) => extractPages(bytes, [3, 1])],
  [
    'pages added from another file',
    (bytes) => addPagesToDocument(bytes, [{ name: 'more.pdf', type: 'pdf', data: pagesPdf(1) }], 1),
  ],
  ['a blank page inserted', (bytes) => insertBlankPage(bytes, 1)],
  ['a crop', (bytes) => cropPDFPages(bytes, [1, 2], { left: 10, bottom: 10, right: 10, top: 10 })],
  ['Save & Flatten', (bytes) => flattened(bytes, flattenAsVector)],
  ['Save & Flatten as pictures', (bytes) => flattened(bytes, flattenAsPictures)],
]

describe('the document information of every save path', () => {
  it.each(paths)(
    'after %s, Producer, Creator, creation date and version stay; no Keywords is left empty',
    async (_, write) => {
      const source = described()
      const before = pdfinfo(source)
      expect(infoOf(qpdfJson(source))['/Keywords']).toBe('u:')
      const saved = await write(source)
      const after = pdfinfo(saved)
      expect(after.Producer).toBe(before.Producer)
      expect(after.Producer).not.toMatch(/pdf-lib/)
      expect(after.Creator).toBe('Draughtsman 3')
      expect(after.CreationDate).toBe(before.CreationDate)
      expect(after.Title).toBe('Plan')
      expect(after['PDF version']).toBe('1.4')
      expect(after.ModDate).toBeDefined()
      expect(infoOf(qpdfJson(saved))['/Keywords']).toBeUndefined()
    },
  )
})
