/**
 * The window hub's document flows: opening (the Open dialog, recent files,
 * files handed over by the command line or a second launch, dropped files),
 * the checks before a document is shown (password, active content, XFA
 * forms), saving, saving under a new name, and closing one document or the
 * whole window with the save question.
 *
 * Plain TypeScript over the store; the hub (App.vue) shows the prompts from
 * `state` and hands their events back.
 */
import { reactive } from 'vue'
import {
  documentBytes,
  FormValuesNotWritten,
  loadPDFDocument,
  pageTurnsOnly,
  savePDF,
} from '../document'
import { closePdfJs, sharedPdfWorker, takeKeptPdfJs, type PdfJsDocument } from '../pdfjs'
import * as fileService from '../files/fileService'
import { looksLikePdf } from '../files/fileService'
import { getFileName, isPdfName, isPictureName } from '../files/fileNames'
import { writeFailureText } from '../files/writeFailure'
import { coversTakenOut } from '../files/coveredWrite'
import * as commands from '../ipc/commands'
import type { DocumentInParts, FormsInfo, SecurityReport } from '../ipc/commands'
import { closeWindow, type CloseRequestedEvent, type DragDropEvent } from '../shell'
import { askYesNo, errorText, showError, showHint, showInfo, showSaved } from '../shell/messages'
import { annotationsByPage, type AppStore } from '../store/app'
import type { DocumentRecord } from '../document/records'
import { hubExtensions, type HubExtensions, type ViewerOperations } from './extensions'
import { runPendingFeature } from './pendingFeatures'
import { createPromptQueue } from './promptQueue'
import { noteDocumentOpening } from '../viewer/pagesInView'
import { OpeningDeclined, openWithRepairOffer, UnopenableDocument } from './repair'

type Translate = (key: string, params?: Record<string, unknown>, plural?: number) => string

export type SaveChoice = 'save' | 'dontSave' | 'cancel'

/** A document waiting behind a prompt. */
interface HeldOpening {
  data: Uint8Array
  name: string
  path: string | null
  /** The password it was opened with, if any. */
  password?: string
  /** Security warning: the kinds of finding it was held for. */
  kinds?: string[]
  /** Security warning of a file that could not be checked: the document, already read. */
  record?: DocumentRecord
}

export interface Picture {
  name: string
  data: Uint8Array
}

const DEFAULT_FORMS: FormsInfo = {
  has_xfa: false,
  is_dynamic: false,
  acroform_field_count: 0,
  computes_values: false,
}

/** The finding kind of a security report that could not be made. */
export const UNCHECKED_KIND = 'unchecked'

/** The kinds of finding in a report: their codes, or their types when they have none. */
export function findingKinds(report: SecurityReport): string[] {
  const kinds = report.threats.map((t) => t.code || t.threat_type)
  return kinds.length > 0 ? [...new Set(kinds)] : ['unknown']
}

function lastPart(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'))
  return path.slice(cut + 1)
}

const PASSWORD_FAILURE = /password|Password|encrypted|Encrypted/
const UNREADABLE_ENCRYPTION = /^This document uses an encryption this copy cannot read/

export interface FlowDeps {
  store: AppStore
  t: Translate
  /** The mounted viewer of the active document, if any. */
  viewer?: () => ViewerOperations | null
  /**
   * Starts loading the viewer and the side bar (chunks of their own) as a file starts opening,
   * so that they are there by the time the document is read.
   */
  prepareViewer?: () => void
  /**
   * Draws page 1 of a document being opened, as soon as pdf.js has parsed it
   * and beside its checks, for the viewer to show once they pass.
   */
  drawFirstPage?: (doc: PdfJsDocument) => Promise<void> | void
}

