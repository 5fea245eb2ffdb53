/**
 * The program's one door to pdf.js: the shared worker and opening bytes.
 *
 * The worker script is a file of the build (/assets/pdf.worker.min-[hash].mjs)
 * and so is served from the program's own assets like every other script; the
 * character maps, standard fonts, WebAssembly decoders and colour profiles
 * that pdf.js fetches as it needs them are copied beside it under /pdfjs/.
 */
import { getDocument, GlobalWorkerOptions, PDFWorker, type PDFDocumentProxy } from 'pdfjs-dist'
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url'

export type { PDFDocumentProxy, PDFPageProxy, PageViewport } from 'pdfjs-dist'
export { AnnotationMode } from 'pdfjs-dist'

/** Where the build puts pdf.js's data files (see vite.config.ts). */
export const PDFJS_DATA_BASE = '/pdfjs/'

GlobalWorkerOptions.workerSrc = workerUrl

let worker: PDFWorker | null = null
let workerFailed = false

/**
 * The one pdf.js worker every document of the interface shares, made on
 * first use and again after it was destroyed. Null where no worker can start;
 * pdf.js then parses on the page's own thread.
 */
export function sharedPdfWorker(): PDFWorker | null {
  if (worker && !worker.destroyed) return worker
  if (workerFailed) return null
  try {
    worker = new PDFWorker()
    worker.promise.catch((err: unknown) => {
      console.warn('Could not start the shared PDF worker:', err)
    })
    return worker
  } catch (err) {
    workerFailed = true
    console.warn('Could not start the shared PDF worker:', err)
    return null
  }
}

/** Resolves once the shared worker answers; rejects with the reason it cannot. */
export async function sharedWorkerReady(): Promise<void> {
  const w = sharedPdfWorker()
  if (!w) throw new Error('no worker')
  await w.promise
}

export interface OpenOptions {
  /** Lay out pure XFA forms (the XFA pages of the viewer). */
  enableXfa?: boolean
}

let dataBase: string | null = PDFJS_DATA_BASE

/** Where pdf.js reads its data files from; null leaves them out (tests). */
export function setPdfjsDataBase(base: string | null): void {
  dataBase = base
}

function dataUrls() {
  const base = dataBase
  if (!base) return {}
  return {
    cMapUrl: base + 'cmaps/',
    cMapPacked: true,
    standardFontDataUrl: base + 'standard_fonts/',
    wasmUrl: base + 'wasm/',
    iccUrl: base + 'iccs/',
  }
}

/**
 * Opens PDF bytes with pdf.js on the shared worker. pdf.js takes over the
 * buffer it is given, so it gets a copy: the caller's bytes stay usable.
 * The caller destroys the document.
 */
/** Closes a pdf.js document and frees what its worker holds for it. */
export function closePdfjsDocument(pdf: PDFDocumentProxy): Promise<void> {
  return pdf.loadingTask.destroy()
}

export function openPdfjsDocument(
  bytes: Uint8Array,
  options: OpenOptions = {},
): Promise<PDFDocumentProxy> {
  const w = sharedPdfWorker()
  const task = getDocument({
    data: bytes.slice(),
    ...(w ? { worker: w } : {}),
    enableXfa: options.enableXfa ?? false,
    ...dataUrls(),
  })
  return task.promise
}
