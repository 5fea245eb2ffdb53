/**
 * File names and paths as the interface reads them: one place for every rule
 * about the last part of a path, extensions and the ".pdf" ending.
 * Plain functions; paths may use "/" or "\".
 */

/** The text after the last "/" or "\", or the whole text when that is empty. */
export function getFileName(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'))
  const tail = path.slice(cut + 1)
  return tail === '' ? path : tail
}

/** `getFileName` without the part from its last "." on, when that "." is not its first character. */
export function getFileNameWithoutExtension(path: string): string {
  const name = getFileName(path)
  const dot = name.lastIndexOf('.')
  return dot > 0 ? name.slice(0, dot) : name
}

/** The text after the last "." in lower case; the empty text when the name has none. */
export function getExtension(name: string): string {
  const dot = name.lastIndexOf('.')
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase()
}

/** The name without a final ".pdf" in any letter case (Report.PDF gives Report). */
export function withoutPdfExtension(name: string): string {
  return name.replace(/\.pdf$/i, '')
}

const PICTURE_NAME = /\.(png|jpe?g|gif|bmp|webp|tiff?|heic|heif)$/i

export function isPictureName(name: string): boolean {
  return PICTURE_NAME.test(name)
}

export function isPdfName(name: string): boolean {
  return /\.pdf$/i.test(name)
}

/**
 * A name for a new document that no open one carries: the name itself, else
 * the name numbered as "Name 2.pdf", "Name 3.pdf"… (compared without case).
 */
export function freeDocumentName(name: string, taken: Iterable<string>): string {
  const used = new Set([...taken].map((n) => n.toLowerCase()))
  if (!used.has(name.toLowerCase())) return name
  const stem = withoutPdfExtension(name)
  const tail = name.slice(stem.length)
  for (let n = 2; ; n++) {
    const next = `${stem} ${n}${tail}`
    if (!used.has(next.toLowerCase())) return next
  }
}

/**
 * File names in the order a person expects in the interface's language:
 * digit runs by their value ("File 2" before "File 10"), case and accents
 * ignored. The language is named, never left to the process: a program
 * started under the C locale would otherwise order by code point ("Test"
 * before "annotation").
 */
export function compareFileNames(a: string, b: string, language: string): number {
  return collator(language).compare(a, b)
}

const collators = new Map<string, Intl.Collator>()
function collator(language: string): Intl.Collator {
  let c = collators.get(language)
  if (!c) {
    c = new Intl.Collator(language, { numeric: true, sensitivity: 'base' })
    collators.set(language, c)
  }
  return c
}