export function createDocumentFlows({
  store,
  t,
  viewer = () => null,
  prepareViewer = () => {},
  drawFirstPage,
}: FlowDeps) {
  const state = reactive({
    openBusy: false,
    pendingLoop: false,
    dropActive: false,
    password: { open: false, fileName: '', error: { text: '', tick: 0 } },
    security: {
      open: false,
      fileName: '',
      report: null as SecurityReport | null,
      scanError: null as string | null,
    },
    xfa: { open: false, fileName: '', layout: null as FormsInfo | null },
    fileNotFound: { open: false, fileName: '', filePath: '', fromRecent: false },
    saveConfirm: { open: false, documentName: '' },
  })

  // The password, security, XFA and missing-file prompts of openings: one on
  // screen at a time, the others waiting their turn.
  const prompts = createPromptQueue()
  let pendingAgain = false

  let heldPassword: HeldOpening | null = null
  let heldSecurity: HeldOpening | null = null
  let heldXfa: HeldOpening | null = null

  // Documents opened with a password: the password (kept in memory only, for
  // as long as the document is open) and what the user chose for saving.
  const passwords = new Map<string, string>()
  const protectionChoice = new Map<string, 'keep' | 'plain'>()

  /** A security scan already under way: its report, or what it failed with. */
  type ScanOutcome = Promise<{ report: SecurityReport } | { error: unknown }>
  /** A reading of the bytes begun beside their checks: its record, or what it failed with. */
  type EarlyReading = Promise<{ record: DocumentRecord } | { error: unknown }>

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

  const role = () => hubExtensions.officeRole?.() ?? 'editor'

  // Opening.

  function openImagesToPdf(pictures: Picture[]): void {
    runPendingFeature('images-to-pdf', t, pictures)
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
      heldPassword = opening
      state.password.open = true
      state.password.fileName = opening.name
    })
  }

  function holdForXfa(opening: HeldOpening, layout: FormsInfo): void {
    prompts.hold(() => {
      heldXfa = opening
      state.xfa = { open: true, fileName: opening.name, layout }
    })
  }

  function holdForSecurity(
    opening: HeldOpening,
    report: SecurityReport | null,
    scanError: string | null,
  ): void {
    prompts.hold(() => {
      heldSecurity = opening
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

  /**
   * Opens a file's bytes through the checks. A file that is not a PDF is said
   * so once, and nothing else is tried. May leave the opening waiting behind a
   * prompt; fails with the reason it could not be opened otherwise.
   */
  /** A file read in parts, opened by the feature that reads by ranges. */
  function openLarge(...args: Parameters<NonNullable<HubExtensions['openInParts']>>) {
    if (!hubExtensions.openInParts) throw args[3].notPdf()
    return hubExtensions.openInParts(...args)
  }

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

  async function openFromDialog(): Promise<void> {
    if (state.openBusy) return
    state.openBusy = true
    let name = ''
    try {
      const file = await hubExtensions.chooseFileToOpen?.()
      if (!file) return
      name = file.name
      if (file.kind === 'picture') {
        openImagesToPdf([{ name: file.name, data: file.data }])
        return
      }
      await openBytes(file.data, file.name, file.path)
    } catch (err) {
      if (err instanceof UnopenableDocument || err instanceof OpeningDeclined)
        reportOpenFailure(name, err)
      else showError(t('app.errors.openFile', { error: errorText(err) }))
    } finally {
      state.openBusy = false
    }
  }

  async function openRecent(path: string): Promise<void> {
    const name = lastPart(path) || 'Untitled.pdf'
    let data: Uint8Array | DocumentInParts
    try {
      data = await commands.readPdfFileForOpening(path)
    } catch (err) {
      console.error('Error opening recent file:', err)
      store.removeFromRecentFiles(path)
      holdForMissingFile(lastPart(path) || 'Unknown', path, true)
      return
    }
    try {
      await openBytes(data, name, path)
    } catch (err) {
      reportOpenFailure(name, err)
    }
  }

  /**
   * Opens the files handed over by the command line or a second launch, one
   * at a time, until none is left; handed over while this runs, they are taken
   * too. Each file is opened (its prompts waiting their turn) or reported: a
   * file that cannot be read shows the missing-file notice with its path, one
   * that does not open says why; neither holds up the ones behind it.
   */
  /** Says which handed-over files were not opened because their names are not text. */
  async function reportUnnamable(): Promise<void> {
    const names = await commands.takeUnnamablePendingFiles().catch(() => [] as string[])
    if (names.length)
      showError(
        t('app.errors.nameNotText', { names: names.map((n) => `“${n}”`).join(', ') }, names.length),
      )
  }

  async function openPendingFiles(): Promise<void> {
    if (state.pendingLoop) {
      pendingAgain = true
      return
    }
    state.pendingLoop = true
    try {
      do {
        pendingAgain = false
        for (;;) {
          let path: string | null
          try {
            path = await commands.getPendingFile()
          } catch (err) {
            console.error('Could not take the next pending file:', err)
            break
          }
          if (path === null) {
            await reportUnnamable()
            break
          }
          const name = lastPart(path) || 'Untitled.pdf'
          // The viewer's code and pdf.js's worker start while the file is read.
          prepareViewer()
          void sharedPdfWorker().catch(() => {})
          let data: Uint8Array | DocumentInParts
          try {
            data = await commands.readPdfFileForOpening(path)
          } catch (err) {
            console.error('Error reading pending file:', path, err)
            holdForMissingFile(name, path, false)
            continue
          }
          try {
            await openBytes(data, name, path)
          } catch (err) {
            reportOpenFailure(name, err)
          }
        }
      } while (pendingAgain)
    } finally {
      state.pendingLoop = false
    }
  }

  // Prompt continuations.

  async function submitPassword(password: string): Promise<void> {
    const held = heldPassword
    if (!held) return
    let bytes: Uint8Array
    try {
      bytes = await commands.decryptPdf(held.data, password, held.name)
    } catch (err) {
      const text = errorText(err)
      state.password.error = {
        text: text.includes('Incorrect password')
          ? t('app.password.incorrect')
          : t('app.password.decryptFailed', { error: text }),
        tick: state.password.error.tick + 1,
      }
      return
    }
    if (heldPassword !== held) return
    state.password.open = false
    heldPassword = null
    await prompts.answer(async () => {
      try {
        await openChecked(bytes, held.name, held.path || null, { password })
      } catch (err) {
        reportOpenFailure(held.name, err)
      }
    })
  }

  function closePasswordPrompt(): void {
    if (!heldPassword) return
    state.password.open = false
    heldPassword = null
    void prompts.answer()
  }

  function releaseSecurity(remember: boolean): HeldOpening | null {
    const held = heldSecurity
    heldSecurity = null
    state.security.open = false
    if (held && remember) store.skipSecurityFindings(held.kinds ?? [])
    return held
  }

  async function proceedDespiteWarning(remember: boolean): Promise<void> {
    const held = releaseSecurity(remember)
    if (!held) return
    await prompts.answer(async () => {
      try {
        // A document that could not be checked was read before the notice.
        const record = held.record ?? (await loadPDFDocument(held.data, held.name, held.path))
        addToStore(record, held.path, held.password)
      } catch (err) {
        console.error('Failed to load PDF:', err)
        showError(t('app.errors.loadPdf', { error: errorText(err) }))
      }
    })
  }

  async function openSanitized(held: HeldOpening, consoleLine: string): Promise<void> {
    try {
      const clean = await commands.sanitizePdf(held.data)
      const record = await loadPDFDocument(clean.data, held.name, held.path)
      record.isModified = true
      addToStore(record, held.path, held.password)
      const left = hubExtensions.sanitizeNotice?.(clean, t)
      if (left) showInfo(left)
    } catch (err) {
      console.error(consoleLine, err)
      showError(t('app.errors.sanitize', { error: errorText(err) }))
    }
  }

  async function sanitizeAndOpen(remember: boolean): Promise<void> {
    const held = releaseSecurity(remember)
    if (held) await prompts.answer(() => openSanitized(held, 'Failed to sanitize PDF:'))
  }

  function closeSecurityWarning(): void {
    if (releaseSecurity(false)) void prompts.answer()
  }

  function releaseXfa(): HeldOpening | null {
    const held = heldXfa
    heldXfa = null
    state.xfa.open = false
    return held
  }

  async function openFormLayer(): Promise<void> {
    const held = releaseXfa()
    if (held) await prompts.answer(() => openSanitized(held, 'Failed to open the form layer:'))
  }

  async function openXfaAsIs(): Promise<void> {
    const held = releaseXfa()
    if (!held) return
    await prompts.answer(async () => {
      try {
        await openChecked(held.data, held.name, held.path, {
          skipXfaNotice: true,
          password: held.password,
        })
      } catch (err) {
        reportOpenFailure(held.name, err)
      }
    })
  }

  function closeXfaNotice(): void {
    if (releaseXfa()) void prompts.answer()
  }

  function closeFileNotFound(): void {
    if (!state.fileNotFound.open) return
    state.fileNotFound.open = false
    void prompts.answer()
  }

  // Dropped files.

  function onDragDrop(event: DragDropEvent): void {
    if (event.type === 'enter') {
      state.dropActive = event.paths.some((p) => isPdfName(p) || isPictureName(p))
    } else if (event.type === 'leave') {
      state.dropActive = false
    } else if (event.type === 'drop') {
      state.dropActive = false
      const pdfs = event.paths.filter(isPdfName)
      const pictures = event.paths.filter((p) => !isPdfName(p) && isPictureName(p))
      const rest = event.paths.filter((p) => !isPdfName(p) && !isPictureName(p))
      if (rest.length > 0)
        showInfo(t('app.drop.notPdf', { names: rest.map(getFileName).join(', ') }))
      void openDroppedPdfs(pdfs)
      void openDroppedPictures(pictures)
    }
  }

  async function openDroppedPdfs(paths: string[]): Promise<void> {
    for (const path of paths) {
      try {
        await openBytes(await fileService.readFileBytes(path), getFileName(path), path)
      } catch (err) {
        reportOpenFailure(getFileName(path), err)
      }
    }
  }

  async function openDroppedPictures(paths: string[]): Promise<void> {
    const pictures: Picture[] = []
    for (const path of paths) {
      try {
        pictures.push({ name: getFileName(path), data: await fileService.readFileBytes(path) })
      } catch (err) {
        showError(t('app.errors.openFile', { error: `${getFileName(path)}: ${errorText(err)}` }))
      }
    }
    if (pictures.length > 0) openImagesToPdf(pictures)
  }

  // Saving.

  function needsSaving(doc: DocumentRecord): boolean {
    return (
      doc.isModified || (!!doc.shared && !!store.markupNotInFile[doc.id] && role() === 'editor')
    )
  }

  async function filledXfaBytes(doc: DocumentRecord): Promise<Uint8Array> {
    return (await viewer()?.saveFilledXfa?.(doc.id)) ?? doc.data
  }

  function flushTextEditing(): void {
    viewer()?.flushTextEditing?.()
  }

  async function checkRedactions(doc: DocumentRecord): Promise<boolean> {
    return hubExtensions.checkRedactionsBeforeSave
      ? hubExtensions.checkRedactionsBeforeSave(doc)
      : true
  }

  /**
   * The bytes to write for a document opened with a password: encrypted
   * again with it, unless the user chose (once per document) to save it
   * without. Other documents' bytes are returned as they are.
   */
  async function protect(doc: DocumentRecord, bytes: Uint8Array): Promise<Uint8Array> {
    const password = passwords.get(doc.id)
    if (password === undefined) return bytes
    let choice = protectionChoice.get(doc.id)
    if (!choice) {
      const plain = await askYesNo(t('app.protection.question', { name: doc.name }), {
        title: t('app.protection.title'),
        kind: 'warning',
        yesLabel: t('app.protection.saveUnprotected'),
        noLabel: t('app.protection.keepPassword'),
      })
      choice = plain ? 'plain' : 'keep'
    }
    if (choice === 'plain') {
      protectionChoice.set(doc.id, choice)
      return bytes
    }
    try {
      const encrypted = await commands.encryptPdf(await coversTakenOut(bytes), {
        userPassword: password,
        ownerPassword: password,
        allowPrinting: true,
        allowCopying: true,
        allowModification: true,
      })
      protectionChoice.set(doc.id, 'keep')
      return encrypted
    } catch (err) {
      throw new Error(t('app.protection.failed', { error: errorText(err) }))
    }
  }

  /**
   * The recovery copies brought in line at once, before a save says it is
   * done: the saved document's copy (which may hold what the save removed)
   * goes. A failure is logged; the next regular run tries again.
   */
  async function recoveryInLine(): Promise<void> {
    try {
      await hubExtensions.syncRecoveryNow?.()
    } catch (err) {
      console.warn('Could not bring the recovery copies in line:', err)
    }
  }

  function forgetProtection(id: string): void {
    passwords.delete(id)
    protectionChoice.delete(id)
  }

  /** What a failed save says: which typed form values could not be written, or the error. */
  function saveFailureText(err: unknown): string {
    if (err instanceof FormValuesNotWritten)
      return t(
        'viewer.formValuesNotWritten',
        { names: err.names.map((n) => `"${n}"`).join(', ') },
        err.names.length,
      )
    return t('app.errors.saveFile', { error: writeFailureText(err, t) })
  }

  const needsReload = (doc: DocumentRecord) =>
    doc.pages.some(
      (p) =>
        p.annotations.some((a) => a.type === 'formfield') || (p.designerFields?.length ?? 0) > 0,
    )

  // Waits for bytes still arriving; fails (writing nothing) when they could not be read.
  // `toFile`: the command writing the file takes out the words under the covers.
  const writeRecords = async (doc: DocumentRecord, toFile = false) =>
    savePDF(await documentBytes(doc), doc.pages, annotationsByPage(doc), doc.outline, {
      coversToWriter: toFile,
    })

  async function saveXfa(doc: DocumentRecord, asNew: boolean): Promise<void> {
    const bytes = await protect(doc, await filledXfaBytes(doc))
    let path = asNew ? null : doc.path
    if (path) await fileService.saveToPath(bytes, path)
    else {
      path = await fileService.savePDFFile(bytes, doc.name, doc.path)
      if (!path) return
    }
    const name = lastPart(path) || doc.name
    store.updateDocument(doc.id, {
      name,
      path,
      isModified: false,
      ...(asNew ? { shared: undefined } : {}),
    })
    store.addToRecentFiles(path, name)
    await recoveryInLine()
    showSaved(t('app.saved', { name }))
  }

  /**
   * The document as shown, written for the office: the text being edited is
   * committed and unapplied redaction marks are offered first. Null when the
   * user stopped at that offer.
   */
  async function bytesForOffice(doc: DocumentRecord): Promise<Uint8Array | null> {
    if (store.activeDocument?.id === doc.id) flushTextEditing()
    if (!(await checkRedactions(doc))) return null
    return doc.isXfa ? filledXfaBytes(doc) : writeRecords(doc)
  }

  async function saveActive(): Promise<void> {
    const doc = store.activeDocument
    if (!doc || !(await documentBytes(doc).catch(() => null))) return
    if (doc.shared && !doc.isModified && store.liveMarkup[doc.id] && role() !== 'editor') {
      hubExtensions.sayOffice?.('share.markup.alreadyShared')
      return
    }
    try {
      if (doc.shared && doc.isXfa && hubExtensions.saveSharedDocument) {
        await hubExtensions.saveSharedDocument(doc, await filledXfaBytes(doc), false)
        return
      }
      if (doc.isXfa) return await saveXfa(doc, false)
    } catch (err) {
      console.error('Error saving file:', err)
      showError(saveFailureText(err))
      return
    }
    flushTextEditing()
    if (!(await checkRedactions(doc))) return
    const reload = needsReload(doc)
    try {
      if (await writtenAsTurns(doc)) {
        store.updateDocument(doc.id, { isModified: false })
        await recoveryInLine()
        showSaved(t('app.saved', { name: lastPart(doc.path!) || doc.name }))
        return
      }
      const bytes = await writeRecords(doc, !(doc.shared && hubExtensions.saveSharedDocument))
      if (doc.shared && hubExtensions.saveSharedDocument) {
        await hubExtensions.saveSharedDocument(doc, bytes, reload)
        await recoveryInLine()
        return
      }
      await saveBytes(doc, bytes, reload, doc.path)
    } catch (err) {
      console.error('Error saving file:', err)
      showError(saveFailureText(err))
    }
  }

  /**
   * Writes a document changed only by page turns to its own file through the
   * back end, which turns the pages of the bytes it is sent (by their shelf
   * name while it holds them): the window's thread neither reads nor writes
   * the whole document. False, having written nothing, when the usual save
   * is to run: no file of its own, a shared, XFA or password-protected
   * document, another change, or a file the back end found to hold more that
   * the usual save rewrites.
   */
  async function writtenAsTurns(doc: DocumentRecord): Promise<boolean> {
    const path = doc.path
    if (!path || doc.isXfa || doc.shared || passwords.has(doc.id)) return false
    const turns = pageTurnsOnly(doc)
    return !!turns && fileService.saveTurnsToPath(await documentBytes(doc), turns, path)
  }

  /**
   * Writes a document's bytes to its path, or to a chosen one when `path` is
   * null. Answers false when the user cancelled the save dialog.
   */
  async function saveBytes(
    doc: DocumentRecord,
    bytes: Uint8Array,
    reload: boolean,
    path: string | null,
  ): Promise<boolean> {
    const out = await protect(doc, bytes)
    if (path) {
      await fileService.saveToPath(out, path)
      if (reload) {
        // Read back the plain bytes: the written ones may carry the password.
        const record = await loadPDFDocument(bytes, doc.name, path)
        store.updateDocument(doc.id, {
          data: record.data,
          pageCount: record.pageCount,
          pages: record.pages,
          isModified: false,
        })
      } else {
        store.updateDocument(doc.id, { isModified: false })
      }
      await recoveryInLine()
      showSaved(t('app.saved', { name: lastPart(path) || doc.name }))
      return true
    }
    const chosen = await fileService.savePDFFile(out, doc.name, doc.path)
    if (!chosen) return false
    const name = lastPart(chosen) || doc.name
    if (reload) {
      const record = await loadPDFDocument(bytes, name, chosen)
      store.updateDocument(doc.id, {
        name,
        path: chosen,
        data: record.data,
        pageCount: record.pageCount,
        pages: record.pages,
        isModified: false,
      })
    } else {
      store.updateDocument(doc.id, { name, path: chosen, isModified: false })
    }
    store.addToRecentFiles(chosen, name)
    await recoveryInLine()
    showSaved(t('app.saved', { name }))
    return true
  }

  async function saveActiveAs(): Promise<void> {
    const doc = store.activeDocument
    if (!doc || !(await documentBytes(doc).catch(() => null))) return
    try {
      if (doc.isXfa) return await saveXfa(doc, true)
    } catch (err) {
      console.error('Error saving file:', err)
      showError(saveFailureText(err))
      return
    }
    flushTextEditing()
    if (!(await checkRedactions(doc))) return
    try {
      const bytes = await writeRecords(doc, true)
      // Saved under a new name, the document is an ordinary local one.
      if ((await saveBytes(doc, bytes, needsReload(doc), null)) && doc.shared)
        store.updateDocument(doc.id, { shared: undefined, isModified: false })
    } catch (err) {
      console.error('Error saving file:', err)
      showError(saveFailureText(err))
    }
  }

  // The save question.

  let pendingChoice: ((choice: SaveChoice) => void) | null = null

  /** Shows the save confirmation for one document; resolves with the button pressed. */
  function askSaveChoice(name: string): Promise<SaveChoice> {
    pendingChoice?.('cancel')
    state.saveConfirm = { open: true, documentName: name }
    return new Promise((resolve) => {
      pendingChoice = resolve
    })
  }

  /** The save confirmation's events; the dialog hidden any other way answers "cancel". */
  function answerSaveChoice(choice: SaveChoice): void {
    const resolve = pendingChoice
    pendingChoice = null
    state.saveConfirm.open = false
    resolve?.(choice)
  }

  type Closing = 'tab' | 'window'

  /**
   * Saves one document that is being closed. The same checks run for a tab
   * and for the window: text being edited is committed and unapplied
   * redactions are offered first. Answers whether closing may go on.
   */
  async function saveForClose(doc: DocumentRecord, closing: Closing): Promise<boolean> {
    if (!(await documentBytes(doc).catch(() => null))) {
      console.error('Cannot save document: no data available')
      return closing === 'window'
    }
    if (!doc.isXfa) {
      if (store.activeDocument?.id === doc.id) flushTextEditing()
      if (!(await checkRedactions(doc))) return false
    }
    try {
      if (await writtenAsTurns(doc)) {
        store.updateDocument(doc.id, { isModified: false })
        await recoveryInLine()
        return true
      }
      const toFile = !(doc.shared && hubExtensions.saveToOffice)
      const bytes = doc.isXfa ? await filledXfaBytes(doc) : await writeRecords(doc, toFile)
      if (doc.shared && hubExtensions.saveToOffice) {
        await hubExtensions.saveToOffice(doc, bytes)
      } else {
        const out = await protect(doc, bytes)
        if (doc.path) await fileService.saveToPath(out, doc.path)
        else if (!(await fileService.savePDFFile(out, doc.name, doc.path))) return false
      }
      store.updateDocument(doc.id, { isModified: false })
      await recoveryInLine()
      return true
    } catch (err) {
      console.error('Error saving document:', err)
      return askYesNo(t('app.saveFailed.message', { name: doc.name }), {
        title: t('app.saveFailed.title'),
        kind: 'error',
        yesLabel: t('app.saveFailed.closeAnyway'),
        noLabel: t('common.cancel'),
      })
    }
  }

  async function confirmBeforeClose(doc: DocumentRecord, closing: Closing): Promise<boolean> {
    if (!needsSaving(doc)) return true
    const choice = await askSaveChoice(doc.name)
    if (choice === 'cancel') return false
    if (choice === 'dontSave') {
      if (closing === 'window') store.updateDocument(doc.id, { isModified: false })
      store.markupInFile(doc.id)
      return true
    }
    return saveForClose(doc, closing)
  }

  async function closeDocumentTab(id?: string): Promise<void> {
    const doc = id ? store.documents.find((d) => d.id === id) : store.activeDocument
    if (!doc) return
    if (await confirmBeforeClose(doc, 'tab')) {
      store.closeDocument(doc.id)
      forgetProtection(doc.id)
      await recoveryInLine()
    }
  }

  let closingApproved = false

  /**
   * The window's close request: asks about every document that needs saving,
   * in the order they were opened. Any unexpected failure keeps the window
   * open and says so: unsaved work is never thrown away by a fault.
   */
  async function onCloseRequested(event: CloseRequestedEvent): Promise<void> {
    if (closingApproved) return
    store.clearClipboard()
    try {
      const docs = store.documents.filter(needsSaving)
      if (docs.length === 0) return
      event.preventDefault()
      for (const doc of docs) if (!(await confirmBeforeClose(doc, 'window'))) return
      closingApproved = true
      await closeWindow()
    } catch (err) {
      console.error('Error in close handler:', err)
      event.preventDefault()
      closingApproved = false
      showError(t('app.closeFailed', { error: errorText(err) }))
    }
  }

  return {
    state,
    openFromDialog,
    openBytes,
    openChecked,
    openRecent,
    openPendingFiles,
    submitPassword,
    closePasswordPrompt,
    proceedDespiteWarning,
    sanitizeAndOpen,
    closeSecurityWarning,
    openFormLayer,
    openXfaAsIs,
    closeXfaNotice,
    closeFileNotFound,
    onDragDrop,
    needsSaving,
    saveActive,
    saveActiveAs,
    bytesForOffice,
    askSaveChoice,
    answerSaveChoice,
    closeDocumentTab,
    onCloseRequested,
    /** Tests: whether a document keeps a password for saving. */
    isProtected: (id: string) => passwords.has(id),
  }
}

export type DocumentFlows = ReturnType<typeof createDocumentFlows>
