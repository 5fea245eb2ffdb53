/**
 * What the scan dialog offers for a device: its own source, mode and
 * resolution values when it reports them, the built-in ones when it does
 * not, nothing for an option it reports inactive.
 */
import type { ScannerOption } from '../../ipc/commands'

export const RESOLUTIONS = [150, 200, 300, 600]
export const MODES = ['Color', 'Gray', 'Lineart']
export const SOURCES = ['Flatbed', 'ADF']
export const PREFERRED_SCANNER_KEY = 'Vellumo_preferred_scanner'

export interface Offered {
  sources: string[]
  modes: string[]
  resolutions: number[]
}

function offeredValues(options: ScannerOption[], name: string, builtIn: string[]): string[] {
  const option = options.find((o) => o.name === name)
  if (!option) return builtIn
  if (!option.active) return []
  return option.values.length ? option.values : builtIn
}

export function offeredChoices(options: ScannerOption[]): Offered {
  return {
    sources: offeredValues(options, 'source', SOURCES),
    modes: offeredValues(options, 'mode', MODES),
    resolutions: offeredValues(options, 'resolution', RESOLUTIONS.map(String))
      .map(Number)
      .filter((n) => Number.isFinite(n) && n > 0),
  }
}

const isFlatbed = (s: string) => /^flat\s*bed$/i.test(s.trim())

/** The source kept, or the flatbed, or the first offered. */
export function pickSource(current: string, offered: string[]): string {
  if (!offered.length || offered.includes(current)) return current
  return offered.find((s) => /flat\s*bed/i.test(s)) ?? offered[0]
}

export function pickMode(current: string, offered: string[]): string {
  if (!offered.length || offered.includes(current)) return current
  return offered.find((s) => /colou?r/i.test(s)) ?? offered[0]
}

/** The resolution kept, or the one closest to 300 (the larger on a tie). */
export function pickResolution(current: number, offered: number[]): number {
  if (!offered.length || offered.includes(current)) return current
  let best = offered[0]
  for (const r of offered) {
    const d = Math.abs(r - 300)
    const b = Math.abs(best - 300)
    if (d < b || (d === b && r > best)) best = r
  }
  return best
}

/** The catalogue key of a source's label, or null to show its own text. */
export function sourceLabelKey(source: string): string | null {
  if (isFlatbed(source)) return 'scanner.sourceFlatbed'
  if (/feeder/i.test(source) || /^adf$/i.test(source.trim())) return 'scanner.sourceAdf'
  return null
}
