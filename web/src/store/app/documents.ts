/** The store's documents and tabs: opening, closing, the active tab, a document's view. */
import { arrivalOf } from '../../document/arriving'
import { keepOutlineAsRead } from '../../document/outlineAsRead'
import type { DocumentRecord } from '../../document/records'
import { forgetCachedView } from '../../viewer/viewCache'
import { clampZoom } from '../../viewer/zoom'
import type { FitMode, TabRecord } from '../types'
import { defineActions } from './define'

export const documentActions = defineActions({
  doc(id: string): DocumentRecord | undefined {
    return this.documents.find((d) => d.id === id)
  },

  openDocument(document: DocumentRecord, defaultZoom?: number): void {
    if (document.path !== null) {
      const open = this.documents.find((d) => d.path === document.path)
      const tab = open && this.tabs.find((t) => t.documentId === open.id)
      if (tab) {
        this.setActiveTab(tab.id)
        return
      }
    }
    if (defaultZoom !== undefined && defaultZoom > 0) {
      document.zoom = defaultZoom
      if (this.defaultFitMode) document.fitMode = this.defaultFitMode
    }
    const tab: TabRecord = {
      id: crypto.randomUUID(),
      documentId: document.id,
      title: document.name,
      isActive: true,
    }
    for (const t of this.tabs) t.isActive = false
    this.documents.push(document)
    this.tabs.push(tab)
    this.activeTabId = tab.id
    // A document opens with the default tool, never with the last one's
    // (Redact left chosen would mark the next document's first press).
    this.currentTool = 'select'
  },

  closeDocument(id: string): void {
    if (this.pageEnhance[id]) this.setPageEnhance(id, null)
    this.markupInFile(id)
    const position = this.tabs.findIndex((t) => t.documentId === id)
    if (position < 0) return
    // A document whose bytes are still arriving stops their read: nothing more
    // crosses for a document no one sees (what waits fails with ReadingStopped).
    const closing = this.doc(id)
    if (closing) arrivalOf(closing)?.stop()
    const wasActive = this.tabs[position].isActive
    this.tabs.splice(position, 1)
    this.documents = this.documents.filter((d) => d.id !== id)
    this.clearHistory(id)
    forgetCachedView(id)
    if (wasActive) {
      if (this.tabs.length > 0)
        this.setActiveTab(this.tabs[Math.min(position, this.tabs.length - 1)].id)
      else this.activeTabId = null
    }
  },

  setActiveTab(tabId: string): void {
    if (!this.tabs.some((t) => t.id === tabId)) return
    for (const t of this.tabs) t.isActive = t.id === tabId
    this.activeTabId = tabId
  },

  /** Makes the tab `step` places along the strip active, going round at its ends. */
  activateNeighbourTab(step: number): void {
    const n = this.tabs.length
    if (n < 2) return
    const at = this.tabs.findIndex((t) => t.id === this.activeTabId)
    this.setActiveTab(this.tabs[(((at + step) % n) + n) % n].id)
  },

  setActiveDocument(id: string | null): void {
    if (id === null) {
      for (const t of this.tabs) t.isActive = false
      this.activeTabId = null
      return
    }
    const tab = this.tabs.find((t) => t.documentId === id)
    if (tab) this.setActiveTab(tab.id)
  },

  updateDocument(id: string, changes: Partial<DocumentRecord>): void {
    const doc = this.doc(id)
    if (!doc) return
    Object.assign(doc, changes)
    if (!('isModified' in changes)) doc.isModified = true
    if (changes.name) {
      const tab = this.tabs.find((t) => t.documentId === id)
      if (tab) tab.title = changes.name
    }
  },

  setCurrentPage(id: string, page: number): void {
    const doc = this.doc(id)
    if (doc) doc.currentPage = page
  },

  /** Replaces the outline; `changed` false for a change of view only (a bookmark folded). */
  setOutline(id: string, outline: DocumentRecord['outline'], changed = true): void {
    const doc = this.doc(id)
    if (!doc) return
    if (!changed) keepOutlineAsRead(doc.outline, outline)
    doc.outline = outline
    if (changed) doc.isModified = true
  },

  setZoom(id: string, zoom: number, keepFit = false): void {
    const doc = this.doc(id)
    if (!doc) return
    doc.zoom = clampZoom(zoom)
    if (!keepFit) delete doc.fitMode
  },

  setFitMode(id: string, mode: FitMode | undefined): void {
    const doc = this.doc(id)
    if (!doc) return
    if (mode) doc.fitMode = mode
    else delete doc.fitMode
  },
})
