/**
 * The one measuring scale of the whole program, shared by the viewer, the
 * scale dialog and the preferences, kept in local storage across runs.
 */
import { ref } from 'vue'
import type { MeasureScale } from '../../document/records'
import { readStoredScale, storeScale } from './measuring'

const systemLanguage = () => (typeof navigator === 'undefined' ? 'en' : navigator.language || 'en')

export const measureScaleState = ref<MeasureScale>(readStoredScale(localStorage, systemLanguage()))

export function setMeasureScale(scale: MeasureScale): void {
  measureScaleState.value = { ...scale }
  storeScale(localStorage, measureScaleState.value)
}

/** The language measurement labels follow: the webview's own (LANG), not the interface's. */
export function measureLocale(): string {
  return systemLanguage()
}
