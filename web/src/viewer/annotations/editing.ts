/**
 * The viewer's handling of existing annotations: the one selected, the
 * annotation context menu and its actions, the viewer's own annotation copy,
 * and the keys (Delete and Backspace delete the selected annotation; the
 * Menu key and Shift+F10 open its menu).
 */
import { getCurrentScope, nextTick, onScopeDispose, ref, watch } from 'vue'
import type { AnnotationRecord, DocumentRecord, RichTextRun } from '../../document/records'
import { nodesToRuns, plainText, richTextNodes } from './richText'
import type { useAppStore } from '../../store/app'
import {
  copiesForAllPages,
  currentRecord,
  groupOf,
  recoloured,
  relettered,
  shiftedCopy,
} from './annotationActions'
import { hubExtensions } from '../../app/extensions'
import { isTypingTarget } from '../../components/typingTarget'

type Store = ReturnType<typeof useAppStore>

let viewers = 0

/**
 * `fitTyped` may give a text box that was typed into the room its new text
 * needs (a box set over page text grows to hold what it wraps to); it is
 * written in the same undo step as the typing.
 */
export function useAnnotationEditing(
  store: Store,
  doc: () => DocumentRecord,
  fitTyped: (typed: AnnotationRecord) => AnnotationRecord = (typed) => typed,
) {
  /** Arrow markers and patterns are named after this viewer, never after record ids. */
  const markerPrefix = `annotation-marker-${++viewers}`
  const selectedId = ref<string | null>(null)
  const menu = ref<{ x: number; y: number; annotation: AnnotationRecord } | null>(null)
  const copied = ref<AnnotationRecord | null>(null)

  // Editing a text box in place.
  const editingId = ref<string | null>(null)
  let blurTimer: ReturnType<typeof setTimeout> | null = null
  const COMMIT_DELAY_MS = 150

  function editorElement(id: string): HTMLElement | null {
    return document.querySelector<HTMLElement>(
      `[data-annotation-id="${CSS.escape(id)}"] .text-annotation-editor`,
    )
  }

  function baseOf(a: AnnotationRecord) {
    return {
      color: a.color || '#000000',
      size: a.fontSize || 14,
      family: a.fontFamily || 'Arial',
      bold: a.fontWeight === 'bold',
      italic: a.fontStyle === 'italic',
    }
  }

  function readEditor(a: AnnotationRecord): { runs: RichTextRun[]; text: string } | null {
    const el = editorElement(a.id)
    if (!el) return null
    const runs = nodesToRuns(el, doc().zoom, baseOf(a))
    return { runs, text: plainText(runs) }
  }

  /** Fills a newly shown editor with the box's text and puts the caret at its end. */
  function fillEditor(el: HTMLElement, a: AnnotationRecord): void {
    const runs: RichTextRun[] = a.richContent?.length
      ? a.richContent.map((r) => ({ ...r }))
      : a.content
        ? [
            {
              text: a.content,
              color: a.color || '#000000',
              fontSize: a.fontSize || 14,
              fontFamily: a.fontFamily || 'Arial',
            },
          ]
        : []
    el.replaceChildren(...richTextNodes(runs, baseOf(a), doc().zoom))
    el.focus()
    const range = document.createRange()
    range.selectNodeContents(el)
    range.collapse(false)
    const sel = document.getSelection()
    sel?.removeAllRanges()
    sel?.addRange(range)
  }

  function stopEditing(): void {
    if (blurTimer) clearTimeout(blurTimer)
    blurTimer = null
    editingId.value = null
    store.setEditingTextAnnotation(null)
  }

  async function openEditor(a: AnnotationRecord): Promise<void> {
    selectedId.value = a.id
    if (editingId.value === a.id) {
      await nextTick()
      editorElement(a.id)?.focus()
      return
    }
    if (editingId.value) flushTextEditing()
    editingId.value = a.id
    store.setEditingTextAnnotation(a.id)
    await nextTick()
    const el = editorElement(a.id)
    if (el) fillEditor(el, a)
  }

  /** Writes what the editor holds as one undo step; an emptied editor deletes the box. */
  function commit(a: AnnotationRecord, read: { runs: RichTextRun[]; text: string }): void {
    const id = doc().id
    if (read.text === '') {
      if (store.deleteAnnotation(id, a.id) && selectedId.value === a.id) selectedId.value = null
      return
    }
    const next: AnnotationRecord = { ...a, content: read.text, updatedAt: new Date() }
    if (read.runs.length > 0) next.richContent = read.runs
    else delete next.richContent
    store.updateAnnotation(id, fitTyped(next))
  }

  function onEditorBlur(): void {
    const id = editingId.value
    if (!id) return
    const a = currentRecord(doc(), id)
    const read = a ? readEditor(a) : null
    if (blurTimer) clearTimeout(blurTimer)
    blurTimer = setTimeout(() => {
      blurTimer = null
      if (editingId.value !== id) return
      // The toolbar's colour and font controls keep the edit going.
      if (document.activeElement?.closest('[data-testid=toolbar]')) return
      // The focus came back (the toolbar's font lists hand it back): still editing.
      if (editorElement(id)?.contains(document.activeElement)) return
      if (a && read) commit(a, read)
      stopEditing()
    }, COMMIT_DELAY_MS)
  }

  /** Ends the edit under way and keeps what was typed (before saving and the like). */
  function flushTextEditing(): void {
    const id = editingId.value
    if (!id) return
    const a = currentRecord(doc(), id)
    const read = a ? readEditor(a) : null
    if (a && read) commit(a, read)
    stopEditing()
  }

  function onEditorKey(event: KeyboardEvent): void {
    if (event.key === 'Escape') {
      event.preventDefault()
      const id = editingId.value
      stopEditing()
      // Escape drops what was typed; a box left with no text at all (a new
      // one) is not kept as an empty box.
      const a = id ? currentRecord(doc(), id) : undefined
      if (a && a.content === '' && !a.richContent?.length) {
        if (store.deleteAnnotation(doc().id, a.id) && selectedId.value === a.id)
          selectedId.value = null
      }
    }
  }

  /** A paste into the editor brings text only. */
  function onEditorPaste(event: ClipboardEvent): void {
    event.preventDefault()
    const text = event.clipboardData?.getData('text/plain') ?? ''
    if (text) document.execCommand('insertText', false, text)
  }

  function isFrozen(a: AnnotationRecord): boolean {
    const id = doc().id
    return a.locked === true || !!store.heldByOther(id, a.id) || !!store.checkedOutBy[id]
  }

  function select(id: string | null): void {
    selectedId.value = id
  }

  // In a shared document the selected annotation is held in the office; a
  // refused hold (someone else is editing it) drops the selection.
  const liveOffice = (d: DocumentRecord) =>
    d.shared && store.liveMarkup[d.id] ? d.shared.docId : null
  watch(selectedId, async (id) => {
    const d = doc()
    const office = liveOffice(d)
    if (!office) return
    const ok = (await hubExtensions.holdOfficeItem?.(d.id, id)) ?? true
    if (!ok && selectedId.value === id) selectedId.value = null
  })
  // The viewer goes with its selection (another tab, a closed document).
  if (getCurrentScope())
    onScopeDispose(() => {
      const d = doc()
      const office = d && liveOffice(d)
      if (office) void hubExtensions.holdOfficeItem?.(d.id, null)
    })

  function openMenu(event: MouseEvent, annotation: AnnotationRecord): void {
    menu.value = { x: event.clientX, y: event.clientY, annotation }
  }

  function closeMenu(): void {
    menu.value = null
  }

  function selected(): AnnotationRecord | undefined {
    return selectedId.value ? currentRecord(doc(), selectedId.value) : undefined
  }

  /** Deletes the selected annotation (Delete, Edit › Delete); false when none is selected. */
  function deleteSelected(): boolean {
    const a = selected()
    if (!a) return false
    if (!isFrozen(a) && store.deleteAnnotation(doc().id, a.id)) selectedId.value = null
    return true
  }

  /** The viewer's keys for annotations; true when the key was taken. */
  function onKey(event: KeyboardEvent): boolean {
    if (isTypingTarget(event.target)) return false
    const a = selected()
    if (!a) return false
    if (event.key === 'Delete' || event.key === 'Backspace') {
      event.preventDefault()
      deleteSelected()
      return true
    }
    if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
      event.preventDefault()
      const el = document.querySelector(`[data-annotation-id="${CSS.escape(a.id)}"]`)
      const r = el?.getBoundingClientRect()
      menu.value = {
        x: r ? r.left + r.width / 2 : 0,
        y: r ? r.top + r.height / 2 : 0,
        annotation: a,
      }
      return true
    }
    return false
  }

  const actions = {
    copy(): void {
      if (menu.value) copied.value = { ...menu.value.annotation }
      closeMenu()
    },
    cut(): void {
      const m = menu.value
      if (!m) return
      copied.value = { ...m.annotation }
      if (isFrozen(m.annotation)) return closeMenu()
      if (store.deleteAnnotation(doc().id, m.annotation.id) && selectedId.value === m.annotation.id)
        selectedId.value = null
      closeMenu()
    },
    paste(): void {
      if (copied.value) store.addAnnotation(doc().id, shiftedCopy(copied.value))
      closeMenu()
    },
    duplicate(): void {
      const m = menu.value
      const now = m && currentRecord(doc(), m.annotation.id)
      if (!now) return
      store.addAnnotation(doc().id, shiftedCopy(now))
      closeMenu()
    },
    color(color: string): void {
      const m = menu.value
      const now = m && currentRecord(doc(), m.annotation.id)
      if (!now || isFrozen(now)) return
      if (now.groupId)
        store.updateAnnotations(
          doc().id,
          groupOf(doc(), now).map((a) => recoloured(a, color)),
        )
      else store.updateAnnotation(doc().id, recoloured(now, color))
      closeMenu()
    },
    /** The whole text of a text box in another family or size: one undo step. */
    letter(change: { fontFamily: string } | { fontSize: number }): void {
      const m = menu.value
      const now = m && currentRecord(doc(), m.annotation.id)
      if (!now || now.type !== 'text' || isFrozen(now)) return
      store.updateAnnotation(doc().id, relettered(now, change))
      closeMenu()
    },
    font(family: string): void {
      actions.letter({ fontFamily: family })
    },
    size(size: number): void {
      actions.letter({ fontSize: size })
    },
    opacity(value: number): void {
      const m = menu.value
      const now = m && currentRecord(doc(), m.annotation.id)
      if (now && !isFrozen(now))
        store.updateAnnotation(doc().id, { ...now, opacity: value, updatedAt: new Date() })
      closeMenu()
    },
    applyToAllPages(): void {
      const m = menu.value
      const now = m && currentRecord(doc(), m.annotation.id)
      if (now && !isFrozen(now)) {
        const copies = copiesForAllPages(doc(), now)
        if (copies.length > 0) store.addAnnotations(doc().id, copies)
      }
      closeMenu()
    },
    delete(): void {
      const m = menu.value
      if (!m) return
      const a = currentRecord(doc(), m.annotation.id) ?? m.annotation
      if (isFrozen(a)) return closeMenu()
      if (selectedId.value === a.id) selectedId.value = null
      const group = groupOf(doc(), a)
      if (a.groupId && group.length > 1)
        store.deleteAnnotations(
          doc().id,
          group.map((g) => g.id),
        )
      else store.deleteAnnotation(doc().id, a.id)
      closeMenu()
    },
  }

  return {
    markerPrefix,
    selectedId,
    menu,
    copied,
    isFrozen,
    select,
    openMenu,
    closeMenu,
    onKey,
    deleteSelected,
    actions,
    editor: {
      editingId,
      openEditor,
      onEditorBlur,
      onEditorKey,
      onEditorPaste,
      flushTextEditing,
      stopEditing,
    },
  }
}
