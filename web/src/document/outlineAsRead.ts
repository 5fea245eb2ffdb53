/**
 * Outlines as read from bytes, with those bytes: saving those bytes with
 * that very outline (the user did not edit a bookmark) keeps the file's own
 * /Outlines as they are, byte for byte, instead of writing them anew from
 * the records (which hold only titles and pages, not colours, actions or
 * the file's own folding).
 */
import { toRaw } from 'vue'
import type { OutlineItem } from './records'

/** Bytes, or bytes still arriving (an `Arrival`: `arrived` once they are here). */
type ReadFrom = Uint8Array | { readonly arrived: Uint8Array | null }

const outlinesAsRead = new WeakMap<object, ReadFrom>()

/** Notes that `outline` is what was read from `bytes`. */
export function markOutlineAsRead(outline: readonly OutlineItem[], bytes: ReadFrom): void {
  outlinesAsRead.set(toRaw(outline), bytes)
}

/** Whether `outline` is the one read from `bytes`, unedited since. */
export function isOutlineAsRead(outline: readonly OutlineItem[], bytes: Uint8Array): boolean {
  const from = outlinesAsRead.get(toRaw(outline))
  return !!from && (from === bytes || (!(from instanceof Uint8Array) && from.arrived === bytes))
}

/**
 * `next` stands for the same bookmarks as `before` (only folded or unfolded):
 * when `before` was the outline as read, so is `next`.
 */
export function keepOutlineAsRead(
  before: readonly OutlineItem[],
  next: readonly OutlineItem[],
): void {
  const bytes = outlinesAsRead.get(toRaw(before))
  if (bytes) outlinesAsRead.set(toRaw(next), bytes)
}
