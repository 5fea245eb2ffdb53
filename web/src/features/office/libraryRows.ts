/**
 * The office library's rows as the dialogs show them: filtering, grouping by
 * folder, sizes and dates.
 */
export interface DocumentRow {
  id: string
  name: string
  folder: string
  size: number
  modified: string | null
  version: number
  updated_by: string | null
  checked_out_by: string | null
}

/** Rows whose "folder/name" holds the trimmed, lower-cased filter; all for an empty one. */
export function filterRows(rows: DocumentRow[], filter: string): DocumentRow[] {
  const wanted = filter.trim().toLowerCase()
  if (!wanted) return rows
  return rows.filter((r) => `${r.folder}/${r.name}`.toLowerCase().includes(wanted))
}

/** Groups in the order of their first rows; rows keep their order inside a group. */
export function groupByFolder(rows: DocumentRow[]): Array<{ folder: string; rows: DocumentRow[] }> {
  const groups = new Map<string, DocumentRow[]>()
  for (const row of rows) {
    const group = groups.get(row.folder)
    if (group) group.push(row)
    else groups.set(row.folder, [row])
  }
  return [...groups].map(([folder, list]) => ({ folder, rows: list }))
}

/** 1023 → "1023 B", 1536 → "2 KB", 1048575 → "1024 KB", 1048576 → "1.0 MB". */
export function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`
}

/** A date-time in the language's medium date and short time; '' for none. */
export function dateText(when: string | null | undefined, locale: string): string {
  if (!when) return ''
  const date = new Date(when)
  if (Number.isNaN(date.getTime())) return ''
  return new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' }).format(date)
}
