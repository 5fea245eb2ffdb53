/** The choices the preferences dialog lists, with the stored value added when it is none of them. */
import { RECENT_LIMIT_CHOICES } from '../../store/app'

export const ZOOM_CHOICES = [0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 3] as const
export const STANDARD_ZOOM = 1.25

export function zoomChoices(current: number): number[] {
  const list: number[] = [...ZOOM_CHOICES]
  if (list.every((z) => Math.abs(z - current) >= 0.001)) list.push(current)
  return list.sort((a, b) => a - b)
}

export function recentChoices(current: number): number[] {
  const list: number[] = [...RECENT_LIMIT_CHOICES]
  if (!list.includes(current)) list.push(current)
  return list.sort((a, b) => a - b)
}

export const percent = (value: number) => `${Math.round(value * 100)}%`

export type PreferencesSection = 'appearance' | 'documents' | 'details' | 'measuring'
export const SECTIONS: readonly PreferencesSection[] = [
  'appearance',
  'documents',
  'details',
  'measuring',
]
