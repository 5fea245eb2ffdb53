/**
 * Opening a document's bytes through their checks: a file read in parts, the
 * encryption check, the security scan and the XFA notice (beside which pdf.js
 * reads the bytes), each prompt waiting its turn, and the record shown.
 */
import { loadPDFDocument } from '../../document'
import { closePdfJs, takeKeptPdfJs } from '../../pdfjs'
import { looksLikePdf } from '../../files/fileService'
import * as commands from '../../ipc/commands'
import type { DocumentInParts, FormsInfo, SecurityReport } from '../../ipc/commands'
import { errorText, showError, showHint } from '../../shell/messages'
import type { DocumentRecord } from '../../document/records'
import { noteDocumentOpening } from '../../viewer/pagesInView'
import { hubExtensions, type HubExtensions } from '../extensions'
import { OpeningDeclined, openWithRepairOffer, UnopenableDocument } from '../repair'
import { findingKinds, UNCHECKED_KIND, type FlowContext, type HeldOpening } from './context'

const DEFAULT_FORMS: FormsInfo = {
  has_xfa: false,
  is_dynamic: false,
  acroform_field_count: 0,
  computes_values: false,
}

const PASSWORD_FAILURE = /password|Password|encrypted|Encrypted/
const UNREADABLE_ENCRYPTION = /^This document uses an encryption this copy cannot read/

/** A security scan already under way: its report, or what it failed with. */
type ScanOutcome = Promise<{ report: SecurityReport } | { error: unknown }>
/** A reading of the bytes begun beside their checks: its record, or what it failed with. */
type EarlyReading = Promise<{ record: DocumentRecord } | { error: unknown }>

