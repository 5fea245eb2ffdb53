/** The name of a merged document: one file's name as a PDF, else the catalogue's `fallback`. */
export function mergedName(names: readonly string[], fallback: string): string {
  if (names.length !== 1) return fallback
  const name = names[0]
  const dot = name.lastIndexOf('.')
  return (dot > 0 ? name.slice(0, dot) : name) + '.pdf'
}
