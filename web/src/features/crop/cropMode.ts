/**
 * The viewer's crop mode: which page carries the crop box, where the box is
 * (page units of that page as shown) and where "apply" reports to. One crop
 * mode for the window; entering it again starts afresh.
 */
import { reactive } from 'vue'
import type { Box } from '../drawing/pageFrame'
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

export const cropMode = reactive<CropModeState>({
  active: false,
  docId: '',
  pageNumber: 1,
  W: 612,
  H: 792,
  box: { x: 0, y: 0, width: 0, height: 0 },
})

let report: CropReport | null = null
let allPages: () => number[] = () => []

export interface CropTarget {
  docId: string
  /** The current page; 1 when there is none. */
  pageNumber: number
  /** The page as shown, in page units. */
  size: { W: number; H: number }
  /** The page numbers of the document in order, for "Crop All Pages". */
  pageNumbers: () => number[]
  report: CropReport
}

export function enterCropMode(target: CropTarget): void {
  const { W, H } = target.size
  cropMode.docId = target.docId
  cropMode.pageNumber = target.pageNumber || 1
  cropMode.W = W
  cropMode.H = H
  cropMode.box = initialCropBox(W, H)
  report = target.report
  allPages = target.pageNumbers
  cropMode.active = true
}

/** Leaves crop mode; nothing else changes. */
export function leaveCropMode(): void {
  cropMode.active = false
  report = null
}

/** Reports the margins for the crop page alone or every page, and leaves crop mode. */
export function applyCrop(every: boolean): void {
  if (!cropMode.active) return
  const margins = cropMargins(cropMode.box, cropMode.W, cropMode.H)
  const pages = every ? allPages() : [cropMode.pageNumber]
  const send = report
  leaveCropMode()
  send?.(margins, pages)
}
