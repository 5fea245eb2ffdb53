/**
 * The interface size: a factor from 1 to 2 in the style variable --ui-scale,
 * which zooms the window's chrome but not the pages.
 */

export const UI_SCALE_STORAGE_KEY = 'Vellumo_ui_scale'

/** 1 for anything that is not a finite number above 0; else clamped to 1..2. */
export function clampUiScale(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value)
  if (!Number.isFinite(n) || n <= 0) return 1
  return Math.min(2, Math.max(1, n))
}

export function applyUiScale(value: unknown, root: HTMLElement = document.documentElement): number {
  const scale = clampUiScale(value)
  root.style.setProperty('--ui-scale', String(scale))
  return scale
}

/** At boot: applies the stored size, if any. Failures leave the default. */
export function applyStoredUiScale(): void {
  try {
    const stored = localStorage.getItem(UI_SCALE_STORAGE_KEY)
    if (stored !== null) applyUiScale(stored)
  } catch {
    // The default size stays.
  }
}
