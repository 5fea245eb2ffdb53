/**
 * What the user is told after "Open Sanitized" when the sanitised copy still
 * holds active content (what the sanitiser could not remove), or could not be
 * checked again. Nothing when the copy is clean.
 */
import type { Sanitized, SecurityThreat } from '../../ipc/commands'

type Translate = (key: string, values?: Record<string, unknown>) => string

export function sanitizeNotice(
  result: Pick<Sanitized, 'remaining' | 'unchecked'>,
  t: Translate,
): string | null {
  if (!result.remaining) {
    return result.unchecked !== null
      ? t('security.sanitizeUnchecked', { error: result.unchecked })
      : null
  }
  const left = result.remaining.threats.filter(
    (x) => x.severity === 'high' || x.severity === 'medium',
  )
  if (left.length === 0) return null
  return t('security.sanitizeRemaining', {
    kinds: left.map((x: SecurityThreat) => t('security.threat.' + x.code)).join(', '),
  })
}
