/**
 * Names of documents the back end has just sent (its document shelf): a byte
 * array of a reply that came with a name is sent back by that name alone,
 * {"$ref": name}, instead of crossing again. The interface never writes into a
 * byte array it received; a detached or resized array has no name. When the
 * back end no longer holds the document it answers {"$documentGone": name} and
 * `invoke` sends the request again with the bytes themselves.
 */
const names = new WeakMap<Uint8Array, { name: string; length: number }>()

export function rememberDocumentName(bytes: Uint8Array, name: string): void {
  names.set(bytes, { name, length: bytes.byteLength })
}

/** The back end's name for these bytes, if they came from it unchanged in size. */
export function documentNameOf(bytes: Uint8Array): string | undefined {
  const entry = names.get(bytes)
  if (!entry || bytes.byteLength !== entry.length || bytes.buffer.byteLength === 0) return undefined
  return entry.name
}

export function isDocumentGone(error: unknown): boolean {
  return (
    !!error &&
    typeof error === 'object' &&
    typeof (error as Record<string, unknown>).$documentGone === 'string'
  )
}
