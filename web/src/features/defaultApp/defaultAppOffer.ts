/**
 * When the program offers, unasked, to become the default PDF application:
 * from the third launch on, never after "Don't Ask Again", and not within 14
 * days of "Not Now". The record lives in local storage as JSON text.
 */
import type { DefaultAppStatus } from '../../ipc/commands'

export const DEFAULT_APP_OFFER_KEY = 'Vellumo_default_app_offer'
export const OFFER_AFTER_LAUNCHES = 3
export const POSTPONE_MS = 14 * 24 * 60 * 60 * 1000

export interface DefaultAppOffer {
  launches: number
  neverAsk: boolean
  notBefore: number
}

const defaults = (): DefaultAppOffer => ({ launches: 0, neverAsk: false, notBefore: 0 })

const fieldReads: { [K in keyof DefaultAppOffer]: (v: unknown) => boolean } = {
  launches: (v) => typeof v === 'number' && Number.isInteger(v) && v >= 0,
  neverAsk: (v) => typeof v === 'boolean',
  notBefore: (v) => typeof v === 'number' && Number.isFinite(v),
}

/**
 * The stored record. A field it lacks takes its default; a record that is
 * not JSON, not an object, or holds a field of the wrong kind is read as the
 * defaults whole (and so replaced on the next save): kept, it could stop the
 * offer for good.
 */
export function loadDefaultAppOffer(): DefaultAppOffer {
  try {
    const text = localStorage.getItem(DEFAULT_APP_OFFER_KEY)
    if (text === null) return defaults()
    const stored: unknown = JSON.parse(text)
    if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return defaults()
    const record = defaults()
    for (const key of Object.keys(fieldReads) as Array<keyof DefaultAppOffer>) {
      if (!(key in stored)) continue
      const value = (stored as Record<string, unknown>)[key]
      if (!fieldReads[key](value)) return defaults()
      ;(record as unknown as Record<string, unknown>)[key] = value
    }
    return record
  } catch {
    return defaults()
  }
}

export function saveDefaultAppOffer(record: DefaultAppOffer): void {
  try {
    localStorage.setItem(DEFAULT_APP_OFFER_KEY, JSON.stringify(record))
  } catch {
    // Not remembered: the offer may come again.
  }
}

export function shouldOfferDefaultApp(
  record: DefaultAppOffer,
  isDefault: boolean | null,
  now: number,
): boolean {
  if (record.neverAsk === true || isDefault === true) return false
  return record.launches >= OFFER_AFTER_LAUNCHES && now >= record.notBefore
}

export function postponeDefaultAppOffer(record: DefaultAppOffer, now: number): DefaultAppOffer {
  return { ...record, notBefore: now + POSTPONE_MS }
}

/** The status used when the status query fails for the menu's dialog. */
export const UNKNOWN_STATUS: DefaultAppStatus = { kind: 'other', isDefault: null, canSet: false }
