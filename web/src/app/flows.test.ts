import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { flushPromises } from '@vue/test-utils'

type Handler = (args: Record<string, unknown>) => unknown
const handlers = new Map<string, Handler>()
const calls: Array<[string, Record<string, unknown>]> = []

vi.mock('../ipc', async (original) => ({
  ...(await original<typeof import('../ipc')>()),
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    calls.push([name, args])
    const h = handlers.get(name)
    if (!h) throw `Command ${name} not found`
    return h(args)
  }),
  listen: vi.fn(async () => () => {}),
}))

const { damagedPdf, makePdf, qpdf } = await import('../testing/pdfTools')
const { createDocumentFlows, UNCHECKED_KIND } = await import('./flows')
const { hubExtensions } = await import('./extensions')
const { registerOpening } = await import('../features/opening/register')
const { registerSanitizeNotice } = await import('../features/sanitize/register')
const { useAppStore } = await import('../store/app')
const { createInterfaceI18n } = await import('../i18n')
const { passingNotice } = await import('../shell/messages')

const { t } = createInterfaceI18n('en').global
const translate = (key: string, params?: Record<string, unknown>, n?: number) =>
  n !== undefined ? t(key, params ?? {}, n) : params ? t(key, params) : t(key)

const PDF = makePdf([
  { width: 612, height: 792 },
  { width: 612, height: 792 },
])
const OTHER_PDF = makePdf([{ width: 300, height: 300 }])
const LOCKED = qpdf(PDF, ['--encrypt', 'secret', 'owner', '256', '--'])

const safe = { is_safe: true, risk_level: 'none', threats: [], summary: '' }
const scriptReport = {
  is_safe: false,
  risk_level: 'high',
  threats: [
    {
      code: 'document_script',
      threat_type: 'JavaScript',
      severity: 'high',
      description: 'd',
      count: 1,
    },
  ],
  summary: '',
}

function dialogs(): string[] {
  return calls.filter(([n]) => n.startsWith('plugin:dialog|')).map(([, a]) => String(a.message))
}

function called(name: string) {
  return calls.filter(([n]) => n === name).map(([, a]) => a)
}

/** Answers the native question boxes in order: true for yes. */
function answerAsks(...answers: boolean[]) {
  handlers.set('plugin:dialog|ask', () => answers.shift() ?? false)
}

let store: ReturnType<typeof useAppStore>
let flows: ReturnType<typeof createDocumentFlows>

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
  store = useAppStore()
  flows = createDocumentFlows({ store, t: translate })
  handlers.clear()
  calls.length = 0
  for (const k of Object.keys(hubExtensions)) delete (hubExtensions as Record<string, unknown>)[k]
  // The features the window registers at start.
  registerOpening()
  registerSanitizeNotice()
  handlers.set('is_pdf_encrypted', () => ({ encrypted: false, needs_password: false }))
  handlers.set('scan_pdf_security', () => safe)
  handlers.set('inspect_pdf_forms', () => ({
    has_xfa: false,
    is_dynamic: false,
    acroform_field_count: 0,
    computes_values: false,
  }))
  handlers.set('plugin:dialog|message', () => null)
  handlers.set('plugin:dialog|ask', () => false)
  handlers.set('plugin:window|close', () => null)
  handlers.set('is_qpdf_available', () => false)
  vi.spyOn(console, 'warn').mockImplementation(() => {})
  vi.spyOn(console, 'error').mockImplementation(() => {})
  vi.spyOn(console, 'log').mockImplementation(() => {})
})

afterEach(() => vi.restoreAllMocks())

