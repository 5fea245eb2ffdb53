/**
 * What the menu bar shows: six menus of items, each with its text, shortcut
 * text, whether it is enabled and what choosing it does. Plain TypeScript,
 * built from the store's state; the component only draws it.
 *
 * An item whose action no part of the program handles yet is shown disabled
 * with the reason "not available in this version yet", never enabled and
 * silent. The handler set grows as features register with the hub.
 */
import type { AppStore } from '../../store/app'
import { labelText, type Translator } from '../../store/history'

export type MenuId = 'file' | 'edit' | 'view' | 'search' | 'tools' | 'help'
export const MENUS: readonly MenuId[] = ['file', 'edit', 'view', 'search', 'tools', 'help']

export type MenuChoice =
  | { kind: 'event'; event: string }
  | { kind: 'tool'; tool: string }
  | { kind: 'clear-recent' }
  | { kind: 'toggle-sidebar' }
  | { kind: 'documentation' }
  | { kind: 'none' }

export interface MenuItem {
  type: 'item'
  id: string
  label: string
  shortcut?: string
  enabled: boolean
  /** Why the item is disabled when it is only because its feature is not there yet. */
  reason?: string
  /** Why the item is disabled now (no document open), told to assistive technology and as a tooltip. */
  why?: string
  checked?: boolean
  /** Items with a check column (the tools) */
  checkable?: boolean
  choice: MenuChoice
}

export interface MenuSeparator {
  type: 'separator'
}

export interface RecentRow {
  type: 'recent'
}

export type MenuEntry = MenuItem | MenuSeparator | RecentRow

export interface MenuContext {
  store: AppStore
  i18n: Translator
  /** Whether the hub handles an event; items whose event it does not are disabled with the reason. */
  handles: (event: string) => boolean
  /** Whether the viewer carries out a tool; the others are disabled with the reason. */
  tools?: (tool: string) => boolean
}

const sep: MenuSeparator = { type: 'separator' }

