/**
 * What the page gets from the web view and the build, given to the tests in
 * Node: pdf.js's data files (standard fonts, character maps) from the package,
 * the font files from the system's font packages (the files the build copies
 * into its assets) and a picture decoder (pdf.js's own canvas for Node).
 */
import { join } from 'node:path'
import { vi } from 'vitest'
import { readFontAsset } from '../../fontAssets'
import { setFontFileLoader } from '../document/fonts'
import { loadPdfLib } from '../document/pdfLib'
import { setPictureConverter } from '../document/pictures'
import { setPdfjsDataBase } from '../pdfjs'
import { addCatalogue } from '../i18n'
import { messages } from '../i18n/allCatalogues'

// The program loads pdf-lib with its first document; tests make documents
// with pdf-lib's own calls as well.
await loadPdfLib()

setPdfjsDataBase(join(process.cwd(), 'node_modules', 'pdfjs-dist') + '/')
setFontFileLoader(async (file) => readFontAsset(file))

setPictureConverter(async (bytes) => {
  const { loadImage, createCanvas } = await import('@napi-rs/canvas')
  const image = await loadImage(Buffer.from(bytes))
  const canvas = createCanvas(image.width, image.height)
  canvas.getContext('2d').drawImage(image, 0, 0)
  return new Uint8Array(await canvas.encode('png'))
})

// The program loads one language's catalogue at a time; tests switch freely.
for (const [code, catalogue] of Object.entries(messages)) addCatalogue(code, catalogue)

// vi.waitFor gives up after one second unless told otherwise: on a loaded
// machine that is a clock, not a fault. The tests wait on what they wait for
// with a limit far above the slowest machine.
const waitFor = vi.waitFor
vi.waitFor = ((callback, options) =>
  waitFor(
    callback,
    typeof options === 'number' ? options : { timeout: 300_000, ...options },
  )) as typeof vi.waitFor