describe('opening', () => {
  it('opens checked bytes at the default zoom and remembers the file', async () => {
    await flows.openBytes(PDF, 'a.pdf', '/docs/a.pdf')
    const doc = store.activeDocument!
    expect([doc.name, doc.path, doc.pageCount, doc.zoom]).toEqual(['a.pdf', '/docs/a.pdf', 2, 1.25])
    expect(store.recentFiles.map((r) => r.path)).toEqual(['/docs/a.pdf'])
    // Every check gets the document as the same bytes: no Base64 text is built.
    for (const name of ['is_pdf_encrypted', 'scan_pdf_security'])
      expect(called(name)[0].data).toBe(PDF)
  })

  it('a document that opens with the empty password is decrypted without asking', async () => {
    handlers.set('is_pdf_encrypted', () => ({ encrypted: true, needs_password: false }))
    handlers.set('decrypt_pdf', () => PDF)
    handlers.set('scan_pdf_security', (a) => (a.data === PDF ? safe : scriptReport))
    await flows.openBytes(OTHER_PDF, 'a.pdf', null)
    expect(called('decrypt_pdf')[0].password).toBe('')
    // qpdf's messages name the document by its own name.
    expect(called('decrypt_pdf')[0].name).toBe('a.pdf')
    expect(store.activeDocument!.pageCount).toBe(2)
    expect(flows.state.password.open).toBe(false)
    // What was opened is what was checked: the decrypted bytes.
    expect(called('scan_pdf_security').map((a) => a.data)).toEqual([OTHER_PDF, PDF])
    expect(flows.state.security.open).toBe(false)
  })

  it('scans the bytes beside the encryption check, not after it', async () => {
    let answerEncryption = () => {}
    handlers.set(
      'is_pdf_encrypted',
      () =>
        new Promise((resolve) => {
          answerEncryption = () => resolve({ encrypted: false, needs_password: false })
        }),
    )
    handlers.set('scan_pdf_security', () => scriptReport)
    const opening = flows.openBytes(PDF, 'a.pdf', null)
    await vi.waitFor(() => expect(called('scan_pdf_security')).toHaveLength(1))
    answerEncryption()
    await opening
    // Its report counts: the warning is shown, and no second scan was made.
    expect(flows.state.security.open).toBe(true)
    expect(called('scan_pdf_security')).toHaveLength(1)
  })

  it('reads the bytes with pdf.js beside the checks, once, and shows them only once the checks pass', async () => {
    const { setDiagnosticsSink } = await import('../document/diagnostics')
    const parses: string[] = []
    setDiagnosticsSink((stage, detail) => {
      if (stage === 'open/parse') parses.push(detail)
    })
    try {
      let answerScan = () => {}
      handlers.set(
        'scan_pdf_security',
        () => new Promise((resolve) => (answerScan = () => resolve(safe))),
      )
      const opening = flows.openBytes(PDF, 'a.pdf', null)
      await vi.waitFor(() => expect(parses.some((p) => p.startsWith('finished'))).toBe(true))
      await flushPromises()
      expect(store.activeDocument).toBeUndefined()
      answerScan()
      await opening
      expect(store.activeDocument!.pageCount).toBe(2)
      expect(parses.filter((p) => p === 'started')).toHaveLength(1)
    } finally {
      setDiagnosticsSink(null)
    }
  })

  it('an encryption this copy cannot read is said as it is, not offered for repair', async () => {
    handlers.set('is_pdf_encrypted', () => ({ encrypted: true, needs_password: false }))
    handlers.set('decrypt_pdf', () => {
      throw 'This document uses an encryption this copy cannot read: unsupported encryption filter'
    })
    await expect(flows.openBytes(OTHER_PDF, 'a.pdf', null)).rejects.toMatch(
      /^This document uses an encryption this copy cannot read/,
    )
    expect(called('repair_pdf')).toHaveLength(0)
    expect(store.documents).toHaveLength(0)
  })

  it('asks for a password; a wrong one keeps the prompt, the right one opens', async () => {
    handlers.set('is_pdf_encrypted', () => ({ encrypted: true, needs_password: true }))
    handlers.set('decrypt_pdf', (a) => {
      if (a.password !== 'secret') throw 'Incorrect password supplied'
      return qpdf(a.data as Uint8Array, ['--password=secret', '--decrypt'])
    })
    await flows.openBytes(LOCKED, 'locked.pdf', '/docs/locked.pdf')
    expect(flows.state.password).toMatchObject({ open: true, fileName: 'locked.pdf' })
    await flows.submitPassword('wrong')
    expect(flows.state.password.open).toBe(true)
    expect(flows.state.password.error).toEqual({
      text: 'Incorrect password. Please try again.',
      tick: 1,
    })
    handlers.set('decrypt_pdf', (a) => {
      if (a.password !== 'secret') throw 'Incorrect password supplied'
      return qpdf(a.data as Uint8Array, ['--password=secret', '--decrypt'])
    })
    await flows.submitPassword('secret')
    expect(flows.state.password.open).toBe(false)
    expect(called('decrypt_pdf').map((a) => a.name)).toEqual(['locked.pdf', 'locked.pdf'])
    expect(store.activeDocument!.pageCount).toBe(2)
    expect(store.activeDocument!.path).toBe('/docs/locked.pdf')
    expect(flows.isProtected(store.activeDocument!.id)).toBe(true)
  })

  it('a failed decryption of another kind shows its text in the prompt', async () => {
    handlers.set('is_pdf_encrypted', () => ({ encrypted: true, needs_password: true }))
    handlers.set('decrypt_pdf', () => {
      throw 'Could not run qpdf: missing'
    })
    await flows.openBytes(LOCKED, 'locked.pdf', null)
    await flows.submitPassword('x')
    expect(flows.state.password.error.text).toBe('Failed to decrypt: Could not run qpdf: missing')
    flows.closePasswordPrompt()
    expect(store.documents).toHaveLength(0)
  })

  it('when the encryption check fails, loads directly and asks for a password only when loading says so', async () => {
    handlers.delete('is_pdf_encrypted')
    await flows.openBytes(LOCKED, 'locked.pdf', null)
    expect(flows.state.password.open).toBe(true)
    expect(store.documents).toHaveLength(0)
  })

  it('a document whose scan failed is not opened silently: the warning says it could not be checked', async () => {
    handlers.set('scan_pdf_security', () => {
      throw 'Task failed: boom'
    })
    await flows.openBytes(PDF, 'a.pdf', '/a.pdf')
    expect(store.documents).toHaveLength(0)
    expect(flows.state.security).toMatchObject({
      open: true,
      report: null,
      scanError: 'Task failed: boom',
    })
    await flows.proceedDespiteWarning(true)
    expect(store.activeDocument!.name).toBe('a.pdf')
    expect(store.skippedSecurityFindings).toEqual([UNCHECKED_KIND])
    await flows.openBytes(OTHER_PDF, 'b.pdf', '/b.pdf')
    expect(store.documents).toHaveLength(2)
  })

  it('remembers "don\'t ask again" per kind of finding, not for every file', async () => {
    handlers.set('scan_pdf_security', () => scriptReport)
    await flows.openBytes(PDF, 'a.pdf', '/a.pdf')
    expect(flows.state.security).toMatchObject({
      open: true,
      report: scriptReport,
      scanError: null,
    })
    await flows.proceedDespiteWarning(true)
    expect(store.skippedSecurityFindings).toEqual(['document_script'])
    expect(store.skipSecurityWarnings).toBe(false)
    await flows.openBytes(OTHER_PDF, 'b.pdf', '/b.pdf')
    expect(store.documents).toHaveLength(2)
    handlers.set('scan_pdf_security', () => ({
      ...scriptReport,
      threats: [
        ...scriptReport.threats,
        { code: 'launch', threat_type: 'Launch', severity: 'high' },
      ],
    }))
    await flows.openBytes(OTHER_PDF, 'c.pdf', '/c.pdf')
    expect(flows.state.security.open).toBe(true)
    expect(store.documents).toHaveLength(2)
  })

  it('with the preference to skip warnings, an unsafe document opens without the warning', async () => {
    store.setSkipSecurityWarnings(true)
    handlers.set('scan_pdf_security', () => scriptReport)
    await flows.openBytes(PDF, 'a.pdf', null)
    expect(store.documents).toHaveLength(1)
  })

  it('"Open Sanitized" opens the sanitised bytes as a modified document at the same path', async () => {
    handlers.set('scan_pdf_security', () => scriptReport)
    handlers.set('sanitize_pdf', () => ({
      data: OTHER_PDF,
      remaining: {
        is_safe: true,
        risk_level: 'none',
        threats: [],
        summary: 'No active content found',
      },
      unchecked: null,
    }))
    await flows.openBytes(PDF, 'a.pdf', '/a.pdf')
    await flows.sanitizeAndOpen(false)
    const doc = store.activeDocument!
    expect([doc.pageCount, doc.isModified, doc.path]).toEqual([1, true, '/a.pdf'])
    expect(called('sanitize_pdf')[0].data).toBeInstanceOf(Uint8Array)
    expect(store.skippedSecurityFindings).toEqual([])
  })

  it('a static XFA form with fields shows the notice first; "Open Anyway" leaves XFA out of the decision', async () => {
    handlers.set('scan_pdf_security', () => ({
      is_safe: false,
      risk_level: 'medium',
      threats: [{ code: 'xfa', threat_type: 'XFA Form', severity: 'medium' }],
    }))
    handlers.set('inspect_pdf_forms', () => ({
      has_xfa: true,
      is_dynamic: false,
      acroform_field_count: 3,
      computes_values: false,
    }))
    await flows.openBytes(PDF, 'form.pdf', null)
    expect(flows.state.xfa).toMatchObject({ open: true, fileName: 'form.pdf' })
    await flows.openXfaAsIs()
    expect(flows.state.xfa.open).toBe(false)
    expect(flows.state.security.open).toBe(false)
    expect(store.documents).toHaveLength(1)
  })

  it('a damaged file is offered for repair when qpdf is there, and opens repaired and unmodified', async () => {
    handlers.set('is_qpdf_available', () => true)
    handlers.set('repair_pdf', (a) => qpdf(a.data as Uint8Array, []))
    answerAsks(true)
    const damaged = damagedPdf(PDF)
    await flows.openBytes(damaged, 'broken.pdf', '/broken.pdf')
    expect(dialogs()[0]).toContain('“broken.pdf” could not be opened')
    expect(called('repair_pdf')[0].data).toBe(damaged)
    expect(store.activeDocument).toMatchObject({
      pageCount: 2,
      isModified: false,
      path: '/broken.pdf',
    })
    expect(dialogs()[1]).toBe(
      'Opened a repaired copy — 2 pages recovered. Your original file is unchanged.',
    )
  })

  it('declining the repair says nothing more; without qpdf the file is said to be unreadable', async () => {
    handlers.set('is_qpdf_available', () => true)
    answerAsks(false)
    await expect(flows.openBytes(damagedPdf(PDF), 'x.pdf', null)).rejects.toThrow('declined')
    handlers.set('is_qpdf_available', () => false)
    await expect(flows.openBytes(damagedPdf(PDF), 'x.pdf', null)).rejects.toThrow(
      '“x.pdf” could not be opened: it is not a PDF file, or it is damaged beyond repair.',
    )
    expect(dialogs()).toHaveLength(1)
    expect(called('repair_pdf')).toHaveLength(0)
    expect(store.documents).toHaveLength(0)
  })

  // Each row: what reaches the user for a file that does not open. Only the
  // catalogue's words: no tool output, no temporary path, one box.
  it.each([
    ['a text file named like a PDF', new TextEncoder().encode('just some notes\n'), false],
    [
      'a PDF header over garbage, repair failing',
      new TextEncoder().encode('%PDF-1.4\ngarbage'),
      true,
    ],
  ])("%s: one message in the catalogue's words", async (_, data, repairOffered) => {
    handlers.set('scan_pdf_security', () => {
      throw 'Failed to load PDF: /tmp/vellumo_x/in.pdf: not a PDF file'
    })
    handlers.set('is_qpdf_available', () => true)
    handlers.set('repair_pdf', () => {
      throw 'The document could not be repaired: WARNING: /tmp/vellumo_ab12/vellumo_repair_in_1.pdf: file is damaged'
    })
    answerAsks(true)
    handlers.set('get_pending_file', () =>
      called('get_pending_file').length === 1 ? '/in/notes.pdf' : null,
    )
    handlers.set('read_pdf_file', () => data)
    await flows.openPendingFiles()
    const shown = dialogs()
    expect(shown.at(-1)).toBe(
      '“notes.pdf” could not be opened: it is not a PDF file, or it is damaged beyond repair.',
    )
    expect(shown).toHaveLength(repairOffered ? 2 : 1)
    expect(shown.join('\n')).not.toMatch(/tmp|qpdf|WARNING|Failed to load/)
    expect(flows.state.security.open).toBe(false)
    expect(store.documents).toHaveLength(0)
  })
})

