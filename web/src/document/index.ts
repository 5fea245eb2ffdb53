/**
 * The document core: PDF bytes in, records out (`loadPDFDocument`), and records
 * back into PDF bytes (`savePDF`). Plain TypeScript without Vue, running in the
 * page and in Node alike; every feature that reads or writes a document goes
 * through these two doors.
 */
export * from './records'
export {
  Arrival,
  DocumentStillReading,
  ReadingStopped,
  arrivalOf,
  bytesPending,
  contentKeyOf,
  documentBytes,
} from './arriving'
export {
  pageViewBox,
  readPageBox,
  recordBoxToPdf,
  recordPointToPdf,
  pdfRectToRecordBox,
} from './geometry'
export type { PdfRect } from './geometry'
export type { ViewBox } from './geometry'
export {
  loadPDFDocument,
  loadArrivingDocument,
  openWithXfaIfPossible,
  hasXfaLayout,
  readOutline,
  renderPageToCanvas,
  type OpeningOptions,
} from './openDocument'
export {
  PAGES_READ_ON_OPENING,
  hasProvisionalPages,
  ownSizeOf,
  quarterTurnOrZero,
  readProvisionalPages,
  settlePage,
  settledRotation,
} from './pageSizes'
export type { OwnPageSize } from './pageSizes'
export { pageTurnsOnly, type PageTurns } from './pageTurns'
export {
  OPENING_BUDGET,
  completeOutline,
  hasUnreadBranches,
  readBranch,
  readOutlineByLevels,
  remapBranch,
} from './outlineReading'
export {
  carryDocumentInfo,
  copyDocumentInfo,
  insertPages,
  saveAsEdited,
  savePDF,
  writeOutline,
} from './saveDocument'
export {
  loadPdfDocument,
  dropSupersededObjects,
  headerVersion,
  OBJECTS_PER_TICK,
} from './pdfLoader'
export type { LoadPdfOptions } from './pdfLoader'
export { sharedPdfWorker, openPdfJs, openPdfJsOnOwnWorkers, closePdfJs, withPdfJs } from '../pdfjs'
export type { PdfJsDocument } from '../pdfjs'
export {
  ANNOTATIONS_MARKER,
  PICTURE_FILE_PREFIX,
  STORED_LIMITS,
  serializeStoredAnnotations,
  parseStoredAnnotations,
  validateStoredAnnotation,
  checkMeasure,
  reviveAnnotation,
  readPictureAttachments,
  restorePictures,
} from './storedAnnotations'
export type { AnnotationPages } from './storedAnnotations'
export {
  extractPDFMetadata,
  updatePDFMetadata,
  formatMetadataDate,
  parsePdfDate,
  USER_KEYWORDS_KEY,
  EMPTY_METADATA,
} from './metadata'
export type { DocumentMetadata } from './metadata'
export {
  UNICODE_FONT_FILE,
  FALLBACK_FONT_FILE,
  setFontFileLoader,
  isEightBitText,
  normaliseDrawnText,
  undrawableCharacters,
  loadUnicodeFont,
  embedFieldFont,
  embedFontsForRuns,
  textSegments,
  textWidth,
} from './fonts'
export type { FontResolver, FontFile, FontFileLoader, TextItem } from './fonts'
export {
  resolveFontFace,
  genericFamilyOf,
  fontStyleKey,
  standardFontTable,
  fontFamilyTable,
  DEFAULT_FONT_FACE,
} from './fontFaces'
export type { FontChoice, FontFace, GenericFamily, StyleKey } from './fontFaces'
export {
  textRunsOf,
  uniformRun,
  textRunsOfAnnotations,
  wrapWords,
  measureTextFit,
  layoutRuns,
  lineBaselines,
  underlineStrokes,
} from './textLayout'
export type { TextRun, PlacedRun, LaidOutLine, TextFit } from './textLayout'
export * from './measure'
export {
  writeStandardAnnotations,
  removeOwnStandardAnnotations,
  ownAnnotationIdsOf,
  underlineMetrics,
  strikeOffset,
  safeLinkUrl,
} from './standardAnnotations'
export {
  createFormFields,
  addSignatureField,
  uniqueFieldName,
  orderByTabIndex,
  registerCopiedFormFields,
  writeFormFieldValues,
  fieldFormatScripts,
  FormValuesNotWritten,
  boundFieldTree,
} from './formFields'
export * from './formValues'
export {
  sniffPictureType,
  parseDataUrl,
  pictureForPdf,
  normalisePictureDataUrl,
  setPictureConverter,
} from './pictures'
export type { PictureConverter } from './pictures'
export { readJpegHeader, jpegOrientation } from './jpeg'
export type { JpegHeader } from './jpeg'
export { noteDiagnostic, timedDiagnosticStep, setDiagnosticsSink } from './diagnostics'
