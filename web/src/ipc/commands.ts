/**
 * Typed wrappers of the back end's own commands. Every call of the interface
 * to the back end goes through one of these.
 *
 * Documents always go as bytes (a binary part of the request, or the back
 * end's name for bytes it has just sent); the back end also reads Base64 text
 * for other callers, but the interface never builds any. Byte results may
 * arrive as a Uint8Array or as a JSON array of numbers; `toBytes` takes either.
 */
import { invoke, listen } from './index'

/** A byte result as the interface keeps it, whichever form it arrived in. */
export function toBytes(value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return value
  if (value instanceof ArrayBuffer) return new Uint8Array(value)
  if (Array.isArray(value)) return Uint8Array.from(value as number[])
  throw new Error('The reply holds no bytes')
}

/** The desktop's colour scheme: "dark" or, for anything else, "light". */
export function detectSystemTheme(): Promise<string> {
  return invoke<string>('detect_system_theme')
}

export function isFlatpak(): Promise<boolean> {
  return invoke<boolean>('is_flatpak')
}

// Files handed over by the command line or a second launch.

export interface PendingFileData {
  path: string
  name: string
  data: Uint8Array
}

/** The next handed-over file read into memory, or null. */
export async function getPendingFileData(): Promise<PendingFileData | null> {
  const reply = await invoke<{ path: string; name: string; data: unknown } | null>(
    'get_pending_file_data',
  )
  return reply ? { path: reply.path, name: reply.name, data: toBytes(reply.data) } : null
}

/** The names of the handed-over PDFs whose paths are not valid UTF-8 (not opened), taken off their list. */
export async function takeUnnamablePendingFiles(): Promise<string[]> {
  return (await invoke<string[] | null>('take_unnamable_pending_files')) ?? []
}

/** The next handed-over path, taken off the queue without reading it; null when none is left. */
export function getPendingFile(): Promise<string | null> {
  return invoke<string | null>('get_pending_file')
}

// File commands.

export async function readPdfFile(path: string): Promise<Uint8Array> {
  return toBytes(await invoke('read_pdf_file', { path }))
}

/** A large file read for opening: held by the back end under `name`, read in parts. */
export interface DocumentInParts {
  name: string
  length: number
}

/**
 * Reads a file for opening: its bytes, or for a large file its back-end name
 * and length, its bytes to be read by `readDocumentRange`.
 */
export async function readPdfFileForOpening(path: string): Promise<Uint8Array | DocumentInParts> {
  return bytesOrParts(await invoke('read_pdf_file', { path, inParts: true }))
}

function bytesOrParts(reply: unknown): Uint8Array | DocumentInParts {
  if (reply && typeof reply === 'object' && typeof (reply as DocumentInParts).name === 'string')
    return reply as DocumentInParts
  return toBytes(reply)
}

/** The bytes [begin, end) of a document the back end holds by that name. */
export async function readDocumentRange(
  name: string,
  begin: number,
  end: number,
): Promise<Uint8Array> {
  return toBytes(await invoke('read_document_range', { name, begin, end }))
}

/**
 * With `replaceReadOnly`, a file marked read-only is replaced too (the user
 * said so). With `covers`, the characters under them are taken out of the
 * pages first; when that fails nothing is written (see `isCoveredTextFailure`).
 */
export async function writePdfFile(
  path: string,
  data: Uint8Array,
  replaceReadOnly = false,
  covers?: readonly PageCovers[],
): Promise<void> {
  await invoke('write_pdf_file', {
    path,
    data,
    ...(replaceReadOnly ? { replaceReadOnly } : {}),
    ...(covers ? { covers } : {}),
  })
}

/** Each page's rotation, or the turn of the pages listed in `provisional` (from 1). */
export interface PageTurnsArg {
  rotations: number[]
  provisional: number[]
}

