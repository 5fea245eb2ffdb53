/**
 * The store `app`: the one shared state of the interface. Open documents with
 * their pages, annotations and form values, the tabs, the tools, the user's
 * preferences and kept lists, the text search, the office flags and the undo
 * history of every open document.
 *
 * Components read it and change it only through its actions. Maps that
 * watchers observe as a whole are replaced, never changed in place. Document
 * bytes are shared by reference between a document, its snapshots and its
 * undo steps; a content change gives the document a new byte array.
 *
 * Its parts, one concern each, are in `app/`: the state (`state.ts`) and the
 * action groups (documents and tabs, undo, office flags, annotations, pages,
 * form values, preferences and kept lists), composed here.
 */
import { defineStore } from 'pinia'
import type { DocumentRecord } from '../document/records'
import type { StepLabel, TabRecord } from './types'
import { annotationActions } from './app/annotations'
import { documentActions } from './app/documents'
import { formActions } from './app/forms'
import { officeActions } from './app/office'
import { pageActions } from './app/pages'
import { preferenceActions } from './app/preferences'
import { appState } from './app/state'
import { undoActions } from './app/undo'

export { CLIPBOARD_LIMIT, RECENT_LIMIT_CHOICES, UI_SCALE_CHOICES } from './app/state'
export { annotationsByPage, type LabelArg } from './app/records'

export const useAppStore = defineStore('app', {
  state: appState,

  getters: {
    activeTab(): TabRecord | undefined {
      return this.tabs.find((t) => t.isActive)
    },
    activeDocument(): DocumentRecord | undefined {
      const tab = this.tabs.find((t) => t.isActive)
      return tab ? this.documents.find((d) => d.id === tab.documentId) : undefined
    },
    canUndo(): boolean {
      const tab = this.tabs.find((t) => t.isActive)
      return !!tab && (this.history[tab.documentId]?.undoStack.length ?? 0) > 0
    },
    canRedo(): boolean {
      const tab = this.tabs.find((t) => t.isActive)
      return !!tab && (this.history[tab.documentId]?.redoStack.length ?? 0) > 0
    },
    /** Labels of the active document's steps: undo oldest first, redo with the next to redo last. */
    historyFor(): { undo: (StepLabel | null)[]; redo: (StepLabel | null)[] } {
      const tab = this.tabs.find((t) => t.isActive)
      const h = tab ? this.history[tab.documentId] : undefined
      if (!h) return { undo: [], redo: [] }
      return {
        undo: h.undoStack.map((s) => s.label ?? null),
        redo: h.redoStack.map((s) => s.label ?? null),
      }
    },
  },

  actions: {
    ...documentActions,
    ...undoActions,
    ...officeActions,
    ...annotationActions,
    ...pageActions,
    ...formActions,
    ...preferenceActions,
  },
})

export type AppStore = ReturnType<typeof useAppStore>
