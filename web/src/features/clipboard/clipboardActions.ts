/**
 * The hub's clipboard actions: "Paste from Clipboard" (menu and Ctrl+V
 * outside editable text) pastes the newest item's text on the current page.
 */
import type { ClipboardItem } from '../../store/types'
import { newestPastableText } from './pasteText'

export interface PastingViewer {
  pasteTextFromClipboard?(text: string): void
}

export function createClipboardActions(
  items: () => ClipboardItem[],
  viewer: () => PastingViewer | null,
): Record<string, (arg?: unknown) => void> {
  return {
    'paste-from-clipboard': () => {
      const text = newestPastableText(items())
      if (text) viewer()?.pasteTextFromClipboard?.(text)
    },
    'paste-text': (text) => {
      if (typeof text === 'string' && text) viewer()?.pasteTextFromClipboard?.(text)
    },
    'paste-annotation': (annotation) => {
      const content = (annotation as { content?: unknown } | null)?.content
      if (typeof content === 'string' && content) viewer()?.pasteTextFromClipboard?.(content)
    },
  }
}
