/** The store's page operations: they change `pages`, never `data`, and each records its undo step. */
import { toRaw } from 'vue'
import type { PageRecord } from '../../document/records'
import { followPages, renumber } from './records'
import { defineActions } from './define'

export const pageActions = defineActions({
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
})
