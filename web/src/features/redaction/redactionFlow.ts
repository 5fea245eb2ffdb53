/**
 * Redaction in the window: applying all marks of a document (one undo step),
 * asking before that on the toolbar's command, offering it before a document
 * is saved, flattened or printed, and removing all marks. The flow registers
 * its actions and its save check with the hub.
 */
import { reactive } from 'vue'
import {
  documentBytes,
  loadPDFDocument,
  savePDF,
  type AnnotationRecord,
  type DocumentRecord,
} from '../../document'
import { hubExtensions } from '../../app/extensions'
import { registerActions } from '../../app/actions'
import {
  askYesNo,
  askYesNoCancel,
  errorText,
  showError,
  showInfo,
  xfaGuard,
} from '../../shell/messages'
import type { ToolContext } from '../context'
import { applyRedactions, markedFields, splitRedactionMarks } from './applyRedactions'
import {
  NAMED_INFO,
  outlineTitlesHolding,
  scrubInfo,
  scrubOutline,
  scrubRecords,
  shownTextsHolding,
  wordsUnderMarks,
  xmpHolding,
} from './scrub'
import { completeOutline, loadPdfDocument } from '../../document'
import { rebuildNotes } from './rebuildNotes'
import { hitsMarked } from './findAndRedact'

export function createRedactionFlow(ctx: ToolContext) {
  const { store, t } = ctx
  /** The Find and Redact dialog: open, and for which document. */
  const search = reactive({ open: false, documentId: null as string | null })

  /** An information entry as the question names it: its own label, else its key. */
  const infoLabel = (key: string) =>
    (NAMED_INFO as readonly string[]).includes(key)
      ? t(`redactApply.info_${key}`)
      : t('redactApply.info_custom', { name: key })

  function openFindAndRedact(): void {
    const doc = store.activeDocument
    if (!doc || xfaGuard(doc)) return
    search.documentId = doc.id
    search.open = true
  }

  function closeFindAndRedact(): void {
    search.open = false
    search.documentId = null
  }

  /**
   * Adds the marks Find and Redact made to the document it searched (one undo
   * step), chooses the redaction tool and says how many hits were marked.
   */
  function markRedactionHits(marks: AnnotationRecord[]): void {
    const id = search.documentId
    closeFindAndRedact()
    if (!id || !store.doc(id) || marks.length === 0) return
    if (!store.addAnnotations(id, marks)) return
    store.setTool('redact')
    showInfo(t('redactSearch.marked', { count: hitsMarked(marks) }, hitsMarked(marks)))
  }

  /**
   * Burns the document's marks in. True when it holds none or they were
   * applied; false when it has no bytes or applying failed (then nothing of
   * the document changed and the error was shown).
   */
  async function applyAllRedactions(doc = store.activeDocument): Promise<boolean> {
    if (!doc) return false
    const data = await documentBytes(doc).catch(() => null)
    if (!data) return false
    if (splitRedactionMarks(doc).count === 0) return true
    // Text being edited becomes a record first, so the step's snapshot holds it.
    if (store.activeDocument?.id === doc.id) ctx.flushTextEditing()
    const id = doc.id
    const before = store.snapshotDocument(id)
    const { redactions, fieldMarks, others } = splitRedactionMarks(doc)
    try {
      let saved = await savePDF(data, doc.pages, others, doc.outline)
      // The words under the marks go from the program's own texts too.
      const words = await wordsUnderMarks(saved, redactions)
      let outline = doc.outline
      let infoToScrub = false
      if (words.length > 0) {
        // Every title is looked at, the branches not unfolded yet included.
        const whole = await completeOutline(outline)
        const titles = outlineTitlesHolding(whole, words)
        const written = await loadPdfDocument(saved, { updateMetadata: false })
        // A link on a page that is burnt goes with the page: not asked about.
        const shown = shownTextsHolding(written, words).filter(
          (place) => place.kind !== 'linkAddress' || !redactions.has(Number(place.key) + 1),
        )
        const xmp = xmpHolding(written, words)
        let scrubPlaces = true
        if (titles.length || shown.length || xmp) {
          const label = (place: (typeof shown)[number]) =>
            place.kind === 'info' ? infoLabel(place.key) : t(`redactApply.${place.kind}`)
          const places = [
            ...shown.map((place) => `${label(place)}: “${place.text}”`),
            ...(xmp ? [t('redactApply.xmp')] : []),
            ...titles.map((title) => `${t('redactApply.bookmark')}: “${title}”`),
          ]
          scrubPlaces = await askYesNo(t('redactApply.alsoIn', { places: places.join('\n') }), {
            title: t('app.redact.confirmTitle'),
            kind: 'warning',
            yesLabel: t('redactApply.removeThere'),
            noLabel: t('redactApply.keepThere'),
            defaultButton: 'yes',
          })
          if (!store.doc(id)) return false
        }
        if (scrubPlaces) outline = scrubOutline(whole, words)
        infoToScrub = scrubPlaces && (shown.length > 0 || xmp)
        saved = await savePDF(data, doc.pages, scrubRecords(others, redactions, words), outline)
      }
      // The saved bytes hold the pages in the order shown, so the marks' page
      // numbers are page numbers of these bytes.
      let applied = await applyRedactions(saved, redactions, markedFields(fieldMarks))
      if (infoToScrub) {
        const rebuilt = await loadPdfDocument(applied, { updateMetadata: false })
        scrubInfo(rebuilt, words)
        applied = await rebuilt.save()
      }
      const read = await loadPDFDocument(applied, doc.name, doc.path)
      if (!store.doc(id)) return false
      // The outline in memory stays (without the hidden words); the next save writes it.
      store.updateDocument(id, {
        data: read.data,
        pageCount: read.pageCount,
        pages: read.pages,
        outline,
        isModified: true,
      })
      store.recordContentChange(id, before, { key: 'history.redactionsApplied' })
      // The crash-recovery copy holds the redacted bytes from now on, not the words.
      await hubExtensions.syncRecoveryNow?.()
      return true
    } catch (err) {
      console.error('Error applying redactions:', err)
      showError(t('app.redact.error', { error: errorText(err) }))
      return false
    }
  }

  /** The toolbar's apply button: says when there is nothing to apply, else asks first. */
  async function confirmAndApplyRedactions(): Promise<void> {
    const doc = store.activeDocument
    if (!doc || !(await documentBytes(doc).catch(() => null))) return
    const { redactions, count } = splitRedactionMarks(doc)
    if (count === 0) {
      showInfo(t('app.redact.none'))
      return
    }
    const notes = await rebuildNotes(doc, t)
    const apply = await askYesNo(
      t('app.redact.confirm', {
        marks: t('app.redact.confirmMarks', { count }, count),
        pages: t('app.redact.confirmPages', { count: redactions.size }, redactions.size),
      }) + notes,
      {
        title: t('app.redact.confirmTitle'),
        kind: 'warning',
        yesLabel: t('common.apply'),
        noLabel: t('common.cancel'),
      },
    )
    if (apply) await applyAllRedactions(doc)
  }

  /**
   * Before a document is written (saved, flattened, printed): with marks not
   * applied, offers to apply them. True when writing may go on: no marks, the
   * user declined (the marks then only cover the content), or applying worked;
   * false when the user cancelled (nothing is written, the marks stay).
   */
  async function offerToApplyBeforeSave(
    doc: DocumentRecord,
    purpose: 'save' | 'print' = 'save',
  ): Promise<boolean> {
    const { count } = splitRedactionMarks(doc)
    if (count === 0) return true
    const print = purpose === 'print'
    const notes = print ? '' : await rebuildNotes(doc, t)
    const answer = await askYesNoCancel(
      t(print ? 'app.redact.unappliedPrint' : 'app.redact.unapplied', { count }, count) + notes,
      {
        title: t('app.redact.confirmTitle'),
        kind: 'warning',
        yesLabel: t('common.apply'),
        noLabel: t(print ? 'app.redact.printWithout' : 'app.redact.saveWithout'),
        // Enter applies: the other answer writes the words under the marks.
        defaultButton: 'yes',
        // Escape writes nothing and keeps the marks.
        cancelLabel: t('common.cancel'),
      },
    )
    if (answer === 'cancel') return false
    return answer === 'yes' ? applyAllRedactions(doc) : true
  }

  /** Removes every redaction mark of the active document in one undo step. */
  function removeAllRedactionMarks(): void {
    const doc = store.activeDocument
    if (!doc) return
    const { redactions, fieldMarks } = splitRedactionMarks(doc)
    const ids = [...[...redactions.values()].flat(), ...fieldMarks].map((a) => a.id)
    if (ids.length === 0) return
    if (store.deleteAnnotations(doc.id, ids, true, 'history.removeRedactionMarks'))
      showInfo(t('history.redactionMarksRemoved', { count: ids.length }))
  }

  /** Plugs the flow into the hub; answers the function that takes it out again. */
  function register(): () => void {
    const check = offerToApplyBeforeSave
    hubExtensions.checkRedactionsBeforeSave = check
    const withdraw = registerActions({
      'apply-redactions': () => void confirmAndApplyRedactions(),
      'remove-redaction-marks': removeAllRedactionMarks,
      'find-and-redact': openFindAndRedact,
    })
    return () => {
      withdraw()
      if (hubExtensions.checkRedactionsBeforeSave === check)
        delete hubExtensions.checkRedactionsBeforeSave
    }
  }

  return {
    search,
    openFindAndRedact,
    closeFindAndRedact,
    markRedactionHits,
    applyAllRedactions,
    confirmAndApplyRedactions,
    offerToApplyBeforeSave,
    removeAllRedactionMarks,
    register,
  }
}
