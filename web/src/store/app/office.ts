/**
 * The store's office flags: what another member holds, a document checked
 * out, and shared markup not yet in the file.
 */
import type { DocumentRecord } from '../../document/records'
import { defineActions } from './define'

export const officeActions = defineActions({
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
})