export function buildMenus(ctx: MenuContext): Record<MenuId, MenuEntry[]> {
  const { store, i18n, handles } = ctx
  const t = i18n.t
  const doc = store.activeDocument
  const open = !!doc
  const laterReason = t('menu.notYetAvailable')
  const why = (enabled: boolean) => (enabled || open ? undefined : t('menu.needsDocument'))

  function item(
    id: string,
    event: string,
    condition: boolean,
    shortcut?: string,
    label = t(`menu.${id}`),
  ): MenuItem {
    const there = handles(event)
    return {
      type: 'item',
      id,
      label,
      shortcut,
      enabled: condition && there,
      reason: there ? undefined : laterReason,
      why: why(condition),
      choice: { kind: 'event', event },
    }
  }
  const never = (id: string, shortcut: string): MenuItem => ({
    type: 'item',
    id,
    label: t(`menu.${id}`),
    shortcut,
    enabled: false,
    choice: { kind: 'none' },
  })
  const tool = (id: string, name: string, condition = true): MenuItem => {
    const there = ctx.tools?.(name) ?? true
    return {
      type: 'item',
      id,
      label: t(`menu.${id}`),
      enabled: condition && there,
      reason: there ? undefined : laterReason,
      why: why(condition),
      checked: store.currentTool === name,
      checkable: true,
      choice: { kind: 'tool', tool: name },
    }
  }
  const toolEvent = (id: string, event: string, condition: boolean): MenuItem => ({
    ...item(id, event, condition),
    checkable: true,
  })

  const history = store.historyFor
  const lastUndo = history.undo[history.undo.length - 1]
  const nextRedo = history.redo[history.redo.length - 1]
  const hasRedactions =
    !!doc && doc.pages.some((p) => p.annotations.some((a) => a.type === 'redaction'))
  const searching = open && store.searchResults.length > 0

  const file: MenuEntry[] = [
    item('newBlank', 'new-document', true),
    item('newFromImages', 'new-from-images', true),
    item('open', 'open-document', true, 'Ctrl+O'),
    ...(store.recentFilesLimit > 0 ? [{ type: 'recent' } as RecentRow] : []),
    item('addPages', 'add-pages', open),
    sep,
    item('save', 'save-document', open, 'Ctrl+S'),
    item('saveAs', 'save-as', open, 'Ctrl+Shift+S'),
    item('saveFlatten', 'save-flatten', open),
    item('saveWithPassword', 'save-encrypted', open),
    sep,
    item('compressPdf', 'compress', open),
    item('export', 'export-pdf', open, 'Ctrl+E'),
    item('batchConvert', 'batch', true),
    item('exportPdfa', 'export-pdfa', open),
    item('editMetadata', 'edit-metadata', open),
    item('print', 'print', open, 'Ctrl+P'),
    sep,
    item('officeLibrary', 'office-library', true),
    item('documentHistory', 'document-history', !!doc?.shared),
    item('officeSharing', 'sharing', true),
    sep,
    item('close', 'close-document', open, 'Ctrl+W'),
    item('quit', 'quit', true, 'Ctrl+Q'),
  ]

  const edit: MenuEntry[] = [
    item(
      'undo',
      'undo',
      store.canUndo,
      'Ctrl+Z',
      lastUndo !== undefined
        ? t('menu.undoStep', { step: labelText(lastUndo, i18n) })
        : t('menu.undo'),
    ),
    item(
      'redo',
      'redo',
      store.canRedo,
      'Ctrl+Y',
      nextRedo !== undefined
        ? t('menu.redoStep', { step: labelText(nextRedo, i18n) })
        : t('menu.redo'),
    ),
    item('undoHistory', 'undo-history', open),
    sep,
    never('cut', 'Ctrl+X'),
    never('copy', 'Ctrl+C'),
    item(
      'pasteFromClipboard',
      'paste-from-clipboard',
      open && store.clipboardItems.length > 0,
      'Ctrl+V',
    ),
    item('delete', 'delete', open, 'Del'),
    sep,
    never('selectAll', 'Ctrl+A'),
    sep,
    item('preferences', 'preferences', true, 'Ctrl+,'),
  ]

  const view: MenuEntry[] = [
    item('zoomIn', 'zoom-in', open, 'Ctrl++'),
    item('zoomOut', 'zoom-out', open, 'Ctrl+-'),
    item('actualSize', 'actual-size', open, 'Ctrl+1'),
    item('fitPage', 'fit-page', open, 'Ctrl+0'),
    item('fitWidth', 'fit-width', open, 'Ctrl+2'),
    item('setDefaultZoom', 'set-default-zoom', open),
    sep,
    item('rotatePage', 'rotate-page', open, 'Ctrl+R'),
    sep,
    {
      ...item('enhanceFaintWriting', 'enhance-faint-writing', open),
      checkable: true,
      checked: !!doc && !!store.pageEnhance[doc.id],
    },
    sep,
    {
      type: 'item',
      id: 'sidebar',
      label: store.sidebarVisible ? t('menu.hideSidebar') : t('menu.showSidebar'),
      shortcut: 'F9',
      enabled: true,
      choice: { kind: 'toggle-sidebar' },
    },
    sep,
    item('nextTab', 'next-tab', store.tabs.length > 1, 'Ctrl+Tab'),
    item('previousTab', 'previous-tab', store.tabs.length > 1, 'Ctrl+Shift+Tab'),
  ]

  const search: MenuEntry[] = [
    item('find', 'find', open, 'Ctrl+F'),
    item('findNext', 'find-next', searching, 'Ctrl+G'),
    item('findPrevious', 'find-previous', searching, 'Ctrl+Shift+G'),
    item('findReplace', 'find-replace', open, 'Ctrl+H'),
  ]

  const tools: MenuEntry[] = [
    tool('toolSelect', 'select'),
    sep,
    tool('toolHighlight', 'highlight'),
    tool('toolUnderline', 'underline'),
    tool('toolStrikethrough', 'strikethrough'),
    sep,
    tool('toolText', 'text'),
    tool('toolFreehand', 'freehand'),
    tool('toolRectangle', 'rectangle'),
    tool('toolCircle', 'circle'),
    tool('toolArrow', 'arrow'),
    sep,
    tool('toolEraser', 'eraser'),
    sep,
    tool('measureDistance', 'measure-distance', open),
    tool('measurePerimeter', 'measure-perimeter', open),
    tool('measureArea', 'measure-area', open),
    toolEvent('measureScale', 'measure-scale', true),
    sep,
    toolEvent('repairDocument', 'repair-document', open),
    toolEvent('cropPages', 'crop', open),
    toolEvent('ocr', 'ocr', open),
    toolEvent('fillMyDetails', 'fill-my-details', open),
    toolEvent('headerFooter', 'header-footer', open),
    toolEvent('batesNumbering', 'bates', open),
    toolEvent('findAndRedact', 'find-and-redact', open),
    toolEvent('removeRedactionMarks', 'remove-redaction-marks', hasRedactions),
    toolEvent('checkAccessibility', 'check-accessibility', open),
    toolEvent('compareDocuments', 'compare', open),
    toolEvent('digitalSignature', 'digital-signature', open),
    toolEvent('scanDocument', 'scan', true),
    sep,
    toolEvent('manageSignatures', 'manage-signatures', true),
  ]

  const help: MenuEntry[] = [
    item('diagnosticLog', 'diagnostic-log', true),
    sep,
    item('reportBug', 'report-problem', true),
    item('defaultApp', 'default-app', true),
    item('checkForUpdates', 'check-for-updates', true),
    {
      type: 'item',
      id: 'documentation',
      label: t('menu.documentation'),
      enabled: true,
      choice: { kind: 'documentation' },
    },
    sep,
    item('aboutVellumo', 'about', true),
  ]

  return { file, edit, view, search, tools, help }
}
