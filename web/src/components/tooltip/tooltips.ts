/**
 * The window's tooltips, drawn by the page: the `title` of the element under
 * the pointer, shown after the pointer rests on it, below it (above when
 * there is no room below) and moved inside the window, never cut off at its
 * edge. The web view's own tooltips are off (the shell), so that every
 * `title` in the interface shows here and keeps being the element's
 * accessible description.
 *
 * A tooltip goes when the pointer leaves its element, on a press, a key, the
 * wheel or a scroll, when the window loses the focus, and as soon as a modal
 * dialog opens over its element (one opened by a key while the pointer rests
 * on a toolbar button); none shows behind an open dialog.
 */
import { modalDialogOpen } from '../typingTarget'
import { placeBelow } from '../menu/placement'
import './tooltip.css'

/** How long the pointer rests on an element before its tooltip shows (ms), as in GTK. */
export const TOOLTIP_DELAY_MS = 500
/** The element that shows the tooltip. */
export const TOOLTIP_CLASS = 'window-tooltip'

const MODAL = '[role=dialog][aria-modal=true], [role=alertdialog][aria-modal=true]'

/** Whether `el` lies behind an open modal dialog (not inside one). */
function behindDialog(el: Element, doc: Document): boolean {
  return modalDialogOpen(doc) && !el.closest(MODAL)
}

export interface Tooltips {
  /** Hides the tooltip shown, if any. */
  hide(): void
  /** Removes the handlers and the tooltip's element. */
  dispose(): void
}

export function installTooltips(doc: Document = document, delay = TOOLTIP_DELAY_MS): Tooltips {
  const view = doc.defaultView!
  let owner: HTMLElement | null = null
  let timer: ReturnType<typeof setTimeout> | null = null
  let tip: HTMLElement | null = null
  // Watches for a dialog opening while a tooltip shows (only then).
  const watcher = new view.MutationObserver(() => {
    if (owner && tip && behindDialog(owner, doc)) hide()
  })

  function element(): HTMLElement {
    if (!tip) {
      tip = doc.createElement('div')
      tip.className = TOOLTIP_CLASS
      tip.setAttribute('role', 'tooltip')
      tip.setAttribute('aria-hidden', 'true')
    }
    return tip
  }

  function hide(): void {
    if (timer) clearTimeout(timer)
    timer = null
    watcher.disconnect()
    tip?.remove()
  }

  function show(el: HTMLElement, pointerX: number): void {
    const text = el.getAttribute('title')?.trim()
    if (!text || !el.isConnected || behindDialog(el, doc)) return
    const t = element()
    t.textContent = text
    t.style.left = '0px'
    t.style.top = '0px'
    doc.body.appendChild(t)
    const size = t.getBoundingClientRect()
    const anchor = el.getBoundingClientRect()
    const room = { width: view.innerWidth, height: view.innerHeight }
    // Under the pointer's place along the element, as GTK puts it.
    const centre = Math.min(Math.max(pointerX, anchor.left), anchor.right)
    const place = placeBelow(anchor, { width: size.width, height: size.height }, room, 6, centre)
    t.style.left = `${place.left}px`
    t.style.top = `${place.top}px`
    watcher.observe(doc.body, {
      childList: true,
      subtree: true,
      attributes: true,
      attributeFilter: ['aria-modal'],
    })
  }

  function onOver(event: MouseEvent): void {
    const el = (event.target as Element | null)?.closest?.<HTMLElement>('[title]') ?? null
    if (el === owner) return
    hide()
    owner = el
    if (!el || !el.getAttribute('title')?.trim()) return
    const x = event.clientX
    timer = setTimeout(() => {
      timer = null
      if (owner === el) show(el, x)
    }, delay)
  }

  function onOut(event: MouseEvent): void {
    const to = event.relatedTarget as Node | null
    if (owner && (!to || !owner.contains(to))) {
      hide()
      owner = null
    }
  }

  const gone = () => hide()
  const options = { capture: true, passive: true }
  doc.addEventListener('mouseover', onOver, options)
  doc.addEventListener('mouseout', onOut, options)
  for (const type of ['mousedown', 'keydown', 'wheel', 'scroll'] as const)
    doc.addEventListener(type, gone, options)
  view.addEventListener('blur', gone)

  return {
    hide,
    dispose() {
      hide()
      doc.removeEventListener('mouseover', onOver, options)
      doc.removeEventListener('mouseout', onOut, options)
      for (const type of ['mousedown', 'keydown', 'wheel', 'scroll'] as const)
        doc.removeEventListener(type, gone, options)
      view.removeEventListener('blur', gone)
    },
  }
}