export function createOpening(ctx: FlowContext) {
  const { store, t, state, prompts, holding, passwords, prepareViewer, drawFirstPage } = ctx

  /**
   * The record of `early` when it read the bytes, else the bytes read now (a
   * repair offered when they do not read).
   */
  async function readRecord(
    data: Uint8Array,
    name: string,
    path: string | null,
    early?: EarlyReading,
  ): Promise<DocumentRecord> {
    const outcome = early && (await early)
    if (outcome && 'record' in outcome) return outcome.record
    return openWithRepairOffer(data, name, path, t)
  }

  /** An early reading not shown: its pdf.js document, kept for the viewer, is closed. */
  function dropEarly(early: EarlyReading, data: Uint8Array): void {
    void early.then((outcome) => {
      if ('record' in outcome) void closePdfJs(takeKeptPdfJs(data))
    })
  }

  /** Tells the user once why a file did not open; a declined opening says nothing. */
  function reportOpenFailure(name: string, err: unknown): void {
    if (err instanceof OpeningDeclined) return
    if (err instanceof UnopenableDocument) {
      console.error('Could not open document:', name, err.cause)
      showError(err.message)
      return
    }
    console.error('Error opening file:', err)
    showError(t('app.errors.openFile', { error: `${name}: ${errorText(err)}` }))
  }

  function addToStore(record: DocumentRecord, path: string | null, password?: string): void {
    store.openDocument(record, store.defaultZoom)
    if (password !== undefined && store.documents.some((d) => d.id === record.id))
      passwords.set(record.id, password)
    if (path) store.addToRecentFiles(path, record.name)
    const count = record.changedElsewhere
    if (count) {
      // Said once, when the document is opened: its next save keeps the changes.
      delete record.changedElsewhere
      // In passing: it takes neither the focus nor the next key.
      showHint(t('sharedMarks.changedElsewhere', { count }, count))
    }
  }

  async function inspectForms(data: Uint8Array): Promise<FormsInfo> {
    try {
      return { ...DEFAULT_FORMS, ...(await commands.inspectPdfForms(data)) }
    } catch (err) {
      console.warn('Could not inspect document forms:', err)
      return { ...DEFAULT_FORMS }
    }
  }

  function holdForPassword(opening: HeldOpening): void {
    prompts.hold(() => {
      holding.password = opening
      state.password.open = true
      state.password.fileName = opening.name
    })
  }

  function holdForXfa(opening: HeldOpening, layout: FormsInfo): void {
    prompts.hold(() => {
      holding.xfa = opening
      state.xfa = { open: true, fileName: opening.name, layout }
    })
  }

  function holdForSecurity(
    opening: HeldOpening,
    report: SecurityReport | null,
    scanError: string | null,
  ): void {
    prompts.hold(() => {
      holding.security = opening
      state.security = { open: true, fileName: opening.name, report, scanError }
    })
  }

  /** The missing-file notice: for a recent file (which has left the list) or a handed-over one. */
  function holdForMissingFile(name: string, path: string, fromRecent: boolean): void {
    prompts.hold(() => {
      state.fileNotFound = { open: true, fileName: name, filePath: path, fromRecent }
    })
  }

  /** True when the user chose not to be asked about every one of these kinds. */
  function skipped(kinds: string[]): boolean {
    return (
      store.skipSecurityWarnings || kinds.every((k) => store.skippedSecurityFindings.includes(k))
    )
  }

  /** A file read in parts, opened by the feature that reads by ranges. */
  function openLarge(...args: Parameters<NonNullable<HubExtensions['openInParts']>>) {
    if (!hubExtensions.openInParts) throw args[3].notPdf()
    return hubExtensions.openInParts(...args)
  }

  /**
   * Opens a file's bytes through the checks. A file that is not a PDF is said
   * so once, and nothing else is tried. May leave the opening waiting behind a
   * prompt; fails with the reason it could not be opened otherwise.
   */
  async function openBytes(
    read: Uint8Array | DocumentInParts,
    name: string,
    path: string | null,
  ): Promise<void> {
    // The pictures being drawn for the documents open already wait: the
    // shared pdf.js worker parses this one first.
    const opened = noteDocumentOpening()
    try {
      await openBytesFirst(read, name, path)
    } finally {
      opened()
    }
  }

  async function openBytesFirst(
    read: Uint8Array | DocumentInParts,
    name: string,
    path: string | null,
  ): Promise<void> {
    prepareViewer()
    const notPdf = () => new UnopenableDocument(t('app.errors.notPdf', { name }))
    // A large file read in parts is shown by ranges, or arrives whole for the road below.
    const data =
      read instanceof Uint8Array
        ? read
        : await openLarge(read, name, path, {
            notPdf,
            drawFirstPage,
            show: (record) => addToStore(record, path),
            readFailed: (record, err) => {
              store.closeDocument(record.id)
              reportOpenFailure(name, err)
            },
          })
    if (!data) return
    if (!looksLikePdf(data)) throw notPdf()
    // The security scan of the bytes as read runs in the back end beside the
    // encryption check (each parses the document on a pool thread of its own);
    // its answer counts only when the bytes are opened as they are.
    const scan: ScanOutcome = commands.scanPdfSecurity(data).then(
      (report) => ({ report }),
      (error: unknown) => ({ error }),
    )
    // pdf.js reads the bytes beside the checks too, as it reads a file read in
    // parts: the record is shown only once they pass on these same bytes.
    const early: EarlyReading = loadPDFDocument(data, name, path, { drawFirstPage }).then(
      (record) => ({ record }),
      (error: unknown) => ({ error }),
    )
    let bytes = data
    try {
      const status = await commands.isPdfEncrypted(data)
      if (status.needs_password) {
        dropEarly(early, data)
        holdForPassword({ data, name, path })
        return
      }
      if (status.encrypted) bytes = await commands.decryptPdf(data, '', name)
    } catch (err) {
      // An encryption this copy cannot read is said as it is.
      if (UNREADABLE_ENCRYPTION.test(errorText(err))) {
        dropEarly(early, data)
        throw err
      }
      console.warn('Encryption check failed, trying direct load:', err)
      bytes = data
    }
    if (bytes !== data) dropEarly(early, data)
    try {
      await openChecked(bytes, name, path, bytes === data ? { scan, early } : {})
    } catch (err) {
      if (PASSWORD_FAILURE.test(errorText(err))) {
        holdForPassword({ data, name, path })
        return
      }
      throw err
    }
  }

  async function openChecked(
    data: Uint8Array,
    name: string,
    path: string | null,
    options: {
      skipXfaNotice?: boolean
      password?: string
      scan?: ScanOutcome
      early?: EarlyReading
    } = {},
  ): Promise<void> {
    const opening: HeldOpening = { data, name, path, password: options.password }
    let report: SecurityReport
    try {
      if (options.scan) {
        const outcome = await options.scan
        if ('error' in outcome) throw outcome.error
        report = outcome.report
      } else {
        report = await commands.scanPdfSecurity(data)
      }
    } catch (err) {
      // A document that could not be checked is not opened as if it were
      // safe: the user is told and chooses.
      // Read it first (offering the repair): a file that does not read at all
      // is said so once, without a notice about what it might contain.
      console.warn('Security scan failed:', err)
      const record = await readRecord(data, name, path, options.early)
      if (!skipped([UNCHECKED_KIND])) {
        holdForSecurity({ ...opening, kinds: [UNCHECKED_KIND], record }, null, errorText(err))
        return
      }
      addToStore(record, path, options.password)
      return
    }

    const hasXfa = report.threats.some((x) => x.threat_type === 'XFA Form')
    if (hasXfa && !options.skipXfaNotice) {
      const forms = await inspectForms(data)
      if (forms.has_xfa && !forms.is_dynamic && forms.acroform_field_count > 0) {
        if (options.early) dropEarly(options.early, data)
        holdForXfa(opening, forms)
        return
      }
    }
    if (options.skipXfaNotice) {
      const threats = report.threats.filter((x) => x.threat_type !== 'XFA Form')
      report = {
        ...report,
        threats,
        is_safe: !threats.some((x) => x.severity === 'high' || x.severity === 'medium'),
      }
    }
    if (!report.is_safe) {
      const kinds = findingKinds(report)
      if (!skipped(kinds)) {
        if (options.early) dropEarly(options.early, data)
        holdForSecurity({ ...opening, kinds }, report, null)
        return
      }
    }

    const record = await readRecord(data, name, path, options.early)
    if (hasXfa && !record.isXfa && !options.skipXfaNotice) {
      const forms = await inspectForms(data)
      if (forms.is_dynamic) {
        holdForXfa(opening, forms)
        return
      }
    }
    if (record.isXfa) record.xfaComputesValues = (await inspectForms(data)).computes_values
    addToStore(record, path, options.password)
  }

  return { reportOpenFailure, addToStore, holdForMissingFile, openBytes, openChecked }
}

export type Opening = ReturnType<typeof createOpening>
