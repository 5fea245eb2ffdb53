/**
 * Calculated form fields, worked out without running the document's scripts:
 * AFSimple_Calculate (sum, product, mean, smallest, largest) and a plain
 * assignment of arithmetic over other fields ("event.value = a + b * 2"),
 * read by a small parser of numbers, + - * /, parentheses and signs. Any
 * other script gives no value, and the form is flagged as one whose totals
 * cannot all be trusted. Recalculation runs over the fields that depend on
 * the changed one, directly or through others, in dependency order, with
 * cycles cut. Plain TypeScript.
 */
import type { FormFieldRecord } from '../../document/records'

const SIMPLE =
  /AFSimple_Calculate\s*\(\s*"([^"]*)"\s*,\s*(?:new\s+Array\s*\(([^)]*)\)|\[([^\]]*)\])/
const GET_FIELD = /(?:this\s*\.\s*)?getField\s*\(\s*(?:"([^"]*)"|'([^']*)')\s*\)/g
const GET_VALUE = /(?:this\s*\.\s*)?getField\s*\(\s*(?:"([^"]*)"|'([^']*)')\s*\)\s*\.\s*value\b/g

function quotedNames(list: string): string[] {
  return [...list.matchAll(/"([^"]*)"/g)].map((m) => m[1])
}

/** The names of the fields a calculation script reads, in order, each once. */
export function calculationDependencies(script: string): string[] {
  const names: string[] = []
  const simple = SIMPLE.exec(script)
  if (simple) names.push(...quotedNames(simple[2] ?? simple[3] ?? ''))
  for (const m of script.matchAll(GET_FIELD)) names.push(m[1] ?? m[2])
  return [...new Set(names)]
}

/** A text read as a number after dropping everything but digits, "." and "-"; NaN when none. */
export function numberOfText(value: string): number {
  const kept = value.replace(/[^0-9.-]/g, '')
  return kept === '' ? NaN : Number(kept)
}

const NUMBER_FORMAT = /AFNumber_Format\s*\(([^)]*)\)/

/** The arguments of a format script's AFNumber_Format call, when it has one. */
function numberFormat(
  formatScript: string | undefined,
):
  | { decimals: number; sepStyle: number; negStyle: number; currency: string; prepend: boolean }
  | undefined {
  const call = formatScript ? NUMBER_FORMAT.exec(formatScript) : null
  if (!call) return undefined
  const args = call[1].split(',').map((a) => a.trim())
  return {
    decimals: Math.max(0, Math.min(20, parseInt(args[0], 10) || 0)),
    sepStyle: parseInt(args[1], 10),
    negStyle: parseInt(args[2], 10),
    currency: /"([^"]*)"/.exec(call[1])?.[1] ?? '',
    // The currency goes before the number unless the script says false.
    prepend: !/^false$/i.test(args[5] ?? 'true'),
  }
}

/** The separator styles that write the decimal comma ("1.234,56", "1234,56"). */
const commaDecimals = (sepStyle: number) => sepStyle === 2 || sepStyle === 3

/**
 * A field's text read as a number the way its number format writes it: with
 * the decimal comma of separator styles 2 and 3 and negative numbers in
 * parentheses; other texts as `numberOfText` reads them.
 */
export function numberOfShown(value: string, formatScript?: string): number {
  const format = numberFormat(formatScript)
  if (!format) return numberOfText(value)
  const negative = /^\s*\(.*\)\s*$/.test(value)
  let kept = value
  if (commaDecimals(format.sepStyle)) kept = kept.replace(/\./g, '').replace(/,/g, '.')
  const n = numberOfText(kept)
  return negative && n > 0 ? -n : n
}

/** The colour the form's number format gives a negative number (styles 1 and 3), as PDF operators. */
export const NEGATIVE_RED = '1 0 0 rg'

/** Whether a field's number format shows this text in red (negative styles 1 and 3). */
export function shownInRed(value: unknown, formatScript?: string): boolean {
  const format = numberFormat(formatScript)
  if (!format || (format.negStyle !== 1 && format.negStyle !== 3) || typeof value !== 'string')
    return false
  return numberOfShown(value, formatScript) < 0
}