describe('files from outside the window', () => {
  it('a pending file that is missing or fails to open does not stop the ones behind it', async () => {
    const files: Record<string, Uint8Array | null> = {
      '/q/bad.pdf': new Uint8Array([37, 80, 68, 70]),
      '/q/gone.pdf': null,
      '/q/good.pdf': PDF,
    }
    const paths = Object.keys(files)
    handlers.set('get_pending_file', () => paths.shift() ?? null)
    handlers.set('read_pdf_file', (a) => {
      const data = files[String(a.path)]
      if (!data) throw 'Failed to read file: No such file or directory'
      return data
    })
    await flows.openPendingFiles()
    expect(store.documents.map((d) => d.name)).toEqual(['good.pdf'])
    expect(dialogs()).toEqual([
      '“bad.pdf” could not be opened: it is not a PDF file, or it is damaged beyond repair.',
    ])
    // The missing file is named in the window, not only on standard error.
    expect(flows.state.fileNotFound).toEqual({
      open: true,
      fileName: 'gone.pdf',
      filePath: '/q/gone.pdf',
      fromRecent: false,
    })
    expect(flows.state.pendingLoop).toBe(false)
  })

  it('files needing the same prompt wait their turn: each is asked about and opened', async () => {
    // Three handed-over files: two locked with different passwords, one with a script.
    const other = qpdf(OTHER_PDF, ['--encrypt', 'two', 'owner', '256', '--'])
    const files: Record<string, Uint8Array> = {
      '/h/one.pdf': LOCKED,
      '/h/script.pdf': PDF,
      '/h/two.pdf': other,
    }
    const paths = Object.keys(files)
    handlers.set('get_pending_file', () => paths.shift() ?? null)
    handlers.set('read_pdf_file', (a) => files[String(a.path)])
    handlers.set('is_pdf_encrypted', (a) => {
      const locked = a.data !== PDF
      return { encrypted: locked, needs_password: locked }
    })
    handlers.set('decrypt_pdf', (a) => {
      for (const pw of ['secret', 'two'])
        if (a.password === pw) return qpdf(a.data as Uint8Array, [`--password=${pw}`, '--decrypt'])
      throw 'Incorrect password supplied'
    })
    handlers.set('scan_pdf_security', (a) => (a.data === PDF ? scriptReport : safe))
    await flows.openPendingFiles()
    // One prompt on screen; the others wait.
    expect(flows.state.password).toMatchObject({ open: true, fileName: 'one.pdf' })
    expect(flows.state.security.open).toBe(false)
    await flows.submitPassword('secret')
    await vi.waitFor(() =>
      expect(flows.state.security).toMatchObject({ open: true, fileName: 'script.pdf' }),
    )
    expect(flows.state.password.open).toBe(false)
    await flows.proceedDespiteWarning(false)
    await vi.waitFor(() =>
      expect(flows.state.password).toMatchObject({ open: true, fileName: 'two.pdf' }),
    )
    await flows.submitPassword('two')
    await vi.waitFor(() => expect(store.documents).toHaveLength(3))
    expect(store.documents.map((d) => d.name)).toEqual(['one.pdf', 'script.pdf', 'two.pdf'])
    expect(flows.state.password.open || flows.state.security.open).toBe(false)
  })

  it('a dismissed prompt lets the next file be asked about', async () => {
    handlers.set('is_pdf_encrypted', () => ({ encrypted: true, needs_password: true }))
    await flows.openBytes(LOCKED, 'a.pdf', null)
    await flows.openBytes(LOCKED, 'b.pdf', null)
    expect(flows.state.password.fileName).toBe('a.pdf')
    flows.closePasswordPrompt()
    await vi.waitFor(() =>
      expect(flows.state.password).toMatchObject({ open: true, fileName: 'b.pdf' }),
    )
    flows.closePasswordPrompt()
    await flushPromises()
    expect(flows.state.password.open).toBe(false)
  })

  it('files handed over while the pending files are being opened are taken too', async () => {
    const paths = ['/p/a.pdf']
    handlers.set('get_pending_file', () => paths.shift() ?? null)
    handlers.set('read_pdf_file', () => PDF)
    const first = flows.openPendingFiles()
    paths.push('/p/b.pdf')
    await flows.openPendingFiles() // the event of a later launch, while the loop runs
    await first
    expect(store.documents.map((d) => d.name)).toEqual(['a.pdf', 'b.pdf'])
  })

  it('a recent file that cannot be read shows the missing-file notice and leaves the list', async () => {
    store.addToRecentFiles('/gone/old.pdf', 'old.pdf')
    handlers.set('read_pdf_file', () => {
      throw 'Failed to read file: No such file or directory'
    })
    await flows.openRecent('/gone/old.pdf')
    expect(flows.state.fileNotFound).toEqual({
      open: true,
      fileName: 'old.pdf',
      filePath: '/gone/old.pdf',
      fromRecent: true,
    })
    expect(store.recentFiles).toEqual([])
  })

  it('a drop of a PDF, a picture and a text file: one refusal, the PDF opened, the picture not yet', async () => {
    handlers.set('read_file_bytes', (a) =>
      String(a.path).endsWith('.pdf') ? PDF : new Uint8Array([1]),
    )
    flows.onDragDrop({ type: 'enter', paths: ['/x/notes.txt'], position: { x: 0, y: 0 } })
    expect(flows.state.dropActive).toBe(false)
    flows.onDragDrop({
      type: 'enter',
      paths: ['/x/a.pdf', '/x/notes.txt'],
      position: { x: 0, y: 0 },
    })
    expect(flows.state.dropActive).toBe(true)
    flows.onDragDrop({
      type: 'drop',
      paths: ['/x/a.pdf', '/x/photo.JPG', '/x/notes.txt'],
      position: { x: 0, y: 0 },
    })
    await flushPromises()
    await vi.waitFor(() => expect(store.documents).toHaveLength(1))
    expect(flows.state.dropActive).toBe(false)
    expect(dialogs()).toContain(
      'Only PDFs and pictures can be opened by dropping them here. Not opened: notes.txt',
    )
    await vi.waitFor(() =>
      expect(dialogs()).toContain(
        'Making a PDF from pictures is not available yet in this version of Vellumo.',
      ),
    )
  })

  it('the Open dialog: a real picture is for images-to-PDF (not yet there), a PDF named like a picture opens', async () => {
    handlers.set('open_pdf_dialog', () => ({
      path: '/p/photo.png',
      name: 'photo.png',
      data: [137, 80, 78, 71],
    }))
    await flows.openFromDialog()
    await vi.waitFor(() =>
      expect(dialogs()).toEqual([
        'Making a PDF from pictures is not available yet in this version of Vellumo.',
      ]),
    )
    expect(store.documents).toHaveLength(0)
    handlers.set('open_pdf_dialog', () => ({ path: '/p/scan.png', name: 'scan.png', data: PDF }))
    await flows.openFromDialog()
    expect(store.activeDocument!.name).toBe('scan.png')
    expect(localStorage.getItem('Vellumo_last_dir')).toBe('/p')
    expect(called('open_pdf_dialog')[1].currentFolder).toBe('/p')
  })
})

