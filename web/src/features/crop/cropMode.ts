/**
 * A viewer's crop mode: which page carries the crop box, where the box is
 * (page units of that page as shown) and where "apply" reports to. Each
 * viewer has its own (`viewerCropMode`, provided to its pages); entering it
 * again starts afresh.
 */
import { inject, reactive, type InjectionKey } from 'vue'
import type { ViewerContext } from '../../app/viewerContributions'
import type { Box } from '../../viewer/pageFrame'
import { cropMargins, initialCropBox, type CropMargins } from './cropBox'

export type CropReport = (margins: CropMargins, pageNumbers: number[]) => void

export interface CropModeState {
  active: boolean
  docId: string
  pageNumber: number
  /** The crop page as shown, in page units. */
  W: number
  H: number
  box: Box
}

export interface CropTarget {
  docId: string
  /** The current page; 1 when there is none. */
  pageNumber: number
  /** The page as shown, in page units. */
  size: { W: number; H: number }
  /** The box the page's text covers on the page as shown, if known: the proposed box keeps out of it. */
  text?: Box | null
  /** The page numbers of the document in order, for "Crop All Pages". */
  pageNumbers: () => number[]
  report: CropReport
}

export interface CropMode {
  /** Reactive: what the page and the overlay show. */
  readonly state: CropModeState
  enter(target: CropTarget): void
  /** Leaves crop mode; nothing else changes. */
  leave(): void
  /** Reports the margins for the crop page alone or every page, and leaves crop mode. */
  apply(every: boolean): void
}

export function createCropMode(): CropMode {
  const state = reactive<CropModeState>({
    active: false,
    docId: '',
    pageNumber: 1,
    W: 612,
    H: 792,
    box: { x: 0, y: 0, width: 0, height: 0 },
  })
  let report: CropReport | null = null
  let allPages: () => number[] = () => []

  function leave(): void {
    state.active = false
    report = null
  }
  return {
    state,
    enter(target) {
      const { W, H } = target.size
      state.docId = target.docId
      state.pageNumber = target.pageNumber || 1
      state.W = W
      state.H = H
      state.box = initialCropBox(W, H, target.text ?? null)
      report = target.report
      allPages = target.pageNumbers
      state.active = true
    },
    leave,
    apply(every) {
      if (!state.active) return
      const margins = cropMargins(state.box, state.W, state.H)
      const pages = every ? allPages() : [state.pageNumber]
      const send = report
      leave()
      send?.(margins, pages)
    },
  }
}

const KEY: InjectionKey<CropMode> = Symbol('crop mode of a viewer')

/** The viewer's crop mode, made (and provided to its pages) the first time it is asked for. */
export function viewerCropMode(viewer: ViewerContext): CropMode {
  return viewer.shared(KEY, createCropMode)
}

/** For an overlay mounted alone (tests): `global.provide` of a given crop mode. */
export const cropModeProvision = (mode: CropMode) => ({ [KEY as symbol]: mode })

/** The crop mode of the viewer around the caller; an overlay shown alone gets its own. */
export function injectCropMode(): CropMode {
  return inject(KEY, null) ?? createCropMode()
}
