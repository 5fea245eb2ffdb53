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
 */
import { defineStore } from 'pinia'
import { markRaw, toRaw } from 'vue'
import { applyUiScale, clampUiScale } from '../appearance/uiScale'
import {
  carryFormValues,
  fieldKey,
  formItemId,
  setFieldValueByKey,
  withoutDesignerFields,
} from '../document'
import { isFlatpak } from '../ipc/commands'
import { forgetCachedView } from '../viewer/viewCache'
import { clampZoom } from '../viewer/zoom'
import { remapOutline, sameOrder } from '../document/outlineOrder'
import { arrivalOf } from '../document/arriving'
import { keepOutlineAsRead } from '../document/outlineAsRead'
import type {
  AnnotationRecord,
  DocumentRecord,
  FormFieldRecord,
  PageRecord,
} from '../document/records'
import { emptyHistory, pushStep } from './history'
import * as persist from './persist'
import { KEYS } from './persist'
import type {
  ClipboardItem,
  DocumentHistory,
  DocumentSnapshot,
  EnhanceSettings,
  FitMode,
  HeldRefusal,
  PageAppearance,
  PageViewMode,
  RecentFile,
  SavedSignature,
  SavedStamp,
  SearchResult,
  SidebarTab,
  StepLabel,
  TabRecord,
  ThemePreference,
  ToolSettings,
  UndoStep,
} from './types'

/** Interface sizes and recent-file limits the preferences dialog offers. */
export const UI_SCALE_CHOICES = [1, 1.15, 1.3, 1.5, 1.75, 2] as const
export const RECENT_LIMIT_CHOICES = [0, 5, 10, 15, 20, 30] as const
export const CLIPBOARD_LIMIT = 20

/** The pages' annotations by page number, for the pages that have any. */
export function annotationsByPage(doc: DocumentRecord): Map<number, AnnotationRecord[]> {
  const map = new Map<number, AnnotationRecord[]>()
  for (const page of doc.pages)
    if (page.annotations.length > 0) map.set(page.pageNumber, page.annotations)
  return map
}

function copyOf<T extends object>(value: T): T {
  return { ...toRaw(value) }
}

/**
 * A page list of its own: page operations renumber and turn records in place
 * and annotation edits replace entries of a page's list, so an undo step that
 * kept the live records would see them change after it was taken. Form fields
 * stay shared: their values are carried, never undone.
 */
function copyPages(pages: readonly PageRecord[]): PageRecord[] {
  return toRaw(pages).map((page) => {
    const raw = toRaw(page)
    const copy: PageRecord = { ...raw, annotations: raw.annotations.map(copyOf) }
    if (raw.designerFields) copy.designerFields = [...raw.designerFields]
    if (raw.provisional) copy.provisional = { ...raw.provisional }
    return copy
  })
}

function renumber(pages: PageRecord[], from = 0, to = pages.length - 1): void {
  for (let i = from; i <= to; i++) {
    const page = pages[i]
    page.pageNumber = i + 1
    for (const a of page.annotations) a.pageNumber = i + 1
  }
}

/** Bookmarks follow their pages into the document's new page order. */
function followPages(doc: DocumentRecord, next: PageRecord[]): void {
  const before = doc.pages.map((p) => p.originalPageIndex)
  const after = next.map((p) => p.originalPageIndex)
  if (!doc.outline?.length || sameOrder(before, after)) return
  doc.outline = remapOutline(toRaw(doc.outline), before, after)
}

function sameObject(a: unknown, b: unknown): boolean {
  return toRaw(a as object) === toRaw(b as object)
}

export type LabelArg = StepLabel | string

function stepLabel(
  label: LabelArg,
  params: Record<string, unknown>,
  annotation?: string,
): StepLabel {
  if (typeof label === 'string') return { key: label, params, annotation }
  return {
    ...label,
    params: { ...params, ...label.params },
    annotation: label.annotation ?? annotation,
  }
}

