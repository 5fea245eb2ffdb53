/**
 * The one door to pdf.js. Every pdf.js document of the interface is opened
 * here, on one shared worker in the page (Node runs pdf.js without one), and
 * always from a fresh copy of the bytes, so the caller's array stays usable.
 *
 * The legacy build serves both the web view and Node.
 */
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs'
import workerUrl from 'pdfjs-dist/legacy/build/pdf.worker.min.mjs?url'
import { copyBytes } from './pdfValues'

export type PdfJsDocument = pdfjs.PDFDocumentProxy
export type PdfJsPage = pdfjs.PDFPageProxy

const inNode = typeof process !== 'undefined' && !!process.versions?.node

if (!inNode) pdfjs.GlobalWorkerOptions.workerSrc = workerUrl

let worker: pdfjs.PDFWorker | undefined

/**
 * The worker every pdf.js document of the page shares, made on first use and
 * again after it was destroyed; nothing where workers cannot start (pdf.js then
 * works on the main thread).
 */
export function sharedPdfWorker(): pdfjs.PDFWorker | undefined {
  if (inNode) return undefined
  if (worker && !worker.destroyed) return worker
  try {
    worker = new pdfjs.PDFWorker()
  } catch (err) {
    console.warn('Could not start the shared PDF worker:', err)
    worker = undefined
  }
  return worker
}

/** Opens a copy of the bytes with pdf.js; the caller destroys it with `closePdfJs`. */
export async function openPdfJs(
  bytes: Uint8Array,
  options: { xfa?: boolean; password?: string } = {},
): Promise<PdfJsDocument> {
  const task = pdfjs.getDocument({
    data: copyBytes(bytes),
    enableXfa: options.xfa ?? false,
    password: options.password,
    verbosity: 0,
    worker: sharedPdfWorker(),
  })
  try {
    return await task.promise
  } catch (err) {
    await task.destroy().catch(() => {})
    throw err
  }
}

/** Releases a pdf.js document (never the shared worker). */
export async function closePdfJs(doc: PdfJsDocument | undefined): Promise<void> {
  if (!doc) return
  try {
    await doc.loadingTask.destroy()
  } catch {
    // Already gone.
  }
}

/** Runs `work` on a pdf.js document of the bytes and releases it afterwards. */
export async function withPdfJs<T>(
  bytes: Uint8Array,
  work: (doc: PdfJsDocument) => Promise<T>,
  options: { xfa?: boolean } = {},
): Promise<T> {
  const doc = await openPdfJs(bytes, options)
  try {
    return await work(doc)
  } finally {
    await closePdfJs(doc)
  }
}

export { pdfjs }