/**
 * Writes the document whose bytes as read are `data`, its pages turned as
 * `turns` says (see `pageTurnsOnly` of the document core), to `path`: what
 * `savePDF` and `writePdfFile` would write, done by the back end. Answers
 * false, having written nothing, when the file holds more that the interface's
 * save would rewrite (its own records, encryption, pages it no longer has).
 */
export function writeTurnedPdfFile(
  path: string,
  data: Uint8Array,
  turns: PageTurnsArg,
  replaceReadOnly = false,
): Promise<boolean> {
  return invoke<boolean>('write_turned_pdf_file', {
    path,
    data,
    ...turns,
    ...(replaceReadOnly ? { replaceReadOnly } : {}),
  })
}

export async function readFileBytes(path: string): Promise<Uint8Array> {
  return toBytes(await invoke('read_file_bytes', { path }))
}

/** The size in bytes of the regular file at `path`, as the file system tells it. */
export function fileSize(path: string): Promise<number> {
  return invoke<number>('file_size', { path })
}

export interface FolderEntry {
  path: string
  name: string
  size: number
}

export function listPdfsInFolder(path: string): Promise<FolderEntry[]> {
  return invoke<FolderEntry[]>('list_pdfs_in_folder', { path })
}

// Native dialogs. The open dialogs answer the picked files read into memory.

export interface DialogFile {
  path: string
  name: string
  /** The file's bytes (a binary part of the reply). */
  data: Uint8Array
  /** The merge picker's kind of file: "pdf", "image" or "document". */
  file_type?: string
}

export function openPdfDialog(currentFolder: string | null): Promise<DialogFile | null> {
  return invoke('open_pdf_dialog', { currentFolder })
}

/** A file chosen for opening: its bytes, or for a large file its name and length (`readPdfFileForOpening`). */
export interface DialogFileToOpen {
  path: string
  name: string
  data: Uint8Array | DocumentInParts
}

/** The Open dialog for opening a document: a large file chosen comes in parts. */
export async function openPdfDialogToOpen(
  currentFolder: string | null,
): Promise<DialogFileToOpen | null> {
  const file = await invoke<DialogFileToOpen | null>('open_pdf_dialog', {
    currentFolder,
    inParts: true,
  })
  if (!file || Array.isArray(file)) return null
  return { ...file, data: bytesOrParts(file.data) }
}

export function openPdfsDialog(currentFolder: string | null): Promise<DialogFile[]> {
  return invoke('open_pdfs_dialog', { currentFolder })
}

export function openFilesDialog(currentFolder: string | null): Promise<DialogFile[]> {
  return invoke('open_files_dialog', { currentFolder })
}

export function openImageDialog(currentFolder: string | null): Promise<DialogFile | null> {
  return invoke('open_image_dialog', { currentFolder })
}

export function openImagesDialog(currentFolder: string | null): Promise<DialogFile[]> {
  return invoke('open_images_dialog', { currentFolder })
}

export function openCertificateDialog(currentFolder: string | null): Promise<DialogFile | null> {
  return invoke('open_certificate_dialog', { currentFolder })
}

export function chooseFolderDialog(
  currentFolder: string | null,
  title: string | null,
): Promise<string | null> {
  return invoke('choose_folder_dialog', { currentFolder, title })
}

/**
 * Asks where to save and writes the file; answers the path, or null when
 * cancelled. With `covers`, as `writePdfFile` (a failure comes before the dialog).
 */
export function savePdfDialog(
  defaultName: string,
  data: Uint8Array,
  currentFolder: string | null,
  covers?: readonly PageCovers[],
): Promise<string | null> {
  return invoke('save_pdf_dialog', {
    defaultName,
    data,
    currentFolder,
    ...(covers ? { covers } : {}),
  })
}

export function saveFileDialog(args: {
  defaultName: string
  filterName: string
  extensions: string[]
  data: Uint8Array
  currentFolder: string | null
}): Promise<string | null> {
  return invoke('save_file_dialog', args)
}

// PDF tools.

export interface EncryptionStatus {
  encrypted: boolean
  needs_password: boolean
}

