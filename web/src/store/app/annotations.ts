/** The store's annotation edits. Each answers whether the change was made, and records its undo step. */
import type { AnnotationRecord } from '../../document/records'
import { copyOf, stepLabel, type LabelArg } from './records'
import { defineActions } from './define'

export const annotationActions = defineActions({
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

  deleteAnnotations(id: string, annotationIds: string[], record = true, label?: LabelArg): boolean {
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
})