/**
 * Reads an arithmetic expression of numbers, + - * /, unary signs and
 * parentheses; NaN when it does not read.
 */
export function evaluateArithmetic(expression: string): number {
  const tokens = expression.match(/\d*\.?\d+(?:[eE][-+]?\d+)?|\d+\.|[-+*/()]|\S/g) ?? []
  let at = 0
  const peek = () => tokens[at]
  function primary(): number {
    const token = tokens[at++]
    if (token === undefined) throw new Error('The expression ends too soon')
    if (token === '(') {
      const value = sum()
      if (tokens[at++] !== ')') throw new Error('A parenthesis is not closed')
      return value
    }
    if (token === '-') return -primary()
    if (token === '+') return primary()
    const n = Number(token)
    if (!/^[\d.]/.test(token) || Number.isNaN(n)) throw new Error(`Unexpected "${token}"`)
    return n
  }
  function product(): number {
    let value = primary()
    while (peek() === '*' || peek() === '/') {
      const op = tokens[at++]
      const right = primary()
      value = op === '*' ? value * right : value / right
    }
    return value
  }
  function sum(): number {
    let value = product()
    while (peek() === '+' || peek() === '-') {
      const op = tokens[at++]
      const right = product()
      value = op === '+' ? value + right : value - right
    }
    return value
  }
  try {
    if (tokens.length === 0) return NaN
    const value = sum()
    return at === tokens.length ? value : NaN
  } catch {
    return NaN
  }
}

/** What a field shows, by field name: the last field of a name counts. */
export type ValueOf = (name: string) => unknown

/** The format script of the field of a name, for reading its text as a number. */
export type FormatOf = (name: string) => string | undefined

/** The result of one calculation: a value, nothing, or "this script is not worked out here". */
export type Calculated =
  { kind: 'value'; value: number | string } | { kind: 'empty' } | { kind: 'unsupported' }

/** A field's value as a number in an arithmetic script: 0 when it does not read as one. */
function scriptNumber(value: unknown): number {
  if (value === undefined) return 0
  if (typeof value !== 'string') return value ? 1 : 0
  const n = numberOfText(value)
  return Number.isNaN(n) ? 0 : n
}

/** Works out a calculation script against the values shown. */
export function evaluateCalculation(
  script: string,
  valueOf: ValueOf,
  formatOf: FormatOf = () => undefined,
): Calculated {
  const simple = SIMPLE.exec(script)
  if (simple) {
    const numbers: number[] = []
    for (const name of quotedNames(simple[2] ?? simple[3] ?? '')) {
      const value = valueOf(name)
      if (value === undefined) continue
      // An empty field counts as 0, as form scripts count it.
      const n =
        typeof value !== 'string' || value.trim() === '' ? 0 : numberOfShown(value, formatOf(name))
      if (!Number.isNaN(n)) numbers.push(n)
    }
    if (numbers.length === 0) return { kind: 'empty' }
    const op = simple[1].toUpperCase()
    const total = numbers.reduce((a, b) => a + b, 0)
    const result =
      op === 'SUM'
        ? total
        : op === 'PRD'
          ? numbers.reduce((a, b) => a * b, 1)
          : op === 'AVG'
            ? total / numbers.length
            : op === 'MIN'
              ? Math.min(...numbers)
              : op === 'MAX'
                ? Math.max(...numbers)
                : null
    return result === null ? { kind: 'empty' } : { kind: 'value', value: result }
  }
  const lines = script.replace(GET_VALUE, (_, a, b) => `(${scriptNumber(valueOf(a ?? b))})`).trim()
  const last = lines.split(/\r?\n/).pop() ?? ''
  const assigned = /event\s*\.\s*value\s*=\s*([^=;][^;]*?)\s*;?\s*$/.exec(last)
  if (!assigned) return { kind: 'unsupported' }
  const rhs = assigned[1]
  // Anything but arithmetic (a call, a name, a string) is not worked out here.
  if (/[^0-9+\-*/.() \t]/.test(rhs)) return { kind: 'unsupported' }
  const value = evaluateArithmetic(rhs)
  if (Number.isNaN(value)) {
    console.warn('Failed to execute calculation script:', 'the expression does not read')
    return { kind: 'unsupported' }
  }
  return { kind: 'value', value }
}