/** A document given by the bytes, or by the name of a document the back end holds. */
export type DocumentArg = Uint8Array | { $ref: string }

export function isPdfEncrypted(data: DocumentArg): Promise<EncryptionStatus> {
  return invoke('is_pdf_encrypted', { data })
}

/** `name`, the document's file name, is how qpdf's messages name it. */
export async function decryptPdf(
  data: Uint8Array,
  password: string,
  name?: string,
): Promise<Uint8Array> {
  return toBytes(
    await invoke('decrypt_pdf', name === undefined ? { data, password } : { data, password, name }),
  )
}

export interface SecurityThreat {
  /** The kind of finding ("document_script", "launch", "xfa" …). */
  code: string
  threat_type: string
  severity: string
  description: string
  location: string | null
  count: number
}

export interface SecurityReport {
  is_safe: boolean
  risk_level: string
  threats: SecurityThreat[]
  summary: string
}

export function scanPdfSecurity(data: DocumentArg): Promise<SecurityReport> {
  return invoke('scan_pdf_security', { data })
}

export interface FormsInfo {
  has_xfa: boolean
  is_dynamic: boolean
  acroform_field_count: number
  computes_values: boolean
}

export function inspectPdfForms(data: Uint8Array): Promise<FormsInfo> {
  return invoke('inspect_pdf_forms', { data })
}

/** The sanitised copy, and what its own scan still finds (null with `unchecked` when it could not be checked). */
export interface Sanitized {
  data: Uint8Array
  remaining: SecurityReport | null
  unchecked: string | null
}

export async function sanitizePdf(data: Uint8Array): Promise<Sanitized> {
  const r = await invoke<{
    data: unknown
    remaining?: SecurityReport | null
    unchecked?: string | null
  }>('sanitize_pdf', { data })
  return { data: toBytes(r.data), remaining: r.remaining ?? null, unchecked: r.unchecked ?? null }
}

// External programs.

export function isQpdfAvailable(): Promise<boolean> {
  return invoke<boolean>('is_qpdf_available')
}

/** `name`, the document's file name, is how qpdf's messages name it. */
export async function repairPdf(data: Uint8Array, name?: string): Promise<Uint8Array> {
  return toBytes(await invoke('repair_pdf', name === undefined ? { data } : { data, name }))
}

export interface EncryptOptions {
  userPassword: string
  ownerPassword: string
  allowPrinting: boolean
  allowCopying: boolean
  allowModification: boolean
}

export async function encryptPdf(data: Uint8Array, options: EncryptOptions): Promise<Uint8Array> {
  return toBytes(await invoke('encrypt_pdf', { data, ...options }))
}

export interface ConverterStatus {
  available: boolean
  converter: string | null
}

export function checkDocumentConverter(): Promise<ConverterStatus> {
  return invoke('check_document_converter')
}

/**
 * The PDF made of an office or text document. Sent as bytes; the answer is
 * bytes, or Base64 text from a back end that answers every caller so.
 */
export async function convertDocumentToPdf(
  data: Uint8Array,
  filename: string,
): Promise<Uint8Array> {
  const answer = await invoke('convert_document_to_pdf', { data, filename })
  if (typeof answer === 'string') return Uint8Array.from(atob(answer), (c) => c.charCodeAt(0))
  return toBytes(answer)
}

// The window's own services: version, crash recovery, diagnostics, updates
// and the default application.

export function getAppVersion(): Promise<string> {
  return invoke<string>('get_app_version')
}

export interface RecoveryListEntry {
  session: string
  doc_id: string
  name: string
  path: string | null
  saved_at: number
}

export async function recoveryWriteData(docId: string, data: Uint8Array): Promise<void> {
  await invoke('recovery_write_data', { docId, data })
}

export async function recoveryWriteState(docId: string, state: string): Promise<void> {
  await invoke('recovery_write_state', { docId, state })
}

export async function recoveryRemove(docId: string): Promise<void> {
  await invoke('recovery_remove', { docId })
}

