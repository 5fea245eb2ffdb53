/**
 * The kinds of personal details the redaction search finds: each a name, an
 * expression (ASCII letters and digits only, letter case as written) and, for
 * some, a test every occurrence must pass (the card and IBAN check digits,
 * the count of digits of a telephone number).
 */
export interface PatternKind {
  name: string
  expression: RegExp
  accept?: (text: string) => boolean
}

/** The Luhn check of payment card numbers: digits only, not empty. */
export function luhnValid(digits: string): boolean {
  if (!/^\d+$/.test(digits)) return false
  let sum = 0
  for (let i = 0; i < digits.length; i++) {
    let d = digits.charCodeAt(digits.length - 1 - i) - 48
    if (i % 2 === 1) {
      d *= 2
      if (d > 9) d -= 9
    }
    sum += d
  }
  return sum % 10 === 0
}

/** The ISO 13616 check of an IBAN (MOD 97-10), white space ignored. */
export function ibanValid(text: string): boolean {
  const iban = text.replace(/\s+/g, '').toUpperCase()
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]{11,30}$/.test(iban)) return false
  const moved = iban.slice(4) + iban.slice(0, 4)
  let rest = 0
  for (const ch of moved) {
    const value = ch >= 'A' && ch <= 'Z' ? ch.charCodeAt(0) - 55 : ch.charCodeAt(0) - 48
    for (const digit of String(value)) rest = (rest * 10 + (digit.charCodeAt(0) - 48)) % 97
  }
  return rest === 1
}

const digitCount = (s: string) => s.replace(/\D/g, '').length

/** In the order the Find and Redact dialog offers them. */
export const redactionPatterns: readonly PatternKind[] = [
  {
    name: 'email',
    expression: /[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}/g,
  },
  {
    name: 'phone',
    expression:
      /(?<![\d\w])(?:(?:\+?1[ .-]?)?\(?\d{3}\)?[ .-]?\d{3}[ .-]\d{4}|\+\d{1,3}(?:[ .-]?\(?\d{1,4}\)?){2,5})(?![\d\w])/g,
    accept: (s) => digitCount(s) >= 7 && digitCount(s) <= 15,
  },
  {
    name: 'ssn',
    expression: /(?<![\d\w])(?!000|666|9\d\d)\d{3}[- ](?!00)\d{2}[- ](?!0000)\d{4}(?![\d\w])/g,
  },
  {
    name: 'card',
    expression: /(?<![\d\w])\d(?:[ -]?\d){12,18}(?![\d\w])/g,
    accept: (s) => luhnValid(s.replace(/[ -]/g, '')),
  },
  {
    name: 'iban',
    expression: /\b[A-Z]{2}\d{2}(?: ?[A-Z0-9]{1,4}){3,8}\b/g,
    accept: ibanValid,
  },
]

export const PATTERN_NAMES = redactionPatterns.map((k) => k.name)
