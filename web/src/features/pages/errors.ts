/**
 * Failures of page work that users see: each carries a catalogue key
 * (`pageWork.errors.<code>`) and its values, beside its English text, which
 * goes to the console.
 */
type Translate = (key: string, params?: Record<string, unknown>) => string

export class PageWorkError extends Error {
  constructor(
    readonly code: string,
    english: string,
    readonly params: Record<string, string | number> = {},
  ) {
    super(english)
    this.name = 'PageWorkError'
  }
}

/** The text a user sees of a failure: the catalogue's for page work's own, else the error's. */
export function failureText(
  failure: unknown,
  t: Translate,
  fallback: (e: unknown) => string,
): string {
  if (failure instanceof PageWorkError) {
    const params: Record<string, unknown> = { ...failure.params }
    if (typeof params.what === 'string') params.what = t(`pageWork.what.${params.what}`)
    if (typeof params.value === 'number') params.value = params.value.toLocaleString()
    if (typeof params.limit === 'number') params.limit = params.limit.toLocaleString()
    return t(`pageWork.errors.${failure.code}`, params)
  }
  return fallback(failure)
}