export function recoveryList(): Promise<RecoveryListEntry[]> {
  return invoke<RecoveryListEntry[]>('recovery_list')
}

export async function recoveryReadData(session: string, docId: string): Promise<Uint8Array> {
  return toBytes(await invoke('recovery_read_data', { session, docId }))
}

export function recoveryReadState(session: string, docId: string): Promise<string> {
  return invoke<string>('recovery_read_state', { session, docId })
}

export async function recoveryDiscard(session: string, docId: string): Promise<void> {
  await invoke('recovery_discard', { session, docId })
}

export async function noteDiagnosticStep(stage: string, detail: string): Promise<void> {
  await invoke('note_diagnostic', { stage, detail })
}

/** [the log's path, whether this run writes it]. */
export function diagnosticsPath(): Promise<[string, boolean]> {
  return invoke<[string, boolean]>('diagnostics_path')
}

/** The computer's description and the last steps, as text. */
export function problemReport(): Promise<string> {
  return invoke<string>('problem_report')
}

export interface UpdateInfo {
  current_version: string
  latest_version: string
  update_available: boolean
  download_url: string
  notes: string
  managed_externally?: boolean
  is_linux: boolean
  via_repo: boolean
}

export function checkForUpdates(): Promise<UpdateInfo> {
  return invoke<UpdateInfo>('check_for_updates')
}

export interface DefaultAppStatus {
  kind: string
  isDefault: boolean | null
  canSet: boolean
}

/**
 * Removes what saves killed mid-write left in these folders (hidden
 * ".vellumo-<hex>.tmp" files no writer holds); answers how many went.
 */
export function removeLeftoverSaves(folders: string[]): Promise<number> {
  return invoke<number>('remove_leftover_saves', { folders })
}

export function defaultPdfAppStatus(): Promise<DefaultAppStatus> {
  return invoke<DefaultAppStatus>('default_pdf_app_status')
}

/** "done", or "settings" when the system's settings were opened for the user to finish. */
export function makeDefaultPdfApp(): Promise<string> {
  return invoke<string>('make_default_pdf_app')
}

// Office sharing: the store `share` is the one caller of these commands.

export type ShareCommandName =
  | 'share_status'
  | 'share_start'
  | 'share_stop'
  | 'share_begin_pairing'
  | 'share_cancel_pairing'
  | 'share_set_office_name'
  | 'share_set_library'
  | 'share_set_versions'
  | 'share_add_person'
  | 'share_update_person'
  | 'share_remove_person'
  | 'share_revoke_device'
  | 'share_nearby'
  | 'share_pair'
  | 'share_pair_address'
  | 'share_forget_host'
  | 'share_connect'
  | 'share_disconnect'
  | 'share_execute'

/** A sharing command; it fails with a sharing error record {key, message, params} or a text. */
export function shareCommand<T = unknown>(
  name: ShareCommandName,
  args?: Record<string, unknown>,
): Promise<T> {
  return invoke<T>(name, args)
}

// The document optimiser.

export interface CompressionOptions {
  preset?: 'lossless' | 'screen' | 'ebook' | 'printer' | 'prepress'
  color_dpi?: number | null
  gray_dpi?: number | null
  mono_dpi?: number | null
  jpeg_quality?: 'high' | 'medium' | 'low' | null
  color_conversion?: 'gray' | 'keep' | null
  flatten_forms?: boolean
  flatten_comments?: boolean
  merge_layers?: boolean
  remove_metadata?: boolean
  remove_thumbnails?: boolean
  remove_scripts?: boolean
  remove_attachments?: boolean
  remove_tags?: boolean
  remove_private_data?: boolean
  merge_duplicates?: boolean | null
  object_streams?: boolean | null
  fast_web_view?: boolean
}

export interface SizeBreakdown {
  images: number
  fonts: number
  content: number
  attachments: number
  metadata: number
  structure: number
  total: number
}

export interface DocumentFeatures {
  pages: number
  form_fields: number
  comments: number
  links: number
  bookmarks: number
  layers: number
  attachments: number
  scripts: number
  tagged: boolean
}