export const useAppStore = defineStore('app', {
  state: () => {
    const recentFilesLimit = persist.readRecentLimit()
    return {
      documents: [] as DocumentRecord[],
      tabs: [] as TabRecord[],
      activeTabId: null as string | null,
      currentTool: 'select',
      toolSettings: persist.readToolSettings() as ToolSettings,
      editingTextAnnotationId: null as string | null,
      signatures: persist.readSignatures() as SavedSignature[],
      sidebarVisible: true,
      sidebarTab: 'pages' as SidebarTab,
      sidebarWidth: persist.readSidebarWidth(),
      pageViewMode: persist.readPageViewMode() as PageViewMode,
      spreadView: persist.readFlag(KEYS.spreadView),
      pageAppearance: persist.readPageAppearance() as PageAppearance,
      printAsImage: persist.readFlag(KEYS.printAsImage),
      uiScale: persist.readUiScale(),
      themePreference: persist.readThemePreference() as ThemePreference,
      defaultZoom: persist.readDefaultZoom(),
      defaultFitMode: persist.readDefaultFit() as FitMode | null,
      skipSecurityWarnings: persist.readFlag(KEYS.skipSecurityWarnings),
      /** Kinds of security finding (their codes) the user chose not to be asked about again. */
      skippedSecurityFindings: persist.readSkippedSecurityFindings(),
      savedStamps: persist.readSavedStamps() as SavedStamp[],
      clipboardItems: persist.readClipboard() as ClipboardItem[],
      recentFiles: persist.readRecentFiles(recentFilesLimit) as RecentFile[],
      recentFilesLimit,
      searchQuery: '',
      searchResults: [] as SearchResult[],
      currentSearchIndex: 0,
      history: {} as Record<string, DocumentHistory>,
      pageEnhance: {} as Record<string, EnhanceSettings>,
      lastEnhancement: persist.readLastEnhancement(),
      heldBy: {} as Record<string, Record<string, string>>,
      heldRefusal: undefined as HeldRefusal | undefined,
      liveMarkup: {} as Record<string, true>,
      markupNotInFile: {} as Record<string, true>,
      checkedOutBy: {} as Record<string, string>,
      formTouched: {} as Record<string, Record<string, true>>,
      formLive: {} as Record<string, Record<string, string | boolean>>,
      formRemoteTick: 0,
      isFlatpak: false,
    }
  },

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
    doc(id: string): DocumentRecord | undefined {
      return this.documents.find((d) => d.id === id)
    },

    // Documents and tabs.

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

    // Undo history.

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

    // Office flags.

    heldByOther(id: string, itemId: string): string | null {
      return this.heldBy[id]?.[itemId] ?? null
    },

    refuseHeld(id: string, itemIds: string[]): boolean {
      const tick = (this.heldRefusal?.tick ?? 0) + 1
      const holder = this.checkedOutBy[id]
      if (holder && itemIds.length > 0) {
        this.heldRefusal = { name: holder, tick, checkedOut: true }
        return true
      }
      for (const item of itemIds) {
        const name = this.heldBy[id]?.[item]
        if (name) {
          this.heldRefusal = { name, tick }
          return true
        }
      }
      return false
    },

    markupChanged(doc: DocumentRecord): void {
      if (!doc.shared || !this.liveMarkup[doc.id]) {
        doc.isModified = true
        return
      }
      if (!this.markupNotInFile[doc.id])
        this.markupNotInFile = { ...this.markupNotInFile, [doc.id]: true }
    },

    markupInFile(id: string): void {
      if (!this.markupNotInFile[id]) return
      const next = { ...this.markupNotInFile }
      delete next[id]
      this.markupNotInFile = next
    },

    // Annotations. Each answers whether the change was made.

    addAnnotation(id: string, annotation: AnnotationRecord, record = true): boolean {
      const doc = this.doc(id)
      if (!doc) return false
      if (this.checkedOutBy[id] && this.refuseHeld(id, [annotation.id])) return false
      const page = doc.pages.find((p) => p.pageNumber === annotation.pageNumber)
      if (!page) return false
      page.annotations.push(annotation)
      this.markupChanged(doc)
      if (record) {
        const copy = copyOf(annotation)
        this.pushHistory(id, {
          type: 'annotation',
          label: { key: 'history.add', annotation: copy.type },
          undo: () => this.attempt(() => this.deleteAnnotation(id, copy.id, false)),
          redo: () => this.attempt(() => this.addAnnotation(id, copyOf(copy), false)),
        })
      }
      return true
    },

    addAnnotations(id: string, annotations: AnnotationRecord[], record = true): boolean {
      const doc = this.doc(id)
      if (!doc || annotations.length === 0) return false
      if (
        this.checkedOutBy[id] &&
        this.refuseHeld(
          id,
          annotations.map((a) => a.id),
        )
      )
        return false
      const added: AnnotationRecord[] = []
      // New marks carry the name the person gave for them (other readers list it as the author).
      const author =
        typeof this.toolSettings.author === 'string' ? this.toolSettings.author.trim() : ''
      for (const a of annotations) {
        const page = doc.pages.find((p) => p.pageNumber === a.pageNumber)
        if (!page) continue
        if (record && author && a.author === undefined && a.type !== 'formfield') a.author = author
        page.annotations.push(a)
        added.push(copyOf(a))
      }
      if (added.length === 0) return false
      this.markupChanged(doc)
      if (record) {
        const n = added.length
        this.pushHistory(id, {
          type: 'annotation',
          label: {
            key: n > 1 ? 'history.addMany' : 'history.add',
            params: { count: n },
            annotation: added[0].type,
          },
          undo: () =>
            this.attempt(() =>
              this.deleteAnnotations(
                id,
                added.map((a) => a.id),
                false,
              ),
            ),
          redo: () => this.attempt(() => this.addAnnotations(id, added.map(copyOf), false)),
        })
      }
      return true
    },

    updateAnnotation(id: string, annotation: AnnotationRecord, record = true): boolean {
      const doc = this.doc(id)
      if (!doc || this.refuseHeld(id, [annotation.id])) return false
      const page = doc.pages.find((p) => p.pageNumber === annotation.pageNumber)
      const index = page?.annotations.findIndex((a) => a.id === annotation.id) ?? -1
      if (!page || index < 0) return false
      const old = copyOf(page.annotations[index])
      page.annotations[index] = annotation
      this.markupChanged(doc)
      if (record) {
        const now = copyOf(annotation)
        this.pushHistory(id, {
          type: 'annotation',
          label: { key: 'history.update', annotation: now.type },
          undo: () => this.attempt(() => this.updateAnnotation(id, copyOf(old), false)),
          redo: () => this.attempt(() => this.updateAnnotation(id, copyOf(now), false)),
        })
      }
      return true
    },

    updateAnnotations(id: string, annotations: AnnotationRecord[], record = true): boolean {
      const doc = this.doc(id)
      if (!doc || annotations.length === 0) return false
      if (
        this.refuseHeld(
          id,
          annotations.map((a) => a.id),
        )
      )
        return false
      const olds: AnnotationRecord[] = []
      const news: AnnotationRecord[] = []
      for (const a of annotations) {
        const page = doc.pages.find((p) => p.pageNumber === a.pageNumber)
        const index = page?.annotations.findIndex((x) => x.id === a.id) ?? -1
        if (!page || index < 0) continue
        olds.push(copyOf(page.annotations[index]))
        page.annotations[index] = a
        news.push(copyOf(a))
      }
      if (news.length === 0) return false
      this.markupChanged(doc)
      if (record)
        this.pushHistory(id, {
          type: 'annotation',
          undo: () => this.attempt(() => this.updateAnnotations(id, olds.map(copyOf), false)),
          redo: () => this.attempt(() => this.updateAnnotations(id, news.map(copyOf), false)),
        })
      return true
    },

    deleteAnnotation(id: string, annotationId: string, record = true): boolean {
      const doc = this.doc(id)
      if (!doc || this.refuseHeld(id, [annotationId])) return false
      let removed: AnnotationRecord | undefined
      for (const page of doc.pages) {
        const found = page.annotations.find((a) => a.id === annotationId)
        if (!found) continue
        removed ??= copyOf(found)
        page.annotations = page.annotations.filter((a) => a.id !== annotationId)
      }
      // Nothing removed, nothing changed: the document stays as it was.
      if (!removed) return false
      this.markupChanged(doc)
      if (record) {
        const copy = removed
        this.pushHistory(id, {
          type: 'annotation',
          label: { key: 'history.delete', annotation: copy.type },
          undo: () => this.attempt(() => this.addAnnotation(id, copyOf(copy), false)),
          redo: () => this.attempt(() => this.deleteAnnotation(id, copy.id, false)),
        })
      }
      return true
    },

    deleteAnnotations(
      id: string,
      annotationIds: string[],
      record = true,
      label?: LabelArg,
    ): boolean {
      const doc = this.doc(id)
      if (!doc || this.refuseHeld(id, annotationIds)) return false
      const removed: AnnotationRecord[] = []
      for (const annotationId of annotationIds) {
        const page = doc.pages.find((p) => p.annotations.some((a) => a.id === annotationId))
        if (!page) continue
        const index = page.annotations.findIndex((a) => a.id === annotationId)
        removed.push(copyOf(page.annotations[index]))
        page.annotations.splice(index, 1)
      }
      if (removed.length === 0) return false
      this.markupChanged(doc)
      if (record) {
        const n = removed.length
        const params = { count: n }
        this.pushHistory(id, {
          type: 'annotation',
          label: label
            ? stepLabel(label, params, removed[0].type)
            : {
                key: n > 1 ? 'history.deleteMany' : 'history.delete',
                params,
                annotation: removed[0].type,
              },
          undo: () => this.attempt(() => this.addAnnotations(id, removed.map(copyOf), false)),
          redo: () =>
            this.attempt(() =>
              this.deleteAnnotations(
                id,
                removed.map((a) => a.id),
                false,
              ),
            ),
        })
      }
      return true
    },

    // Page operations: they change `pages`, never `data`.

    rotatePage(id: string, pageNumber: number, degrees: number): void {
      this.rotatePages(id, [pageNumber], degrees)
    },

    rotatePages(id: string, pageNumbers: number[], degrees: number, record = true): void {
      const doc = this.doc(id)
      if (!doc) return
      const old = new Map<number, number>()
      for (const n of pageNumbers) {
        const page = doc.pages.find((p) => p.pageNumber === n)
        if (!page || old.has(n)) continue
        old.set(n, page.rotation)
        page.rotation = (((page.rotation + degrees) % 360) + 360) % 360
      }
      if (old.size === 0) return
      doc.isModified = true
      if (record)
        this.pushHistory(id, {
          type: 'page',
          label: { key: 'history.rotate', params: { count: old.size } },
          undo: () => {
            const d = this.doc(id)
            if (!d) return
            for (const [n, rotation] of old) {
              const page = d.pages.find((p) => p.pageNumber === n)
              if (page) page.rotation = rotation
            }
            d.isModified = true
          },
          redo: () => this.rotatePages(id, [...old.keys()], degrees, false),
        })
    },

    reorderPages(id: string, from: number, to: number, record = true): void {
      const doc = this.doc(id)
      if (!doc || from < 0 || to < 0 || from >= doc.pages.length || to >= doc.pages.length) return
      const pages = [...doc.pages]
      const [moved] = pages.splice(from, 1)
      pages.splice(to, 0, moved)
      renumber(pages, Math.min(from, to), Math.max(from, to))
      followPages(doc, pages)
      doc.pages = pages
      doc.isModified = true
      if (record)
        this.pushHistory(id, {
          type: 'page',
          label: { key: 'history.reorder' },
          undo: () => this.reorderPages(id, to, from, false),
          redo: () => this.reorderPages(id, from, to, false),
        })
    },

    setPageOrder(id: string, pages: PageRecord[]): void {
      const doc = this.doc(id)
      if (!doc || pages.length !== doc.pages.length) return
      const list = [...pages]
      renumber(list)
      followPages(doc, list)
      doc.pages = list
      doc.isModified = true
    },

    movePages(id: string, indices: number[], target: number, record = true): void {
      const doc = this.doc(id)
      if (!doc || indices.length === 0 || indices.length >= doc.pages.length) return
      const chosen = new Set(indices)
      const before = [...doc.pages]
      const selected = before.filter((_, i) => chosen.has(i))
      const rest = before.filter((_, i) => !chosen.has(i))
      const c = before.slice(0, target).filter((_, i) => !chosen.has(i)).length
      this.setPageOrder(id, [...rest.slice(0, c), ...selected, ...rest.slice(c)])
      if (record)
        this.pushHistory(id, {
          type: 'page',
          label: { key: 'history.movePages' },
          undo: () => this.setPageOrder(id, before),
          redo: () => this.movePages(id, indices, target, false),
        })
    },

    deletePage(id: string, pageNumber: number, record = true): void {
      const doc = this.doc(id)
      const position = doc?.pages.findIndex((p) => p.pageNumber === pageNumber) ?? -1
      if (!doc || position < 0) return
      const copy = JSON.parse(JSON.stringify(toRaw(doc.pages[position]))) as PageRecord
      const outline = toRaw(doc.outline)
      const pages = doc.pages.filter((_, i) => i !== position)
      renumber(pages)
      followPages(doc, pages)
      doc.pages = pages
      doc.pageCount = pages.length
      doc.currentPage = Math.min(doc.currentPage, doc.pageCount)
      doc.isModified = true
      if (record)
        this.pushHistory(id, {
          type: 'page',
          label: { key: 'history.deletePage', params: { page: pageNumber } },
          undo: () => {
            const d = this.doc(id)
            if (!d) return
            const restored = [...d.pages]
            restored.splice(position, 0, JSON.parse(JSON.stringify(copy)))
            renumber(restored)
            d.pages = restored
            d.outline = outline
            d.pageCount = restored.length
            d.isModified = true
          },
          redo: () => this.deletePage(id, pageNumber, false),
        })
    },

    // Form values. They record no undo step.

    setFormFields(id: string, pageNumber: number, fields: FormFieldRecord[]): void {
      const page = this.doc(id)?.pages.find((p) => p.pageNumber === pageNumber)
      if (!page) return
      page.formFields = withoutDesignerFields(fields, page.designerFields)
      for (const [key, value] of Object.entries(this.formLive[id] ?? {}))
        setFieldValueByKey(page.formFields, key, value)
    },

    refuseField(doc: DocumentRecord, field: FormFieldRecord): boolean {
      if (!doc.shared) return false
      const key = fieldKey(field)
      if (!key) return false
      if (!this.refuseHeld(doc.id, [formItemId(key)])) return false
      this.formRemoteTick++
      return true
    },

    formFilled(doc: DocumentRecord, field: FormFieldRecord): void {
      if (doc.shared) {
        const key = fieldKey(field)
        this.formTouched = {
          ...this.formTouched,
          [doc.id]: { ...this.formTouched[doc.id], [key]: true },
        }
      }
      this.markupChanged(doc)
    },

    findField(doc: DocumentRecord, fieldId: string): FormFieldRecord | undefined {
      for (const page of doc.pages) {
        const field = page.formFields.find((f) => f.id === fieldId)
        if (field) return field
      }
      return undefined
    },

    updateFormFieldValue(
      id: string,
      fieldId: string,
      value: string | boolean,
      fromUser = true,
    ): void {
      const doc = this.doc(id)
      const field = doc && this.findField(doc, fieldId)
      if (!doc || !field) return
      if (fromUser && this.refuseField(doc, field)) return
      field.value = value
      if (fromUser) this.formFilled(doc, field)
    },

    updateRadioGroupValue(id: string, group: string, fieldId: string): void {
      const doc = this.doc(id)
      if (!doc) return
      const found = this.findField(doc, fieldId)
      if (found && this.refuseField(doc, found)) return
      for (const page of doc.pages)
        for (const f of page.formFields)
          if (f.type === 'radio' && f.radioGroup === group) f.value = f.id === fieldId
      if (found) this.formFilled(doc, found)
      else doc.isModified = true
    },

    // Tools, view and preferences.

    setTool(tool: string): void {
      this.currentTool = tool
    },

    setToolSettings(settings: Partial<ToolSettings>): void {
      this.toolSettings = { ...this.toolSettings, ...settings }
      persist.write(KEYS.toolSettings, JSON.stringify(this.toolSettings))
    },

    setEditingTextAnnotation(id: string | null): void {
      this.editingTextAnnotationId = id
    },

    /** False when the list could not be stored (it stays changed for this run). */
    addSignature(signature: SavedSignature): boolean {
      this.signatures.push(signature)
      return persist.write(
        KEYS.signatures,
        JSON.stringify(this.signatures),
        'Error saving signatures:',
      )
    },

    deleteSignature(id: string): boolean {
      this.signatures = this.signatures.filter((s) => s.id !== id)
      return persist.write(
        KEYS.signatures,
        JSON.stringify(this.signatures),
        'Error saving signatures:',
      )
    },

    setUiScale(value: number): void {
      this.uiScale = clampUiScale(value)
      if (typeof document !== 'undefined') applyUiScale(this.uiScale)
      persist.write(KEYS.uiScale, String(this.uiScale))
    },

    setPageEnhance(id: string, settings: EnhanceSettings | null): void {
      const next = { ...this.pageEnhance }
      if (settings) {
        next[id] = { ...settings }
        this.lastEnhancement = { ...settings }
        persist.write(KEYS.lastEnhancement, JSON.stringify(this.lastEnhancement))
      } else {
        delete next[id]
      }
      this.pageEnhance = next
    },

    setPageAppearance(value: PageAppearance): void {
      this.pageAppearance = value
      persist.write(KEYS.pageAppearance, value)
    },

    setThemePreference(value: ThemePreference): void {
      this.themePreference = value
      persist.write(KEYS.theme, value)
    },

    setPrintAsImage(value: boolean): void {
      this.printAsImage = value
      persist.write(KEYS.printAsImage, String(value))
    },

    /**
     * The preference not to be warned about active content at all. Switching
     * it off also forgets the kinds of finding the user chose to skip.
     */
    setSkipSecurityWarnings(value: boolean): void {
      this.skipSecurityWarnings = value
      persist.write(KEYS.skipSecurityWarnings, value ? 'true' : null)
      if (!value && this.skippedSecurityFindings.length > 0) {
        this.skippedSecurityFindings = []
        persist.write(KEYS.skippedSecurityFindings, null)
      }
    },

    /** Asks again about one kind of finding the user chose to skip. */
    askAgainAbout(kind: string): void {
      const next = this.skippedSecurityFindings.filter((k) => k !== kind)
      this.skippedSecurityFindings = next
      persist.write(KEYS.skippedSecurityFindings, next.length > 0 ? JSON.stringify(next) : null)
    },

    /** Remembers not to ask again about these kinds of finding. */
    skipSecurityFindings(kinds: string[]): void {
      const next = [...new Set([...this.skippedSecurityFindings, ...kinds])]
      this.skippedSecurityFindings = next
      persist.write(KEYS.skippedSecurityFindings, JSON.stringify(next))
    },

    setDefaultZoom(value: number): void {
      if (!persist.isValidDefaultZoom(value)) return
      this.defaultZoom = value
      this.setDefaultFitMode(null)
      persist.write(KEYS.defaultZoom, String(value))
    },

    setDefaultFitMode(mode: FitMode | null): void {
      this.defaultFitMode = mode
      persist.write(KEYS.defaultFit, mode)
    },

    toggleSidebar(): void {
      this.sidebarVisible = !this.sidebarVisible
    },

    setSidebarWidth(width: number): void {
      this.sidebarWidth = width
      persist.write(KEYS.sidebarWidth, String(width))
    },

    setSidebarTab(tab: SidebarTab): void {
      this.sidebarTab = tab
    },

    setPageViewMode(mode: PageViewMode): void {
      this.pageViewMode = mode
      persist.write(KEYS.pageViewMode, mode)
    },

    togglePageViewMode(): void {
      this.setPageViewMode(this.pageViewMode === 'grid' ? 'list' : 'grid')
    },

    setSpreadView(on: boolean): void {
      this.spreadView = on
      persist.write(KEYS.spreadView, String(on))
    },

    toggleSpreadView(): void {
      this.setSpreadView(!this.spreadView)
    },

    // Search.

    setSearchQuery(query: string): void {
      this.searchQuery = query
      if (query === '') this.searchResults = []
      this.currentSearchIndex = 0
    },

    setSearchResults(results: SearchResult[]): void {
      this.searchResults = results
      this.currentSearchIndex = 0
    },

    setCurrentSearchIndex(index: number): void {
      this.currentSearchIndex = index
    },

    // Lists kept across runs.

    addSavedStamp(stamp: SavedStamp): void {
      if (this.savedStamps.some((s) => s.text === stamp.text && s.color === stamp.color)) return
      this.savedStamps.push(stamp)
      persist.write(KEYS.savedStamps, JSON.stringify(this.savedStamps))
    },

    removeSavedStamp(index: number): void {
      this.savedStamps.splice(index, 1)
      persist.write(KEYS.savedStamps, JSON.stringify(this.savedStamps))
    },

    addToClipboard(item: Omit<ClipboardItem, 'id' | 'createdAt'>): void {
      const entry = { ...item, id: crypto.randomUUID(), createdAt: new Date() } as ClipboardItem
      this.clipboardItems = [entry, ...this.clipboardItems].slice(0, CLIPBOARD_LIMIT)
      this.saveClipboard()
    },

    removeFromClipboard(id: string): void {
      this.clipboardItems = this.clipboardItems.filter((c) => c.id !== id)
      this.saveClipboard()
    },

    clearClipboard(): void {
      this.clipboardItems = []
      this.saveClipboard()
    },

    saveClipboard(): void {
      persist.write(KEYS.clipboard, JSON.stringify(this.clipboardItems), 'Error saving clipboard:')
    },

    addToRecentFiles(path: string, name: string): void {
      const rest = this.recentFiles.filter((r) => r.path !== path)
      this.recentFiles = [{ path, name, openedAt: new Date() }, ...rest].slice(
        0,
        this.recentFilesLimit,
      )
      this.saveRecentFiles()
    },

    setRecentFilesLimit(limit: number): void {
      if (!Number.isInteger(limit) || limit < 0 || limit > 50) return
      this.recentFilesLimit = limit
      persist.write(KEYS.recentLimit, String(limit))
      if (this.recentFiles.length > limit) {
        this.recentFiles = this.recentFiles.slice(0, limit)
        this.saveRecentFiles()
      }
    },

    removeFromRecentFiles(path: string): void {
      this.recentFiles = this.recentFiles.filter((r) => r.path !== path)
      this.saveRecentFiles()
    },

    clearRecentFiles(): void {
      this.recentFiles = []
      this.saveRecentFiles()
    },

    saveRecentFiles(): void {
      persist.write(
        KEYS.recentFiles,
        JSON.stringify(this.recentFiles),
        'Error saving recent files:',
      )
    },

    async initFlatpak(): Promise<void> {
      try {
        this.isFlatpak = (await isFlatpak()) === true
      } catch (err) {
        console.error('Failed to detect Flatpak:', err)
        this.isFlatpak = false
      }
    },
  },
})

export type AppStore = ReturnType<typeof useAppStore>
