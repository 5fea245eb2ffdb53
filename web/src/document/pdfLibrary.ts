/** pdf-lib as one chunk of its own ("pdfLibrary"), loaded by `loadPdfLib` (pdfLib.ts). */
export * from 'pdf-lib'