export interface CompressLogEntry {
  code: string
  count: number | null
  value: string | null
}

/** What the rewrite took away and could not put back; all zero when nothing was lost. */
export interface CompressLosses {
  comments: number
  form_fields: number
  links: number
  form: boolean
}

export interface CompressReport {
  original_size: number
  compressed_size: number
  before: SizeBreakdown
  after: SizeBreakdown
  features_before: DocumentFeatures
  features_after: DocumentFeatures
  log: CompressLogEntry[]
  lost: CompressLosses
}

/** The optimised document (a result larger than the input is answered as it is) and its report. */
/**
 * The document optimised by the back end. `workId` (newWorkId) names the
 * request, so that cancelExternalWork can stop its outside programs.
 */
export async function compressPdf(
  data: Uint8Array,
  options: CompressionOptions,
  workId?: string,
): Promise<{ data: Uint8Array; report: CompressReport }> {
  const r = await invoke<{ data: unknown; report: CompressReport }>('compress_pdf', {
    data,
    options,
    ...(workId ? { workId } : {}),
  })
  return { data: toBytes(r.data), report: r.report }
}

/** A fresh name for one request's work: letters, digits and "-", as the back end accepts. */
export function newWorkId(): string {
  return crypto.randomUUID()
}

/**
 * How a named work goes, as the back end tells it: its stage, and for a
 * counted stage step `done` of `total` (0 of 0 while an outside program works).
 */
export interface WorkProgress {
  workId: string
  stage: string
  done: number
  total: number
}

/** The error text of a work stopped by cancelExternalWork. */
export const WORK_CANCELLED = 'The operation was cancelled'

/**
 * Calls `handler` with each progress report of the work `workId`; resolves
 * to the function that stops listening.
 */
export function listenWorkProgress(
  workId: string,
  handler: (progress: WorkProgress) => void,
): Promise<() => void> {
  return listen<WorkProgress>('work-progress', (p) => {
    if (p && p.workId === workId) handler(p)
  })
}

/**
 * Stops the outside programs (Ghostscript, qpdf) of the request named
 * `workId`; that request then fails as cancelled. Answers whether a program
 * was running. A cancel sent before the work began stops it as it begins.
 */
export function cancelExternalWork(workId: string): Promise<boolean> {
  return invoke<boolean>('cancel_external_work', { workId })
}

export function isGhostscriptAvailable(): Promise<boolean> {
  return invoke<boolean>('is_ghostscript_available')
}

export type PdfaLevel = '1b' | '2b' | '3b'

/** The document converted to PDF/A by Ghostscript; `workId` as for compressPdf. */
export async function convertToPdfa(
  data: Uint8Array,
  conformance: PdfaLevel,
  workId?: string,
): Promise<Uint8Array> {
  const reply = await invoke<{ data: unknown }>('convert_to_pdfa', {
    data,
    options: { conformance },
    ...(workId ? { workId } : {}),
  })
  return toBytes(reply.data)
}

// Printing.

export interface PrinterEntry {
  name: string
  is_default: boolean
  description: string
}

export function listPrinters(): Promise<PrinterEntry[]> {
  return invoke('list_printers')
}

export async function printPdf(
  data: Uint8Array,
  printer: string | null,
  copies: number,
): Promise<void> {
  await invoke('print_pdf', { data, printer, copies })
}

export interface PrintPortalAnswer {
  cancelled: boolean
  fallback: boolean
  pages: number[]
}

/** Shows the desktop's print dialog; open page ranges end at `pageCount`. */
export function preparePrintPortal(pageCount: number): Promise<PrintPortalAnswer> {
  return invoke('prepare_print_portal', { pageCount })
}

/** The prepared job's pages, as the portal commands take them (Base64 text). */
export async function finishPrintPortal(data: Uint8Array): Promise<void> {
  await invoke('finish_print_portal', { data })
}

export async function printPdfPortal(data: Uint8Array): Promise<void> {
  await invoke('print_pdf_portal', { data })
}

