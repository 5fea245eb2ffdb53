/**
 * The store's undo history: a step per change of a document, content
 * snapshots, undo and redo of the active document. The rules of a stack
 * (its limits, a step's text) are `../history.ts`.
 */
import { markRaw, toRaw } from 'vue'
import { carryFormValues } from '../../document'
import { forgetCachedView } from '../../viewer/viewCache'
import { emptyHistory, pushStep } from '../history'
import type { DocumentHistory, DocumentSnapshot, StepLabel, UndoStep } from '../types'
import { copyPages, sameObject } from './records'
import { defineActions } from './define'

export const undoActions = defineActions({
  getDocumentHistory(id: string): DocumentHistory {
    return (this.history[id] ??= emptyHistory())
  },

  pushHistory(id: string, step: UndoStep): void {
    pushStep(this.getDocumentHistory(id), markRaw(step))
  },

  snapshotDocument(id: string): DocumentSnapshot | null {
    const doc = this.doc(id)
    if (!doc) return null
    return {
      data: doc.data,
      pages: copyPages(doc.pages),
      taken: toRaw(doc.pages),
      pageCount: doc.pageCount,
      outline: toRaw(doc.outline),
      currentPage: doc.currentPage,
    }
  },

  applySnapshot(id: string, snapshot: DocumentSnapshot): boolean {
    const doc = this.doc(id)
    if (!doc) return true
    carryFormValues(toRaw(doc.pages), snapshot.pages)
    forgetCachedView(id)
    doc.data = snapshot.data
    doc.pages = copyPages(snapshot.pages)
    doc.pageCount = snapshot.pageCount
    doc.outline = snapshot.outline
    doc.currentPage =
      snapshot.pageCount === 0 ? 1 : Math.min(snapshot.currentPage, snapshot.pageCount)
    doc.isModified = true
    return true
  },

  recordContentChange(id: string, before: DocumentSnapshot | null, label: StepLabel): void {
    const after = this.snapshotDocument(id)
    if (!before || !after) return
    if (sameObject(before.data, after.data) && sameObject(before.taken, after.taken)) return
    this.pushHistory(id, {
      type: 'content',
      label,
      bytes: (before.data?.length ?? 0) + (after.data?.length ?? 0),
      undo: () => this.applySnapshot(id, before),
      redo: () => this.applySnapshot(id, after),
    })
  },

  /** Undoes the active document's newest step. False when nothing was undone. */
  undo(): boolean {
    const tab = this.activeTab
    if (!tab) return false
    const h = this.history[tab.documentId]
    const step = h?.undoStack.pop()
    if (!h || !step) return false
    if (step.undo() === false) {
      h.undoStack.push(step)
      return false
    }
    h.redoStack.push(step)
    return true
  },

  redo(): boolean {
    const tab = this.activeTab
    if (!tab) return false
    const h = this.history[tab.documentId]
    const step = h?.redoStack.pop()
    if (!h || !step) return false
    if (step.redo() === false) {
      h.redoStack.push(step)
      return false
    }
    h.undoStack.push(step)
    return true
  },

  undoSteps(count: number): void {
    for (let i = 0; i < count && this.canUndo; i++) if (!this.undo()) break
  },

  redoSteps(count: number): void {
    for (let i = 0; i < count && this.canRedo; i++) if (!this.redo()) break
  },

  clearHistory(id: string): void {
    delete this.history[id]
  },

  /**
   * Runs a change without recording and tells whether the store let it
   * through: a change refused for a hold or a check-out raises the refusal
   * tick. Undo and redo actions use it, so a refused step stays where it was.
   */
  attempt(change: () => unknown): boolean {
    const before = this.heldRefusal?.tick ?? 0
    change()
    return (this.heldRefusal?.tick ?? 0) === before
  },
})
