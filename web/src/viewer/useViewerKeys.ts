/**
 * The page view's keys, taken window-wide while no text field has them:
 * annotation editing first, then copy, Ctrl+A (the current page's text),
 * Ctrl+Home and Ctrl+End (the document's start and end), the two-page view, Space to pan (not
 * while a button or another control that Space presses has the focus) and
 * H for the hand tool. The page view keeps the focus whenever no control
 * has it, so that the scrolling keys work without a click.
 */
import type { Ref } from 'vue'
import { isTypingTarget, modalDialogOpen, pressedBySpace } from '../components/typingTarget'
import type { PanGesture } from './usePanGesture'

export interface ViewerKeyTargets {
  container: Ref<HTMLElement | null>
  pan: PanGesture
  /** Annotation editing's keys; true when it took the key. */
  annotationKey: (event: KeyboardEvent) => boolean
  copySelectedText: (event: KeyboardEvent) => void
  /** Ctrl+A: selects the text of the current page (never the window's own texts). */
  selectPageText: () => void
  toggleSpreadView: () => void
  currentTool: () => string
  setTool: (tool: 'select' | 'hand') => void
  /** True once the viewer is gone. */
  destroyed: () => boolean
}

export function useViewerKeys(t: ViewerKeyTargets) {
  function onKeyDown(event: KeyboardEvent): void {
    if (isTypingTarget(event.target) || modalDialogOpen()) return
    if (t.annotationKey(event)) return
    const ctrl = event.ctrlKey || event.metaKey
    if (ctrl && !event.shiftKey && !event.altKey && event.key.toLowerCase() === 'c') {
      // The browser's own copy goes on as well.
      t.copySelectedText(event)
      return
    }
    if (ctrl && !event.shiftKey && !event.altKey && event.key.toLowerCase() === 'a') {
      event.preventDefault()
      t.selectPageText()
      return
    }
    if (ctrl && !event.shiftKey && !event.altKey && (event.key === 'End' || event.key === 'Home')) {
      // The web view leaves Ctrl+End and Ctrl+Home to editable text: the page view goes to its end or start.
      event.preventDefault()
      const c = t.container.value
      c?.scrollTo({ top: event.key === 'End' ? c.scrollHeight : 0 })
      return
    }
    if (ctrl && event.shiftKey && event.key.toLowerCase() === 'b') {
      event.preventDefault()
      t.toggleSpreadView()
      return
    }
    if (
      event.code === 'Space' &&
      !pressedBySpace(event.target) &&
      !event.repeat &&
      !t.pan.spacePanning.value &&
      !ctrl &&
      !event.altKey
    ) {
      event.preventDefault()
      t.pan.holdSpace()
      return
    }
    if ((event.key === 'h' || event.key === 'H') && !ctrl && !event.altKey) {
      t.setTool(t.currentTool() === 'hand' ? 'select' : 'hand')
    }
  }

  function onKeyUp(event: KeyboardEvent): void {
    if (isTypingTarget(event.target)) return
    if (event.code === 'Space' && t.pan.spacePanning.value) {
      event.preventDefault()
      t.pan.releaseSpace(event.shiftKey)
    }
  }

  /** True while a control (not the page view, not the page itself) has the focus. */
  function focusHeldElsewhere(): boolean {
    const active = typeof document === 'undefined' ? null : document.activeElement
    return !!active && active !== document.body && active !== t.container.value
  }

  /** Gives the page view the focus unless a control holds it. */
  function takeFocus(): void {
    if (!focusHeldElsewhere()) t.container.value?.focus({ preventScroll: true })
  }

  /**
   * A press on the page takes the keys from a control outside the page view
   * (the search field among them): the text and mark layers keep the press's
   * default (a focus change) from happening, and the window's shortcuts would
   * otherwise go on going to that control.
   */
  function takeFocusFromOutside(): void {
    const el = t.container.value
    const active = typeof document === 'undefined' ? null : document.activeElement
    if (el && active && active !== document.body && !el.contains(active))
      el.focus({ preventScroll: true })
  }

  function onFocusOut(event: FocusEvent): void {
    if (event.relatedTarget) return
    setTimeout(() => {
      if (!t.destroyed()) takeFocus()
    }, 0)
  }

  function attach(): void {
    window.addEventListener('keydown', onKeyDown)
    window.addEventListener('keyup', onKeyUp)
    document.addEventListener('focusout', onFocusOut)
  }

  function detach(): void {
    window.removeEventListener('keydown', onKeyDown)
    window.removeEventListener('keyup', onKeyUp)
    document.removeEventListener('focusout', onFocusOut)
  }

  return { attach, detach, focusHeldElsewhere, takeFocus, takeFocusFromOutside }
}