describe('saving', () => {
  async function openModified(path: string | null = '/docs/a.pdf') {
    await flows.openBytes(PDF, 'a.pdf', path)
    const doc = store.activeDocument!
    store.rotatePage(doc.id, 1, 90)
    calls.length = 0
    passingNotice.text = ''
    return doc
  }

  it('Save of pages turned and nothing else hands the turns and the bytes as read to the back end', async () => {
    handlers.set('write_turned_pdf_file', () => true)
    const doc = await openModified()
    store.rotatePage(doc.id, 2, 270)
    await flows.saveActive()
    expect(called('write_turned_pdf_file')).toEqual([
      { path: '/docs/a.pdf', data: doc.data, rotations: [90, 270], provisional: [] },
    ])
    expect(called('write_pdf_file')).toEqual([])
    expect(store.activeDocument!.isModified).toBe(false)
    expect(passingNotice.text).toBe('Saved “a.pdf”.')
    expect(dialogs()).toEqual([])
  })

  it('Save writes the document back to its path', async () => {
    handlers.set('write_pdf_file', () => null)
    // The back end leaves the turns to the document core (the file holds more it would rewrite).
    handlers.set('write_turned_pdf_file', () => false)
    const doc = await openModified()
    await flows.saveActive()
    expect(called('write_turned_pdf_file')).toHaveLength(1)
    const [args] = called('write_pdf_file')
    expect(args.path).toBe('/docs/a.pdf')
    const written = args.data as Uint8Array
    expect(new TextDecoder().decode(written.subarray(0, 5))).toBe('%PDF-')
    expect(qpdf(written, ['--json', '--json-key=pages']).length).toBeGreaterThan(0)
    expect(store.activeDocument!.isModified).toBe(false)
    expect(store.activeDocument!.data).toBe(doc.data)
    // Every save says so in passing, with no box to dismiss.
    expect(passingNotice.text).toBe('Saved “a.pdf”.')
    expect(dialogs()).toEqual([])
  })

  it('Save without a path asks where; cancelling leaves the document modified and unnamed', async () => {
    handlers.set('save_pdf_dialog', () => null)
    await openModified(null)
    await flows.saveActive()
    expect(called('save_pdf_dialog')[0].defaultName).toBe('a.pdf')
    expect(store.activeDocument).toMatchObject({ isModified: true, path: null })
    expect(store.recentFiles).toEqual([])
    expect(passingNotice.text).toBe('')
    handlers.set('save_pdf_dialog', () => '/out/renamed.pdf')
    await flows.saveActive()
    expect(store.activeDocument).toMatchObject({
      isModified: false,
      path: '/out/renamed.pdf',
      name: 'renamed.pdf',
    })
    expect(store.recentFiles[0].path).toBe('/out/renamed.pdf')
    expect(passingNotice.text).toBe('Saved “renamed.pdf”.')
  })

  it.each([
    ['write_turned_pdf_file', 'Permission denied', 'you may not write to that folder or file'],
    ['write_pdf_file', 'Read-only file system', 'the disk or folder is read-only'],
    ['write_pdf_file', 'Input/output error', 'Input/output error'],
  ])(
    'a failed write (%s: %s) says why once and keeps the document modified',
    async (command, reason, said) => {
      handlers.set('write_turned_pdf_file', () => false)
      handlers.set(command, () => {
        throw `Failed to write file: ${reason}`
      })
      await openModified()
      await flows.saveActive()
      expect(dialogs()).toEqual([`Error saving file: ${said}`])
      expect(store.activeDocument!.isModified).toBe(true)
      expect(passingNotice.text).toBe('')
    },
  )

  it.each([
    ['Save', () => flows.saveActive()],
    ['Save As', () => flows.saveActiveAs()],
    [
      'closing the tab with Save',
      async () => {
        const closing = flows.closeDocumentTab()
        await vi.waitFor(() => expect(flows.state.saveConfirm.open).toBe(true))
        flows.answerSaveChoice('save')
        await closing
      },
    ],
  ])('%s removes the crash-recovery copy before it says it is done', async (name, save) => {
    const { createRecoverySync } = await import('../features/recovery/recoveryFlow')
    const sync = createRecoverySync(store)
    hubExtensions.syncRecoveryNow = () => sync.syncNow()
    const order: string[] = []
    for (const name of ['recovery_write_data', 'recovery_write_state', 'recovery_remove'])
      handlers.set(name, () => void order.push(name))
    handlers.set('write_turned_pdf_file', () => false)
    handlers.set('write_pdf_file', () => void order.push('write_pdf_file'))
    handlers.set('save_pdf_dialog', () => {
      order.push('save_pdf_dialog')
      return '/out/copy.pdf'
    })
    handlers.set('plugin:dialog|ask', () => true)
    await openModified()
    await sync.sync()
    expect(order).toEqual(['recovery_write_data', 'recovery_write_state'])
    order.length = 0
    // A regular run under way when the save starts is waited for, not raced.
    const running = sync.sync()
    const saved = save()
    await running
    await saved
    expect(order.filter((n) => n.startsWith('recovery_')).at(-1)).toBe('recovery_remove')
    expect(order.at(-1)).toBe('recovery_remove')
    expect(sync.hasCopy(store.documents[0]?.id ?? 'closed')).toBe(false)
    if (!name.startsWith('closing')) expect(passingNotice.text).toMatch(/^Saved/)
  })

  it('Save As on an office document makes it an ordinary local one', async () => {
    handlers.set('save_pdf_dialog', () => '/out/copy.pdf')
    const doc = await openModified()
    store.updateDocument(doc.id, {
      shared: { docId: 'o', version: 1, office: 'O', folder: '', checkedOut: false },
    })
    await flows.saveActiveAs()
    expect(store.activeDocument!.shared).toBeUndefined()
    expect(store.activeDocument!.path).toBe('/out/copy.pdf')
    expect(passingNotice.text).toBe('Saved “copy.pdf”.')
  })

  it('a document opened with a password keeps it unless the user says otherwise', async () => {
    handlers.set('is_pdf_encrypted', () => ({ encrypted: true, needs_password: true }))
    handlers.set('decrypt_pdf', (a) =>
      qpdf(a.data as Uint8Array, ['--password=secret', '--decrypt']),
    )
    handlers.set('encrypt_pdf', (a) =>
      qpdf(a.data as Uint8Array, [
        '--encrypt',
        String(a.userPassword),
        String(a.ownerPassword),
        '256',
        '--',
      ]),
    )
    handlers.set('write_pdf_file', () => null)
    await flows.openBytes(LOCKED, 'locked.pdf', '/docs/locked.pdf')
    await flows.submitPassword('secret')
    const doc = store.activeDocument!
    store.rotatePage(doc.id, 1, 90)
    answerAsks(false) // "Keep Password"
    await flows.saveActive()
    expect(dialogs()[0]).toContain('“locked.pdf” was opened with a password.')
    expect(called('encrypt_pdf')[0]).toMatchObject({
      userPassword: 'secret',
      ownerPassword: 'secret',
    })
    const written = called('write_pdf_file')[0].data as Uint8Array
    expect(() => qpdf(written, ['--decrypt'])).toThrow()
    expect(qpdf(written, ['--password=secret', '--decrypt']).length).toBeGreaterThan(0)
    // The choice holds for the document: no second question.
    store.rotatePage(doc.id, 1, 90)
    await flows.saveActive()
    expect(dialogs()).toHaveLength(1)
    expect(called('encrypt_pdf')).toHaveLength(2)
  })

  it('choosing to save without the password writes the plain document', async () => {
    handlers.set('is_pdf_encrypted', () => ({ encrypted: true, needs_password: true }))
    handlers.set('decrypt_pdf', (a) =>
      qpdf(a.data as Uint8Array, ['--password=secret', '--decrypt']),
    )
    handlers.set('write_pdf_file', () => null)
    await flows.openBytes(LOCKED, 'locked.pdf', '/docs/locked.pdf')
    await flows.submitPassword('secret')
    store.rotatePage(store.activeDocument!.id, 1, 90)
    answerAsks(true)
    await flows.saveActive()
    expect(called('encrypt_pdf')).toHaveLength(0)
    const written = called('write_pdf_file')[0].data as Uint8Array
    expect(qpdf(written, ['--decrypt']).length).toBeGreaterThan(0)
  })
})

