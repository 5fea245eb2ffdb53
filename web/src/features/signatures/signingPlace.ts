/**
 * A certificate signing waiting for the person to place its visible stamp
 * on a page of its document with the "sign-stamp" page tool (which places as
 * a picture is placed). At most one waits; a new one gives the old one up.
 */
import { reactive } from 'vue'
import type { Box } from '../../viewer/pageFrame'

/** The stamp's size as the page is shown, in page units. */
export const SIGN_STAMP_WIDTH = 200
export const SIGN_STAMP_HEIGHT = 44

/** Where the stamp was placed: the 1-based page and its box in the unrotated frame. */
export interface StampPlace {
  pageNumber: number
  box: Box
}

interface Waiting {
  docId: string
  size: { width: number; height: number }
  done(place: StampPlace | null): void
}

export const signingPlacement = reactive({
  waiting: null as Waiting | null,
  /** Waits for the stamp of a signing of `docId` to be placed; null when given up. */
  ask(docId: string): Promise<StampPlace | null> {
    this.giveUp()
    return new Promise((resolve) => {
      this.waiting = {
        docId,
        size: { width: SIGN_STAMP_WIDTH, height: SIGN_STAMP_HEIGHT },
        done: resolve,
      }
    })
  },
  place(pageNumber: number, box: Box): void {
    const waiting = this.waiting
    this.waiting = null
    waiting?.done({ pageNumber, box })
  },
  giveUp(): void {
    const waiting = this.waiting
    this.waiting = null
    waiting?.done(null)
  },
})