/** The whole-number part with a separator before every group of three digits. */
function groupThousands(whole: string, separator: string): string {
  return whole.replace(/\B(?=(\d{3})+(?!\d))/g, separator)
}

/**
 * The text a calculated value shows through its field's format script.
 * AFNumber_Format's separator styles: 0 "1,234.56", 1 "1234.56", 2
 * "1.234,56", 3 "1234,56"; negative styles as the standard form scripts
 * define them: 0 a minus sign, 1 red (with its minus sign, so that the text
 * keeps the number's sign), 2 parentheses, 3 red parentheses (red where the
 * field can show it, see `shownInRed`); the currency text before the number,
 * or after it where the script's last argument is false.
 */
export function formatCalculatedValue(formatScript: string, value: number | string): string {
  const n = typeof value === 'number' ? value : numberOfText(value)
  const format = numberFormat(formatScript)
  if (format) {
    if (Number.isNaN(n)) return String(value)
    const { decimals, sepStyle, negStyle, currency, prepend } = format
    const negative = n < 0 && Number(Math.abs(n).toFixed(decimals)) !== 0
    const [whole, fraction] = Math.abs(n).toFixed(decimals).split('.')
    const grouped =
      sepStyle === 0
        ? groupThousands(whole, ',')
        : sepStyle === 2
          ? groupThousands(whole, '.')
          : whole
    const point = commaDecimals(sepStyle) ? ',' : '.'
    const number = grouped + (fraction !== undefined ? point + fraction : '')
    const text = prepend ? currency + number : number + currency
    if (!negative) return text
    return negStyle === 2 || negStyle === 3 ? `(${text})` : `-${text}`
  }
  const percent = /AFPercent_Format\s*\(\s*(-?\d+)/.exec(formatScript)
  if (percent) {
    if (Number.isNaN(n)) return String(value)
    const decimals = Math.max(0, Math.min(20, parseInt(percent[1], 10) || 0))
    return `${(n * 100).toFixed(decimals)}%`
  }
  return String(value)
}

/** The text a calculated value shows: formatted, or a number as a whole or with 2 decimals. */
export function shownCalculatedValue(field: FormFieldRecord, value: number | string): string {
  if (field.formatScript) return formatCalculatedValue(field.formatScript, value)
  if (typeof value === 'number') return Number.isInteger(value) ? String(value) : value.toFixed(2)
  return value
}

/**
 * The calculated fields to work out, in dependency order (a field after the
 * fields it reads), cycles cut: all of them, or those that depend on the
 * changed name directly or through other calculated fields.
 */
export function calculationOrder(
  calculated: readonly FormFieldRecord[],
  changedName?: string,
): FormFieldRecord[] {
  let chosen = calculated
  if (changedName !== undefined) {
    const reached = new Set([changedName])
    const picked = new Set<FormFieldRecord>()
    for (let grew = true; grew;) {
      grew = false
      for (const f of calculated)
        if (!picked.has(f) && (f.dependencies ?? []).some((d) => reached.has(d))) {
          picked.add(f)
          reached.add(f.name)
          grew = true
        }
    }
    chosen = calculated.filter((f) => picked.has(f))
  }
  const byName = new Map<string, FormFieldRecord[]>()
  for (const f of chosen) byName.set(f.name, [...(byName.get(f.name) ?? []), f])
  const order: FormFieldRecord[] = []
  const state = new Map<FormFieldRecord, 'visiting' | 'done'>()
  const visit = (f: FormFieldRecord) => {
    if (state.has(f)) return // done, or a cycle: cut here
    state.set(f, 'visiting')
    for (const d of f.dependencies ?? []) for (const g of byName.get(d) ?? []) visit(g)
    state.set(f, 'done')
    order.push(f)
  }
  for (const f of chosen) visit(f)
  return order
}

/**
 * Whether a calculated field already holds its result, so that it is left
 * as it is (its text and its appearance in the file): the same text, or the
 * same number however written ("0" and "0.00"); before anything was changed
 * an empty field counts as holding 0.
 */
function holdsAlready(
  field: FormFieldRecord,
  held: unknown,
  result: number | string,
  text: string,
  firstRun: boolean,
): boolean {
  if (text === held) return true
  if (typeof held !== 'string') return false
  const wanted = typeof result === 'number' ? result : numberOfShown(text, field.formatScript)
  if (Number.isNaN(wanted)) return false
  if (held.trim() === '') return firstRun && wanted === 0
  const n = numberOfShown(held, field.formatScript)
  return !Number.isNaN(n) && Math.abs(n - wanted) < 1e-9
}

export interface CalculationRun {
  /** Every field of every page read so far (those with a script are worked out). */
  fields: readonly FormFieldRecord[]
  /** The value shown, by field id. */
  value(id: string): unknown
  /** Shows a new text in a calculated field. */
  set(field: FormFieldRecord, text: string): void
  /** The changed field's name; none on the first run. */
  changedName?: string
}

/**
 * Works out the calculated fields after a change (or all of them on the
 * first run). Answers whether some value changed and which fields have a
 * script that is not worked out here.
 */
export function runCalculations(run: CalculationRun): {
  changed: boolean
  unsupported: FormFieldRecord[]
} {
  const calculated = [...run.fields]
    .filter((f) => f.calculationScript)
    .sort((a, b) => a.pageNumber - b.pageNumber)
  const unsupported: FormFieldRecord[] = []
  if (calculated.length === 0) return { changed: false, unsupported }
  const byName = new Map<string, FormFieldRecord>()
  for (const f of run.fields) if (f.name) byName.set(f.name, f)
  const valueOf: ValueOf = (name) => {
    const f = byName.get(name)
    return f ? run.value(f.id) : undefined
  }
  const formatOf: FormatOf = (name) => byName.get(name)?.formatScript
  const firstRun = run.changedName === undefined
  const order = calculationOrder(calculated, run.changedName)
  // Scripts that loop over fields or read the target's name may read more
  // than their dependencies say: then every field, up to three times.
  const loose = calculated.some((f) => /for\s*\(|event\.target\.name/.test(f.calculationScript!))
  const passes = loose ? 3 : 1
  const fields = loose ? calculationOrder(calculated) : order
  let changed = false
  for (let pass = 0; pass < passes; pass++) {
    let changedNow = false
    for (const field of fields) {
      const result = evaluateCalculation(field.calculationScript!, valueOf, formatOf)
      if (result.kind === 'unsupported') {
        if (pass === 0) unsupported.push(field)
        continue
      }
      if (result.kind === 'empty') continue
      // Before anything was changed, a field that reads one not read yet (on
      // a page not drawn yet) keeps what the file holds: its result would
      // leave out what it cannot see.
      if (firstRun && (field.dependencies ?? []).some((d) => !byName.has(d))) continue
      const text = shownCalculatedValue(field, result.value)
      if (holdsAlready(field, run.value(field.id), result.value, text, firstRun)) continue
      run.set(field, text)
      changedNow = true
    }
    changed ||= changedNow
    if (!changedNow) break
  }
  return { changed, unsupported }
}

/**
 * The text a typed value shows once its field loses the focus: a number
 * formatted by the field's number format; any other text as typed.
 */
export function formatOnBlur(formatScript: string | undefined, value: string): string {
  if (!formatScript || !NUMBER_FORMAT.test(formatScript) || value.trim() === '') return value
  const n = numberOfShown(value, formatScript)
  return Number.isNaN(n) ? value : formatCalculatedValue(formatScript, n)
}
