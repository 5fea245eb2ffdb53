/**
 * What the document flows share: the hub's dependencies, the prompts' state
 * the hub shows, the prompt queue, the openings waiting behind a prompt and
 * the passwords of documents opened with one.
 */
import { reactive } from 'vue'
import type { FormsInfo, SecurityReport } from '../../ipc/commands'
import type { AppStore } from '../../store/app'
import type { DocumentRecord } from '../../document/records'
import type { PdfJsDocument } from '../../pdfjs'
import { hubExtensions, type ViewerOperations } from '../extensions'
import { createPromptQueue } from '../promptQueue'

type Translate = (key: string, params?: Record<string, unknown>, plural?: number) => string

export type SaveChoice = 'save' | 'dontSave' | 'cancel'

/** A document waiting behind a prompt. */
export interface HeldOpening {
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

/** The finding kind of a security report that could not be made. */
export const UNCHECKED_KIND = 'unchecked'

/** The kinds of finding in a report: their codes, or their types when they have none. */
export function findingKinds(report: SecurityReport): string[] {
  const kinds = report.threats.map((t) => t.code || t.threat_type)
  return kinds.length > 0 ? [...new Set(kinds)] : ['unknown']
}

export function lastPart(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'))
  return path.slice(cut + 1)
}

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

export function createFlowContext({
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

  return {
    store,
    t,
    viewer,
    prepareViewer,
    drawFirstPage,
    state,
    // The password, security, XFA and missing-file prompts of openings: one on
    // screen at a time, the others waiting their turn.
    prompts: createPromptQueue(),
    /** The openings waiting behind the password, security and XFA prompts. */
    holding: {
      password: null as HeldOpening | null,
      security: null as HeldOpening | null,
      xfa: null as HeldOpening | null,
    },
    // Documents opened with a password: the password (kept in memory only, for
    // as long as the document is open) and what the user chose for saving.
    passwords: new Map<string, string>(),
    protectionChoice: new Map<string, 'keep' | 'plain'>(),
    role: () => hubExtensions.officeRole?.() ?? 'editor',
  }
}

export type FlowContext = ReturnType<typeof createFlowContext>
