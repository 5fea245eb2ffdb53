/**
 * The interface's only way to files: pickers, reading and writing by path,
 * Base64 text (for callers that need text, never for the IPC channel), file
 * names and picture shrinking. Documents go to the back end as bytes.
 *
 * The pickers are the back end's native dialogs (GTK): the open dialogs answer
 * the chosen files read into memory, the save dialogs write the bytes
 * themselves. Each starts in the folder of the last file chosen or saved.
 */
import * as commands from '../ipc/commands'
import { toBytes, type DialogFile, type DialogFileToOpen } from '../ipc/commands'
import { i18n } from '../i18n'
import { askYesNo, errorText } from '../shell/messages'
import { getFileName } from './fileNames'
import { writingCovered } from './coveredWrite'

export const LAST_DIR_KEY = 'Vellumo_last_dir'

export interface PickedFile {
  path: string
  name: string
  data: Uint8Array
}

export interface MergeFile extends PickedFile {
  fileType: 'pdf' | 'image' | 'document'
}

export function lastFolder(): string | null {
  try {
    return localStorage.getItem(LAST_DIR_KEY)
  } catch {
    return null
  }
}

/** Remembers the folder of a chosen path (the text before its last separator). */
export function rememberFolderOf(path: string): void {
  const folder = folderOf(path)
  if (!folder) return
  try {
    localStorage.setItem(LAST_DIR_KEY, folder)
  } catch {
    // Nothing remembered: the next picker starts without a folder.
  }
}

function picked(file: DialogFile, defaultName: string): PickedFile {
  return { path: file.path, name: getFileName(file.path) || defaultName, data: toBytes(file.data) }
}

async function pickOne(
  open: (folder: string | null) => Promise<DialogFile | null>,
  defaultName: string,
): Promise<PickedFile | null> {
  const file = await open(lastFolder())
  if (!file || Array.isArray(file)) return null
  rememberFolderOf(file.path)
  return picked(file, defaultName)
}

async function pickMany(
  open: (folder: string | null) => Promise<DialogFile[]>,
  defaultName: string,
): Promise<PickedFile[]> {
  const files = (await open(lastFolder())) ?? []
  if (!Array.isArray(files) || files.length === 0) return []
  rememberFolderOf(files[0].path)
  return files.map((f) => picked(f, defaultName))
}

export function openPDFFile(): Promise<PickedFile | null> {
  return pickOne(commands.openPdfDialog, 'document.pdf')
}

/** A file chosen to be opened as a document: a large one in parts, its bytes held by the back end. */
export type FileToOpen = DialogFileToOpen

/** The Open dialog for opening a document (a PDF or a picture); a large file comes in parts. */
export async function openFileToOpen(): Promise<FileToOpen | null> {
  const file = await commands.openPdfDialogToOpen(lastFolder())
  if (!file) return null
  rememberFolderOf(file.path)
  return { path: file.path, name: getFileName(file.path) || 'document.pdf', data: file.data }
}

export function openMultiplePDFFiles(): Promise<PickedFile[]> {
  return pickMany(commands.openPdfsDialog, 'document.pdf')
}

export async function openFilesForMerge(): Promise<MergeFile[]> {
  const files = (await commands.openFilesDialog(lastFolder())) ?? []
  if (!Array.isArray(files) || files.length === 0) return []
  rememberFolderOf(files[0].path)
  return files.map((f) => ({
    ...picked(f, 'file'),
    fileType: f.file_type === 'pdf' || f.file_type === 'image' ? f.file_type : 'document',
  }))
}

export function openImageFile(): Promise<PickedFile | null> {
  return pickOne(commands.openImageDialog, 'image')
}

export function openMultipleImageFiles(): Promise<PickedFile[]> {
  return pickMany(commands.openImagesDialog, 'image')
}

export function openCertificateFile(): Promise<PickedFile | null> {
  return pickOne(commands.openCertificateDialog, 'certificate.p12')
}

/** The folder part of a path (the text before its last separator), or null. */
export function folderOf(path: string | null | undefined): string | null {
  if (!path) return null
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'))
  return cut > 0 ? path.slice(0, cut) : null
}

/**
 * Asks for a folder. The chooser starts in the folder of `near` (a document's
 * path) when given, else in the last folder used.
 */
export async function chooseFolder(title?: string, near?: string | null): Promise<string | null> {
  const folder = await commands.chooseFolderDialog(folderOf(near) ?? lastFolder(), title ?? null)
  if (folder) rememberFolderOf(folder + '/x')
  return folder ?? null
}

/**
 * Asks where to save a PDF and writes it there; the path, or null when
 * cancelled. The dialog starts in the folder of `near` (the document the copy
 * comes from) when it has one, else in the last folder used.
 */
export async function savePDFFile(
  bytes: Uint8Array,
  suggestedName: string,
  near?: string | null,
): Promise<string | null> {
  const path = await writingCovered(bytes, (covers) =>
    commands.savePdfDialog(
      getFileName(suggestedName) || 'document.pdf',
      bytes,
      folderOf(near) ?? lastFolder(),
      covers,
    ),
  )
  if (path) rememberFolderOf(path)
  return path ?? null
}