describe('closing', () => {
  async function answerSave(choice: 'save' | 'dontSave' | 'cancel') {
    await vi.waitFor(() => expect(flows.state.saveConfirm.open).toBe(true))
    const name = flows.state.saveConfirm.documentName
    flows.answerSaveChoice(choice)
    return name
  }

  async function open(name: string, modified: boolean) {
    await flows.openBytes(PDF, name, `/docs/${name}`)
    const doc = store.activeDocument!
    if (modified) store.rotatePage(doc.id, 1, 90)
    return doc
  }

  it('a tab that is not modified closes without a question', async () => {
    const doc = await open('a.pdf', false)
    await flows.closeDocumentTab(doc.id)
    expect(store.documents).toHaveLength(0)
    expect(flows.state.saveConfirm.open).toBe(false)
  })

  it.each([
    ['dontSave', 0, 0],
    ['cancel', 1, 0],
    ['save', 0, 1],
  ] as const)(
    'closing a modified tab, "%s" leaves %i documents and writes %i files',
    async (choice, left, writes) => {
      handlers.set('write_pdf_file', () => null)
      handlers.set('write_turned_pdf_file', () => true)
      const doc = await open('a.pdf', true)
      const closing = flows.closeDocumentTab(doc.id)
      expect(await answerSave(choice)).toBe('a.pdf')
      await closing
      expect(store.documents).toHaveLength(left)
      // Turned and nothing else, it is written by the back end.
      expect(called('write_turned_pdf_file').map((a) => a.path)).toEqual(
        Array(writes).fill('/docs/a.pdf'),
      )
      expect(called('write_pdf_file')).toEqual([])
    },
  )

  it('closing a tab runs the same checks as closing the window', async () => {
    const flush = vi.fn()
    flows = createDocumentFlows({
      store,
      t: translate,
      viewer: () => ({ flushTextEditing: flush }),
    })
    hubExtensions.checkRedactionsBeforeSave = vi.fn(async () => false)
    const doc = await open('a.pdf', true)
    const closing = flows.closeDocumentTab(doc.id)
    await answerSave('save')
    await closing
    expect(flush).toHaveBeenCalled()
    expect(hubExtensions.checkRedactionsBeforeSave).toHaveBeenCalled()
    expect(store.documents).toHaveLength(1)
  })

  it('a failed save while closing asks; "Close Anyway" closes and loses the changes', async () => {
    handlers.set('write_turned_pdf_file', () => {
      throw 'Failed to write file: disk full'
    })
    answerAsks(true)
    const doc = await open('a.pdf', true)
    const closing = flows.closeDocumentTab(doc.id)
    await answerSave('save')
    await closing
    expect(dialogs()).toEqual(['Failed to save "a.pdf". Close anyway and lose changes?'])
    expect(store.documents).toHaveLength(0)
  })

  function closeEvent() {
    const event = { prevented: false, preventDefault: () => (event.prevented = true) }
    return event
  }

  it('the window closes at once without documents, and the in-app clipboard is emptied', async () => {
    store.addToClipboard({ type: 'text', content: 'x', preview: 'x' })
    const event = closeEvent()
    await flows.onCloseRequested(event)
    expect(event.prevented).toBe(false)
    expect(store.clipboardItems).toEqual([])
  })

  it('asks about each modified document in order; Save then Cancel keeps the window open', async () => {
    handlers.set('write_turned_pdf_file', () => true)
    const first = await open('first.pdf', true)
    await open('second.pdf', true)
    const event = closeEvent()
    const closing = flows.onCloseRequested(event)
    expect(await answerSave('save')).toBe('first.pdf')
    expect(await answerSave('cancel')).toBe('second.pdf')
    await closing
    expect(event.prevented).toBe(true)
    expect(called('plugin:window|close')).toHaveLength(0)
    expect(store.documents.find((d) => d.id === first.id)!.isModified).toBe(false)
    expect(store.documents[1].isModified).toBe(true)
  })

  it('when every question is answered the window is asked to close, and then passes', async () => {
    await open('a.pdf', true)
    const event = closeEvent()
    const closing = flows.onCloseRequested(event)
    await answerSave('dontSave')
    await closing
    expect(called('plugin:window|close')).toHaveLength(1)
    const again = closeEvent()
    await flows.onCloseRequested(again)
    expect(again.prevented).toBe(false)
  })

  it('an unexpected failure keeps the window open and says so', async () => {
    hubExtensions.checkRedactionsBeforeSave = async () => {
      throw new Error('redaction check broke')
    }
    await open('a.pdf', true)
    const event = closeEvent()
    const closing = flows.onCloseRequested(event)
    await answerSave('save')
    await closing
    expect(event.prevented).toBe(true)
    expect(called('plugin:window|close')).toHaveLength(0)
    expect(store.documents[0].isModified).toBe(true)
    expect(dialogs()).toEqual([
      'Vellumo could not finish closing: redaction check broke\n\nThe window stays open so that no work is lost.',
    ])
    // The next request asks again.
    const next = flows.onCloseRequested(closeEvent())
    await answerSave('cancel')
    await next
  })

  it('an office document with live markup not in its file is asked about only for an editor', async () => {
    const doc = await open('a.pdf', false)
    store.updateDocument(doc.id, {
      shared: { docId: 'o', version: 1, office: 'O', folder: '', checkedOut: false },
      isModified: false,
    })
    store.markupNotInFile = { [doc.id]: true }
    hubExtensions.officeRole = () => 'reviewer'
    expect(flows.needsSaving(store.activeDocument!)).toBe(false)
    hubExtensions.officeRole = () => 'editor'
    expect(flows.needsSaving(store.activeDocument!)).toBe(true)
  })
})
