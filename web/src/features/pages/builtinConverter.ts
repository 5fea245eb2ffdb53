/**
 * The built-in converter of office and text files, loaded on first use.
 */
export function getExtension(name: string): string {
  const dot = name.lastIndexOf('.')
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase()
}

const HANDLED = new Set(['docx', 'xlsx', 'csv', 'txt', 'md', 'markdown'])

export function canConvertBuiltin(name: string): boolean {
  return HANDLED.has(getExtension(name))
}

export async function convertBuiltinToPdf(_bytes: Uint8Array, name: string): Promise<Uint8Array> {
  throw new Error(`The built-in converter does not support .${getExtension(name)} files`)
}
