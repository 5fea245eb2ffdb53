/**
 * The store `share`: the interface's one view of office sharing. It keeps
 * the last status snapshot, follows the office's news ("share-news",
 * "share-lost" and the office command "catch_up") and turns it into small
 * signals for the office screens, keeps the office toast's notice, and wraps
 * every sharing command in one action.
 *
 * Catching up stops when a round brings no progress (a host that restarted
 * answers a counter below what was seen), and the news starts again from 0
 * on connect, disconnect, a lost connection and a switch between hosting an
 * office and being connected to one; a reply to a round asked before such a
 * new start belongs to the earlier connection and is dropped. No action notes
 * a password or a document's content in the diagnostics.
 *
 * Runs on the page's one thread; one catch-up loop at a time per store. All
 * of its state, the listeners and the loop's flag included, is the store's.
 */
import { defineStore } from 'pinia'
import { i18n } from '../../i18n'
import { listen } from '../../ipc'
import { shareCommand, type ShareCommandName } from '../../ipc/commands'
import { base64ToUint8Array, uint8ArrayToBase64 } from '../../files/fileService'
import { noteDiagnostic } from '../../document/diagnostics'

export interface ShareSession {
  office: string
  server?: string
  fingerprint: string
  signed_in_as?: unknown
  address?: string
  role: string
}

export interface ShareStatus {
  hosting: { on: boolean; [key: string]: unknown }
  office: { name?: string; server?: string; library?: string | null; [key: string]: unknown }
  known_hosts: unknown[]
  session: ShareSession | null
}

export interface ShareError {
  key: string
  message: string
  params?: Record<string, unknown>
}

export interface Notice {
  kind: string
  id?: string
  version?: number
  by?: string
}

export interface News {
  high: number
  start_over: boolean
  notices: Notice[]
}

export function isShareError(value: unknown): value is ShareError {
  return typeof value === 'object' && value !== null && 'key' in value && 'message' in value
}

/** The text of a sharing failure in the interface language. */
export function shareErrorText(failure: unknown): string {
  if (isShareError(failure)) {
    const { t, te } = i18n.global
    if (!te(failure.key)) return failure.message
    const params = failure.params ?? {}
    // A count picks the text's plural form.
    return typeof params.count === 'number'
      ? t(failure.key, params, params.count)
      : t(failure.key, params)
  }
  if (failure instanceof Error) return failure.message
  return String(failure)
}

/** Which of the three ways this computer takes part: alone, hosting, or connected. */
function modeOf(status: ShareStatus | null): string {
  if (status?.session) return `remote ${status.session.fingerprint}`
  return status?.hosting?.on ? 'local' : 'none'
}

const note = (detail: string) => noteDiagnostic('share', detail)

/** An office request unanswered this long: the office is said not to answer. */
export const NOT_ANSWERING_MS = 5_000
/** While connected and quiet, the office is asked who this is this often, so a host
 * that stopped answering is noticed without waiting for the next request: a frozen
 * host is shown as not answering within a probe, a watch and NOT_ANSWERING_MS
 * (under 6 s). */
export const ANSWER_PROBE_MS = 400
/** How long "answers again" stays in the banner. */
export const ANSWERING_AGAIN_MS = 5_000
const WATCH_EVERY_MS = 200
let answerWatch: ReturnType<typeof setInterval> | null = null
let againTimer: ReturnType<typeof setTimeout> | null = null

