/**
 * Any supported file to PDF bytes (`convertFileToPdf`): text and Markdown by
 * the built-in converter; Word, Excel and CSV by the back end's office
 * converter when there is one, else (or when it fails) by the built-in one;
 * other office formats only by the back end's converter.
 */
import { checkDocumentConverter, convertDocumentToPdf } from '../../ipc/commands'
import { PageWorkError } from './errors'
import { getExtension } from '../../files/fileNames'

export interface ConversionServices {
  /** Whether the back end has an office converter. */
  converterAvailable(): Promise<boolean>
  /** The back end's conversion. */
  convertWithOffice(bytes: Uint8Array, name: string): Promise<Uint8Array>
  /** The built-in converter, loaded on first use. */
  builtin(): Promise<{
    canConvertBuiltin(name: string): boolean
    convertBuiltinToPdf(bytes: Uint8Array, name: string): Promise<Uint8Array>
  }>
}

const backEnd: ConversionServices = {
  converterAvailable: async () => Boolean((await checkDocumentConverter()).available),
  convertWithOffice: (bytes, name) => convertDocumentToPdf(bytes, name),
  builtin: () => import('./builtinConverter'),
}

let services = backEnd

/** Replaces the converters (null: the back end's and the built-in one). */
export function setConversionServices(next: Partial<ConversionServices> | null): void {
  services = next ? { ...backEnd, ...next } : backEnd
}

const BUILTIN_ONLY = new Set(['txt', 'md', 'markdown'])

export async function convertFileToPdf(bytes: Uint8Array, name: string): Promise<Uint8Array> {
  const ext = getExtension(name)
  const builtin = await services.builtin()
  if (BUILTIN_ONLY.has(ext)) return builtin.convertBuiltinToPdf(bytes, name)
  let failure: unknown = null
  try {
    if (await services.converterAvailable()) return await services.convertWithOffice(bytes, name)
  } catch (err) {
    failure = err
  }
  if (builtin.canConvertBuiltin(name)) return builtin.convertBuiltinToPdf(bytes, name)
  if (failure) throw failure
  throw new PageWorkError(
    'noConverter',
    `No converter available for .${ext} files. Install Microsoft Office (Windows) or LibreOffice to convert this file type.`,
    { ext },
  )
}
