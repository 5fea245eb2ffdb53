/**
 * The hub's "crop" action: without an argument (the menu's "Crop / Trim
 * Pages...") it puts the viewer into crop mode; with the margins and pages
 * the viewer reports, it hands them to the page work that crops.
 */
import { dispatchRegisteredAction } from '../../app/actions'

export function cropActions(viewer: () => { enterCropMode?: () => void } | null | undefined) {
  return {
    crop: (arg?: unknown) => {
      if (arg && typeof arg === 'object') dispatchRegisteredAction('crop', arg)
      else viewer()?.enterCropMode?.()
    },
  }
}