export const useShareStore = defineStore('share', {
  state: () => ({
    status: null as ShareStatus | null,
    newsHigh: 0,
    lostOffice: null as string | null,
    seen: 0,
    libraryTick: 0,
    documentChange: null as { id: string; version: number; by: string; tick: number } | null,
    markupNews: null as { id: string; tick: number } | null,
    toast: null as {
      text: string
      key?: string
      params?: Record<string, unknown>
      tick: number
    } | null,
    /** Ends the event listeners; empty before `start`. */
    unlisten: [] as Array<() => void>,
    /** The news is followed (after `start`). */
    following: false,
    catchingUp: false,
    noticeCounter: 0,
    /** Counts the starts of the news; a reply asked under an earlier one is dropped. */
    newsRound: 0,
    /** The office requests waiting for their answer: serial → when sent (ms). */
    waiting: {} as Record<number, number>,
    requestSerial: 0,
    lastRequestAt: 0,
    /** A request has waited past NOT_ANSWERING_MS (the banner says so). */
    notAnswering: false,
    /** The office answered after not answering (the banner says so for a moment). */
    answeringAgain: false,
  }),

  getters: {
    session(): ShareSession | null {
      return this.status?.session ?? null
    },
    isHosting(): boolean {
      return this.status?.hosting?.on === true
    },
    isConnected(): boolean {
      return !!this.status?.session
    },
    hasLibrary(): boolean {
      return !!this.status?.session || !!this.status?.office?.library
    },
    libraryOffice(): string {
      return (
        this.status?.session?.office ||
        this.status?.office?.name ||
        this.status?.office?.server ||
        ''
      )
    },
    /** The certificate fingerprint of the office of this moment: connected to, else hosted; '' without. */
    officeFingerprint(): string {
      const hosted = this.status?.hosting?.fingerprint
      return this.status?.session?.fingerprint || (typeof hosted === 'string' ? hosted : '')
    },
    role(): string {
      return this.status?.session?.role ?? 'editor'
    },
  },

  actions: {
    /** Stores a status; a switch between alone, hosting and connected starts the news again. */
    take(status: ShareStatus): ShareStatus {
      const before = modeOf(this.status)
      this.status = status
      if (this.following && before !== modeOf(status)) this.restartNews()
      return status
    },

    async call(name: ShareCommandName, args?: Record<string, unknown>): Promise<ShareStatus> {
      return this.take(await shareCommand<ShareStatus>(name, args))
    },

    async start(): Promise<void> {
      if (this.unlisten.length === 0) {
        try {
          const stops = [
            await listen('share-news', (payload) => {
              this.newsHigh = Number(payload) || 0
              if (this.newsHigh > this.seen) void this.catchUp()
            }),
            await listen('share-lost', () => {
              const office = this.status?.session?.office ?? ''
              note(`connection to ${office} lost`)
              this.lostOffice = office
              if (this.status) this.status = { ...this.status, session: null }
              this.restartNews()
            }),
          ]
          this.unlisten = stops
        } catch {
          // Without the events the status is still fetched once.
        }
      }
      try {
        await this.refresh()
      } catch {
        // No sharing service: the defaults stand.
      }
      this.following = true
      this.restartNews()
      answerWatch ??= setInterval(() => this.watchAnswers(), WATCH_EVERY_MS)
    },

    stop(): void {
      for (const off of this.unlisten.splice(0)) off()
      if (answerWatch) clearInterval(answerWatch)
      answerWatch = null
    },

    /** Once a second while connected: marks the office as not answering when a
     * request has waited too long, and asks a quiet office once in a while. */
    watchAnswers(now = Date.now()): void {
      if (!this.session) {
        this.notAnswering = false
        return
      }
      const sent = Object.values(this.waiting)
      if (sent.some((at) => now - at >= NOT_ANSWERING_MS)) {
        if (!this.notAnswering) note('the office is not answering')
        this.notAnswering = true
      } else if (sent.length === 0 && now - this.lastRequestAt >= ANSWER_PROBE_MS) {
        void this.execute({ command: 'whoami' }).catch(() => {})
      }
    },

    /** An answer came (a reply or a refusal of the office). */
    answered(): void {
      if (!this.notAnswering) return
      note('the office answers again')
      this.notAnswering = false
      this.answeringAgain = true
      if (againTimer) clearTimeout(againTimer)
      againTimer = setTimeout(() => {
        this.answeringAgain = false
      }, ANSWERING_AGAIN_MS)
    },

    restartNews(): void {
      this.newsRound++
      this.seen = 0
      this.newsHigh = 0
      this.libraryTick++
      void this.catchUp()
    },

    async catchUp(): Promise<void> {
      if (this.catchingUp) return
      this.catchingUp = true
      try {
        for (;;) {
          const round = this.newsRound
          const before = this.seen
          let answer
          try {
            answer = await this.execute({ command: 'catch_up', args: { seen: this.seen } })
          } catch (err) {
            // The new start's own round is asked, not left to the next news.
            if (round !== this.newsRound) continue
            throw err
          }
          // Asked before the news started again: the earlier connection's reply.
          if (round !== this.newsRound) continue
          const news = answer.args as unknown as News
          this.seen = news.high
          if (news.start_over) this.libraryTick++
          for (const n of news.notices ?? []) this.notice(n)
          if (!(this.newsHigh > this.seen)) break
          // A round that moved nothing on (the host's counter went back, say
          // after a restart) is not asked again until the next news.
          if (this.seen <= before && (news.notices ?? []).length === 0) break
        }
      } catch {
        // The next "share-news" above `seen` starts again.
      } finally {
        this.catchingUp = false
      }
    },

    notice(n: Notice): void {
      switch (n.kind) {
        case 'library_changed':
          this.libraryTick++
          break
        case 'office_changed':
          void this.officeChanged()
          break
        case 'checkout_changed':
          this.libraryTick++
          this.markupNews = { id: String(n.id), tick: ++this.noticeCounter }
          break
        case 'markup_changed':
        case 'holds_changed':
          this.markupNews = { id: String(n.id), tick: ++this.noticeCounter }
          break
        case 'document_changed':
          this.libraryTick++
          this.documentChange = {
            id: String(n.id),
            version: Number(n.version),
            by: String(n.by ?? ''),
            tick: ++this.noticeCounter,
          }
          break
      }
    },

    async officeChanged(): Promise<void> {
      const before = this.session
      if (before) {
        try {
          await this.execute({ command: 'whoami' })
        } catch (failure) {
          // The session may have ended (a revoked computer, a removed account): say so.
          this.say(isShareError(failure) ? failure : shareErrorText(failure))
        }
      }
      await this.refresh().catch(() => {})
      const now = this.session
      if (before && now && before.fingerprint === now.fingerprint && before.role !== now.role) {
        note(`role changed to ${now.role}`)
        const { t } = i18n.global
        this.say(
          t('share.desk.roleChanged', { office: now.office, role: t(`share.role.${now.role}`) }),
        )
      }
    },

    say(what: string | ShareError): void {
      const tick = (this.toast?.tick ?? 0) + 1
      this.toast =
        typeof what === 'string'
          ? { text: what, tick }
          : { text: what.message, key: what.key, params: what.params, tick }
    },

    refresh() {
      return this.call('share_status')
    },
    async startHosting() {
      const s = await this.call('share_start')
      note('hosting started')
      return s
    },
    async stopHosting() {
      const s = await this.call('share_stop')
      note('hosting stopped')
      return s
    },
    beginPairing() {
      return this.call('share_begin_pairing')
    },
    cancelPairing() {
      return this.call('share_cancel_pairing')
    },
    setOfficeName(name: string) {
      return this.call('share_set_office_name', { name })
    },
    async setLibrary(folder: string | null) {
      const s = await this.call('share_set_library', { folder })
      note(folder ? 'library folder chosen' : 'library folder cleared')
      return s
    },
    /** The old versions kept per document: the newest `kept`, within `bytes` when not null. */
    setVersions(kept: number, bytes: number | null) {
      return this.call('share_set_versions', { kept, bytes })
    },
    addPerson(login: string, displayName: string, role: string, password: string) {
      return this.call('share_add_person', { login, displayName, role, password })
    },
    updatePerson(id: number | string, change: Record<string, unknown>) {
      return this.call('share_update_person', { id, change })
    },
    removePerson(id: number | string) {
      return this.call('share_remove_person', { id })
    },
    revokeDevice(id: number | string) {
      return this.call('share_revoke_device', { id })
    },
    nearby() {
      return shareCommand<unknown[]>('share_nearby')
    },
    async pair(host: unknown, code: string) {
      const answer = await shareCommand('share_pair', { host, code })
      await this.refresh()
      return answer
    },
    async pairByAddress(address: string, code: string) {
      const answer = await shareCommand('share_pair_address', { address, code })
      await this.refresh()
      return answer
    },
    forgetHost(fingerprint: string) {
      return this.call('share_forget_host', { fingerprint })
    },
    async connect(fingerprint: string, login: string, password: string) {
      const session = await shareCommand<ShareSession>('share_connect', {
        fingerprint,
        login,
        password,
      })
      this.lostOffice = null
      const before = modeOf(this.status)
      await this.refresh()
      // `take` restarts the news when the mode changed; a reconnection to the same office does too.
      if (before === modeOf(this.status)) this.restartNews()
      note(`connected to ${session.office}`)
      return session
    },
    async disconnect() {
      const before = modeOf(this.status)
      const s = await this.call('share_disconnect')
      if (before === modeOf(s)) this.restartNews()
      note('disconnected')
      return s
    },
    /** One office command. Commands without arguments (whoami, describe,
     * list_documents) are sent without "args", as the back end's reader wants. */
    async execute(command: { command: string; args?: Record<string, unknown> }) {
      const form =
        command.args === undefined
          ? { command: command.command }
          : { command: command.command, args: command.args }
      const serial = ++this.requestSerial
      this.lastRequestAt = Date.now()
      if (this.session) this.waiting = { ...this.waiting, [serial]: this.lastRequestAt }
      try {
        const answer = await shareCommand<{ response: string; args: Record<string, unknown> }>(
          'share_execute',
          { command: form },
        )
        this.answered()
        return answer
      } catch (failure) {
        // The office's own refusal is an answer too; a lost connection is not.
        if (isShareError(failure) && failure.key !== 'share.err.connectionLost') this.answered()
        throw failure
      } finally {
        const rest = { ...this.waiting }
        delete rest[serial]
        this.waiting = rest
      }
    },

    async office(command: string, args?: Record<string, unknown>) {
      return (await this.execute({ command, args })).args
    },
    listDocuments() {
      return this.office('list_documents')
    },
    async openDocument(id: string) {
      const args = await this.office('open_document', { id })
      return { document: args.document, bytes: base64ToUint8Array(String(args.bytes)) }
    },
    addDocument(name: string, bytes: Uint8Array) {
      return this.office('add_document', { name, bytes: uint8ArrayToBase64(bytes) })
    },
    saveDocument(id: string, baseVersion: number, bytes: Uint8Array) {
      return this.office('save_document', {
        id,
        base_version: baseVersion,
        bytes: uint8ArrayToBase64(bytes),
      })
    },
    markup(id: string, since: number) {
      return this.office('markup', { id, since })
    },
    seedMarkup(id: string, items: unknown[]) {
      return this.office('seed_markup', { id, items })
    },
    putMarkup(id: string, item: string, baseVersion: number, value: unknown, session: string) {
      return this.office('put_markup', { id, item, base_version: baseVersion, value, session })
    },
    async deleteMarkup(id: string, item: string, baseVersion: number, session: string) {
      await this.office('delete_markup', { id, item, base_version: baseVersion, session })
    },
    async holdMarkup(id: string, item: string, session: string) {
      await this.office('hold_markup', { id, item, session })
    },
    async releaseMarkup(id: string, item: string, session: string) {
      await this.office('release_markup', { id, item, session })
    },
    checkOut(id: string, baseVersion: number, session: string) {
      return this.office('check_out', { id, base_version: baseVersion, session })
    },
    async renewCheckOut(id: string, session: string) {
      await this.office('renew_check_out', { id, session })
    },
    checkIn(id: string, baseVersion: number, bytes: Uint8Array, markup: unknown, session: string) {
      return this.office('check_in', {
        id,
        base_version: baseVersion,
        bytes: uint8ArrayToBase64(bytes),
        markup,
        session,
      })
    },
    async cancelCheckOut(id: string, session: string) {
      await this.office('cancel_check_out', { id, session })
    },
    listHistory(id: string) {
      return this.office('list_history', { id })
    },
    async openVersion(id: string, version: number) {
      return base64ToUint8Array(String((await this.office('open_version', { id, version })).bytes))
    },
    restoreVersion(id: string, version: number, baseVersion: number, session: string) {
      return this.office('restore_version', { id, version, base_version: baseVersion, session })
    },
  },
})

export type ShareStore = ReturnType<typeof useShareStore>
