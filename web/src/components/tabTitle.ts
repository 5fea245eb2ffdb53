/** Tab titles: long names keep their head and tail, cut by whole characters. */

export const TITLE_MAX = 34
export const TITLE_HEAD = 14
export const TITLE_TAIL = Math.ceil((TITLE_MAX - 1) * 0.55)

/**
 * A title of at most 34 characters whole; a longer one as its first 14
 * characters, "…" and its last 19. Characters are code points, so no
 * character (an emoji, a CJK extension character) is ever split in half.
 */
export function shortenTitle(title: string): string {
  const chars = Array.from(title)
  if (chars.length <= TITLE_MAX) return title
  return chars.slice(0, TITLE_HEAD).join('') + '…' + chars.slice(chars.length - TITLE_TAIL).join('')
}