export async function cancelPrintPortal(): Promise<void> {
  await invoke('cancel_print_portal')
}

// Text recognition.

/** Whether the recognition engine is installed. */
export function isOcrAvailable(): Promise<boolean> {
  return invoke<boolean>('is_ocr_available')
}

/** The recognition engine's installed language codes. */
export function listOcrLanguages(): Promise<unknown> {
  return invoke<unknown>('list_ocr_languages')
}

interface OcrBoxReply {
  text: string
  x0: number
  y0: number
  x1: number
  y1: number
}

/** The recognition engine's answer for one picture. */
export interface OcrReply {
  confidence: number
  image_width: number
  image_height: number
  paragraphs: Array<OcrBoxReply & { lines: Array<OcrBoxReply & { words: OcrBoxReply[] }> }>
}

/** Recognises a PNG picture of `width` × `height` pixels in the given languages. */
export function runOcr(
  png: Uint8Array,
  width: number,
  height: number,
  languages: string[],
): Promise<OcrReply> {
  return invoke<OcrReply>('run_ocr', { imageBase64: png, width, height, languages })
}

/**
 * A PDF converted by an installed word processor into "docx" or "odt". With
 * `workId` (newWorkId) the back end tells its stages (listenWorkProgress) and
 * cancelExternalWork stops it.
 */
export async function convertPdfToDocument(
  data: Uint8Array,
  targetExt: string,
  workId?: string,
): Promise<Uint8Array> {
  const answer = await invoke('convert_pdf_to_document', {
    data,
    targetExt,
    ...(workId ? { workId } : {}),
  })
  if (typeof answer === 'string')
    return Uint8Array.from(atob(answer.trim()), (c) => c.charCodeAt(0))
  return toBytes(answer)
}

/**
 * Writes `data` into `folder` under `filename`, never replacing a file (a
 * name taken is numbered); answers the path written.
 */
export function writeBatchOutput(
  folder: string,
  filename: string,
  data: Uint8Array,
): Promise<string> {
  return invoke<string>('write_batch_output', { folder, filename, data })
}

// Scanning.

export interface ScannerInfo {
  device: string
  vendor: string
  model: string
  scanner_type: string
}

export interface ScannerOption {
  name: string
  active: boolean
  values: string[]
}

export interface ScanRequest {
  device: string
  format: 'png'
  resolution: number | null
  mode: string | null
  source: string | null
}

export function isScannerAvailable(): Promise<boolean> {
  return invoke<boolean>('is_scanner_available')
}

export function listScanners(): Promise<ScannerInfo[]> {
  return invoke<ScannerInfo[]>('list_scanners')
}

export function scanDeviceOptions(device: string): Promise<ScannerOption[]> {
  return invoke<ScannerOption[]>('scan_device_options', { device })
}

/**
 * Scans one page; answers the picture's bytes (a PNG). With `workId`,
 * `cancelExternalWork` stops the scan, which then fails as cancelled.
 */
export async function scanImage(options: ScanRequest, workId?: string): Promise<Uint8Array> {
  const answer = await invoke<{ data: unknown }>('scan_image', {
    options,
    ...(workId ? { workId } : {}),
  })
  return toBytes(answer.data)
}

// The outline read a level at a time (the back end holds the document it reads).

/** One bookmark as the back end reads it: `page` from 0, null when it names no page of the document. */
export interface OutlineEntry {
  node: string
  title: string
  page: number | null
  count: number
  children: boolean
}

/** Opens the document's outline: its reader's name and the first level. */
export function openOutline(data: DocumentArg): Promise<{ reader: string; items: OutlineEntry[] }> {
  return invoke('open_outline', { data })
}

/**
 * The children of each of `nodes` (null: the first level), in their order.
 * Rejects with `{$outlineGone: reader}` once the reader is no longer open.
 */
export function readOutlineChildren(
  reader: string,
  nodes: (string | null)[],
): Promise<OutlineEntry[][]> {
  return invoke('read_outline_children', { reader, nodes })
}

