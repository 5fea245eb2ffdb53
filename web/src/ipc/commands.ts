/**
 * Typed wrappers of the back end's own commands. Every call of the interface
 * to the back end goes through one of these.
 *
 * Byte arguments go in the form each command reads: Base64 text, or a byte
 * array (sent as a binary part of the request). Byte results may arrive as a
 * Uint8Array or as a JSON array of numbers; `toBytes` takes either.
 */
import { invoke } from './index'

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

/** The next handed-over path, taken off the queue without reading it; null when none is left. */
export function getPendingFile(): Promise<string | null> {
  return invoke<string | null>('get_pending_file')
}

// File commands.

export async function readPdfFile(path: string): Promise<Uint8Array> {
  return toBytes(await invoke('read_pdf_file', { path }))
}

export async function writePdfFile(path: string, dataBase64: string): Promise<void> {
  await invoke('write_pdf_file', { path, data: dataBase64 })
}

export async function readFileBytes(path: string): Promise<Uint8Array> {
  return toBytes(await invoke('read_file_bytes', { path }))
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

/** Asks where to save and writes the file; answers the path, or null when cancelled. */
export function savePdfDialog(
  defaultName: string,
  dataBase64: string,
  currentFolder: string | null,
): Promise<string | null> {
  return invoke('save_pdf_dialog', { defaultName, data: dataBase64, currentFolder })
}

export function saveFileDialog(args: {
  defaultName: string
  filterName: string
  extensions: string[]
  data: string
  currentFolder: string | null
}): Promise<string | null> {
  return invoke('save_file_dialog', args)
}

// PDF tools.

export interface EncryptionStatus {
  encrypted: boolean
  needs_password: boolean
}

export function isPdfEncrypted(dataBase64: string): Promise<EncryptionStatus> {
  return invoke('is_pdf_encrypted', { data: dataBase64 })
}

export async function decryptPdf(data: Uint8Array, password: string): Promise<Uint8Array> {
  return toBytes(await invoke('decrypt_pdf', { data, password }))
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

export function scanPdfSecurity(dataBase64: string): Promise<SecurityReport> {
  return invoke('scan_pdf_security', { data: dataBase64 })
}

export interface FormsInfo {
  has_xfa: boolean
  is_dynamic: boolean
  acroform_field_count: number
  computes_values: boolean
}

export function inspectPdfForms(dataBase64: string): Promise<FormsInfo> {
  return invoke('inspect_pdf_forms', { data: dataBase64 })
}

export async function sanitizePdf(data: Uint8Array): Promise<Uint8Array> {
  return toBytes(await invoke('sanitize_pdf', { data }))
}

// External programs.

export function isQpdfAvailable(): Promise<boolean> {
  return invoke<boolean>('is_qpdf_available')
}

export async function repairPdf(data: Uint8Array): Promise<Uint8Array> {
  return toBytes(await invoke('repair_pdf', { data }))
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

export function convertDocumentToPdf(dataBase64: string, filename: string): Promise<string> {
  return invoke('convert_document_to_pdf', { data: dataBase64, filename })
}

export function isGhostscriptAvailable(): Promise<boolean> {
  return invoke<boolean>('is_ghostscript_available')
}

export type PdfaLevel = '1b' | '2b' | '3b'

/** The document converted to PDF/A by Ghostscript. */
export async function convertToPdfa(data: Uint8Array, conformance: PdfaLevel): Promise<Uint8Array> {
  const reply = await invoke<{ data: unknown }>('convert_to_pdfa', {
    data,
    options: { conformance },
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
export async function finishPrintPortal(dataBase64: string): Promise<void> {
  await invoke('finish_print_portal', { data: dataBase64 })
}

export async function printPdfPortal(dataBase64: string): Promise<void> {
  await invoke('print_pdf_portal', { data: dataBase64 })
}

export async function cancelPrintPortal(): Promise<void> {
  await invoke('cancel_print_portal')
}
