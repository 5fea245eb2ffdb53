/**
 * The one plural rule of the catalogue, the same in every language:
 * two forms: the first for 1, the second otherwise;
 * three or more: the first for 0, the second for 1, the third for anything else.
 */
export function choosePluralForm(n: number, forms: number): number {
  if (forms <= 1) return 0
  if (forms === 2) return n === 1 ? 0 : 1
  if (n === 0) return 0
  if (n === 1) return 1
  return 2
}
