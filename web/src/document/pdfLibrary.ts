/** pdf-lib as one chunk of its own ("pdfLibrary"), loaded by `loadPdfLib` (pdfLib.ts). */
export * from 'pdf-lib'
// pdf-lib's own deflate, for the few places that compress beside it (a PNG, an XFA
// packet): in this chunk, not in the window's first script.
export { deflate } from 'pako'
