/**
 * The note editor of a viewer: opened by the comment tool (a sticky note at a
 * press) and by a click on an existing comment; it outlives the tool, which
 * becomes "select" as soon as the editor opens. Each viewer has its own slot
 * (see `features/drawing/toolSession.ts`); these functions work on the slot
 * they are given.
 */
import { shallowRef, type ShallowRef } from 'vue'
import type { AppStore } from '../../store/app'
import { noteRecord, placePopup, type NoteTarget } from './notes'

export interface OpenNote {
  docId: string
  pageNumber: number
  target: NoteTarget
  x: number
  y: number
  text: string
}

/** The note open in a viewer's editor, if any. */
export type NoteSlot = ShallowRef<OpenNote | null>

export const noteSlot = (): NoteSlot => shallowRef<OpenNote | null>(null)

/** Opens the editor near a window point (kept inside the window). */
export function openNoteEditor(
  openNote: NoteSlot,
  note: Omit<OpenNote, 'x' | 'y' | 'text'> & { text?: string },
  at: { x: number; y: number },
  view = { width: window.innerWidth, height: window.innerHeight },
): void {
  const place = placePopup(at.x, at.y, view)
  openNote.value = { ...note, text: note.text ?? '', ...place }
}

export function closeNoteEditor(openNote: NoteSlot): void {
  openNote.value = null
}

/**
 * Saves the note as typed (an empty one included) and closes the editor: a
 * new comment goes to the store as one undo step, an existing one is updated.
 * A refusal of the store (a held or checked-out document) changes nothing.
 */
export function saveNote(
  openNote: NoteSlot,
  store: AppStore,
  text: string,
  now = new Date(),
): void {
  const open = openNote.value
  closeNoteEditor(openNote)
  if (!open) return
  const { target } = open
  if (target.kind === 'existing') {
    const doc = store.documents.find((d) => d.id === open.docId)
    const page = doc?.pages.find((p) => p.pageNumber === open.pageNumber)
    const record = page?.annotations.find((a) => a.id === target.annotationId)
    if (record) store.updateAnnotation(open.docId, { ...record, comment: text, updatedAt: now })
    return
  }
  store.addAnnotation(open.docId, noteRecord(target, text, { pageNumber: open.pageNumber, now }))
}