export function closeOutline(reader: string): Promise<void> {
  return invoke('close_outline', { reader })
}

/** One page's thumbnail drawn by the back end: its JPEG picture, or why it has none. */
export interface DrawnThumbnail {
  page: number
  picture?: Uint8Array
  error?: string
}

/**
 * Takes the document into the back end once for drawing thumbnails; answers
 * the source's name. Fails with "Failed to write temporary file: …".
 */
export function openThumbnails(data: DocumentArg): Promise<{ source: string }> {
  return invoke('open_thumbnails', { data })
}

/**
 * The JPEG pictures of `pages` (from 0), `width` pixels across, in the order
 * asked. Rejects with `{$thumbnailsGone: source}` once the source is no
 * longer open, with "Could not draw the thumbnails: …" when none could be
 * drawn, and as cancelled once `cancelExternalWork(workId)` stops it.
 */
export function drawThumbnails(
  source: string,
  pages: number[],
  width: number,
  workId: string,
): Promise<DrawnThumbnail[]> {
  return invoke('draw_thumbnails', { source, pages, width, workId })
}

export function closeThumbnails(source: string): Promise<void> {
  return invoke('close_thumbnails', { source })
}

/**
 * Opens the text of a document as the file holds it (Poppler's reading, in
 * the back end): its name there and how many pages it has. Rejects when the
 * document cannot be read so (damaged, locked by a password).
 */
export function openPageTexts(document: DocumentArg): Promise<{ id: string; pages: number }> {
  return invoke('open_page_texts', { document })
}

/** A page whose text `read_page_texts` sent cut, searched in the back end in full. */
export interface CutPageText {
  /** 1-based. */
  page: number
  /** Bytes of its full text. */
  length: number
  /** With a query: the hits in its full text, and their texts (each once, with its count). */
  count?: number
  hits?: Array<{ text: string; count: number }>
}

/**
 * The texts of pages `first` to `last` (1-based, inclusive) of an opened
 * document, each within a cap (a few hundred KB, the answer's texts together
 * a few MB): a page longer is sent cut and listed in `cut`, with, when
 * `query` is given, the count of its hits in its full text.
 */
export function readPageTexts(
  id: string,
  first: number,
  last: number,
  options: { workId?: string; query?: string } = {},
): Promise<{ texts: string[]; cut: CutPageText[] }> {
  const args: Record<string, unknown> = { id, first, last }
  if (options.workId) args.workId = options.workId
  if (options.query !== undefined) args.query = options.query
  return invoke('read_page_texts', args)
}

export function closePageTexts(id: string): Promise<boolean> {
  return invoke('close_page_texts', { id })
}

// Text under the text editors' covers.

/** The covers of one page: rectangles [x, y, width, height] of its unrotated view frame. */
export interface PageCovers {
  /** The page's index in the bytes. */
  pageIndex: number
  rects: Array<[number, number, number, number]>
}

/** What the covers of one page hold that cannot be taken out of its content. */
export interface CoveredTextReport {
  pageIndex: number
  /** Characters taken out (or that would be). */
  removed: number
  /** Runs of text in a font whose widths are not known, left in. */
  unknownFonts: number
  /** Pictures inside the content under a cover. */
  inlineImages: number
  /** Forms under a cover that show text (shared drawings, never rewritten). */
  formsWithText: number
}

/** The document with the characters under the covers taken out of its pages' content. */
export async function removeCoveredText(
  data: Uint8Array,
  covers: readonly PageCovers[],
): Promise<Uint8Array> {
  return toBytes(await invoke('remove_covered_text', { data, covers, write: true }))
}

/** What taking out the characters under the covers would do, page by page; changes nothing. */
export function checkCoveredText(
  data: Uint8Array,
  covers: readonly PageCovers[],
): Promise<CoveredTextReport[]> {
  return invoke<CoveredTextReport[]>('remove_covered_text', { data, covers, write: false })
}
