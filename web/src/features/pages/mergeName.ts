/** The name of a merged document: one file's name as a PDF, else "Merged Document.pdf". */
export function mergedName(names: readonly string[]): string {
  if (names.length !== 1) return 'Merged Document.pdf'
  const name = names[0]
  const dot = name.lastIndexOf('.')
  return (dot > 0 ? name.slice(0, dot) : name) + '.pdf'
}
