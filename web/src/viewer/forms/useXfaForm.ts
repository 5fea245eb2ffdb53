/**
 * The viewer's side of an XFA form: the renderer's annotation storage that
 * holds what is typed, the document's bytes with those values written into
 * the form's data (for saving, and kept in the store when the viewer goes),
 * the count of repeatable sections for the notice, and the printable copy.
 * Keeping the typed values of an office document rewrites its bytes without
 * that being a page change (no check-out, no revert).
 */
import { ref, shallowRef, watch } from 'vue'
import type { PDFDocumentProxy } from '../../pdfjs'
import type { DocumentRecord } from '../../document/records'
import type { useAppStore } from '../../store/app'
import { hubExtensions } from '../../app/extensions'

type Store = ReturnType<typeof useAppStore>

interface Storage {
  size: number
  onSetModified: (() => void) | null
}

export function useXfaForm(
  store: Store,
  doc: () => DocumentRecord,
  pdf: () => PDFDocumentProxy | null,
) {
  /** The annotation storage of the renderer document open now (XFA forms only). */
  const storage = shallowRef<unknown>(null)
  const sectionCount = ref(0)

  function attach(opened: PDFDocumentProxy): void {
    const s = opened.annotationStorage as unknown as Storage
    s.onSetModified = () => {
      const d = doc()
      if (store.documents.some((x) => x.id === d.id))
        store.updateDocument(d.id, { isModified: true })
    }
    storage.value = s
  }

  /** The open renderer document of this XFA form when it holds typed values. */
  function filledDocument(documentId?: string): PDFDocumentProxy | null {
    const d = doc()
    const open = pdf()
    if (!open || !d.isXfa || (documentId !== undefined && documentId !== d.id)) return null
    const s = open.annotationStorage as unknown as Storage
    return s.size > 0 ? open : null
  }

  /** The whole document with the typed values, or null when nothing was typed. */
  async function saveFilled(documentId: string): Promise<Uint8Array | null> {
    const open = filledDocument(documentId)
    return open ? await open.saveDocument() : null
  }

  /** Keeps what was typed in the store's bytes as the viewer goes (another tab, a close). */
  async function keepTyped(): Promise<void> {
    const d = doc()
    const open = filledDocument()
    storage.value = null
    if (!open) return
    try {
      const bytes = await open.saveDocument()
      const now = store.documents.find((x) => x.id === d.id)
      if (!now) return
      const write = () => store.updateDocument(d.id, { data: bytes, isModified: true })
      // An office document becomes live again on its own; the viewer need not wait.
      if (now.shared && hubExtensions.rewriteSharedQuietly)
        void hubExtensions.rewriteSharedQuietly(d.id, write)
      else write()
    } catch (err) {
      console.error('Could not keep what was typed into this form:', err)
    }
  }

  /** A printable PDF of the laid-out pages (all when none are named), or null. */
  async function printable(
    documentId: string,
    pageIndexes?: number[],
    cancelled?: () => boolean,
    progress?: (done: number, total: number) => void,
  ): Promise<Uint8Array | null> {
    const d = doc()
    const open = pdf()
    if (!open || !d.isXfa || documentId !== d.id) return null
    const { xfaPrintPdf } = await import('./xfaPrint')
    return xfaPrintPdf(open, pageIndexes, progress, cancelled)
  }

  // The sections line of the notice.
  watch(
    [() => doc().data, () => doc().isXfa],
    async ([data, isXfa]) => {
      sectionCount.value = 0
      if (!isXfa || !data) return
      try {
        const mod = await import('../../features/xfa/xfaSections')
        const packets = await mod.readXfaPackets(data)
        if (packets && doc().data === data)
          sectionCount.value = mod.listSections(packets.template, packets.datasets).length
      } catch {
        sectionCount.value = 0
      }
    },
    { immediate: true },
  )

  return { storage, sectionCount, attach, saveFilled, keepTyped, printable }
}