export async function saveFileAs(
  bytes: Uint8Array,
  defaultName: string,
  extensions: string[],
): Promise<string | null> {
  const path = await commands.saveFileDialog({
    defaultName,
    filterName: extensions.length > 0 ? extensions[0].toUpperCase() : 'File',
    extensions,
    data: bytes,
    currentFolder: lastFolder(),
  })
  if (path) rememberFolderOf(path)
  return path ?? null
}

/** The back end's refusal to replace a file marked read-only. */
const READ_ONLY_REFUSAL = 'Failed to write file: The file is read-only'

/**
 * What a write to a path answers; it fails with the back end's cause (see
 * writeFailure.ts). A file marked read-only is replaced only once the user says so.
 */
async function savingToPath<T>(
  path: string,
  write: (replaceReadOnly: boolean) => Promise<T>,
): Promise<T> {
  try {
    try {
      return await write(false)
    } catch (err) {
      if (err !== READ_ONLY_REFUSAL) throw err
      const { t } = i18n.global
      const replace = await askYesNo(t('saving.readOnly.question', { name: getFileName(path) }), {
        title: t('saving.readOnly.title'),
        yesLabel: t('saving.readOnly.replace'),
        noLabel: t('saving.readOnly.keep'),
      })
      if (!replace) throw err
      return await write(true)
    }
  } catch (err) {
    console.error('Error saving file to path:', err)
    throw err instanceof Error ? err : new Error(errorText(err))
  }
}

/**
 * Writes the bytes to the path (taking out the words under the covers they
 * still hold, see `coveredWrite`). Fails with the back end's cause.
 */
export function saveToPath(bytes: Uint8Array, path: string): Promise<void> {
  return writingCovered(bytes, (covers) =>
    savingToPath(path, (replaceReadOnly) =>
      commands.writePdfFile(path, bytes, replaceReadOnly, covers),
    ),
  )
}

/**
 * Writes the document read as `bytes`, its pages turned (`pageTurnsOnly`), to
 * the path through the back end; false when that is left to `saveToPath` of
 * what `savePDF` writes. Fails as `saveToPath` does.
 */
export async function saveTurnsToPath(
  bytes: Uint8Array,
  turns: commands.PageTurnsArg,
  path: string,
): Promise<boolean> {
  return savingToPath(path, (replaceReadOnly) =>
    commands.writeTurnedPdfFile(path, bytes, turns, replaceReadOnly),
  )
}

export const readFileBytes = commands.readFileBytes
export const listPdfsInFolder = commands.listPdfsInFolder
export const checkDocumentConverter = commands.checkDocumentConverter

export async function convertDocumentToPdf(
  bytes: Uint8Array,
  fileName: string,
): Promise<Uint8Array> {
  return commands.convertDocumentToPdf(bytes, fileName)
}

const SLICE = 32768

/** Standard Base64 of the bytes, built 32,768 bytes at a time. */
export function uint8ArrayToBase64(bytes: Uint8Array): string {
  const parts: string[] = []
  for (let i = 0; i < bytes.length; i += SLICE)
    parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + SLICE) as unknown as number[]))
  return btoa(parts.join(''))
}

export function base64ToUint8Array(text: string): Uint8Array {
  const binary = atob(text)
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
  return bytes
}

/** True when the first 1,024 bytes, read as Latin-1, hold "%PDF". */
export function looksLikePdf(bytes: Uint8Array): boolean {
  const head = bytes.subarray(0, 1024)
  for (let i = 0; i + 3 < head.length; i++)
    if (head[i] === 0x25 && head[i + 1] === 0x50 && head[i + 2] === 0x44 && head[i + 3] === 0x46)
      return true
  return false
}

/** The size a picture takes when its longer side is held to `longest`. */
export function shrunkSize(
  width: number,
  height: number,
  longest: number,
): { width: number; height: number } {
  if (width <= longest && height <= longest) return { width, height }
  if (width > height) return { width: longest, height: Math.round((height * longest) / width) }
  return { width: Math.round((width * longest) / height), height: longest }
}

/** True when any sampled pixel (every k-th, about a thousand in all) is not fully opaque. */
export function hasTransparency(rgba: Uint8ClampedArray): boolean {
  const pixels = rgba.length / 4
  const step = Math.max(1, Math.floor(pixels / 1000))
  for (let p = 0; p < pixels; p += step) if (rgba[p * 4 + 3] < 255) return true
  return false
}

/** Shrinks a picture given as a data URL; PNG when it has transparency, else JPEG. */
export function compressImage(dataUrl: string, longest = 1200, quality = 0.8): Promise<string> {
  return new Promise((resolve, reject) => {
    const img = new Image()
    img.onload = () => {
      const { width, height } = shrunkSize(img.naturalWidth, img.naturalHeight, longest)
      const canvas = document.createElement('canvas')
      canvas.width = width
      canvas.height = height
      const ctx = canvas.getContext('2d')!
      ctx.drawImage(img, 0, 0, width, height)
      const png =
        dataUrl.includes('data:image/png') &&
        hasTransparency(ctx.getImageData(0, 0, width, height).data)
      resolve(png ? canvas.toDataURL('image/png') : canvas.toDataURL('image/jpeg', quality))
    }
    img.onerror = () => reject(new Error('Failed to load image for compression'))
    img.src = dataUrl
  })
}
