// Printing: the page choice, and the portal route opened through the hub's
// dispatcher (Ctrl+P's action): the chosen pages reach finish_print_portal,
// a second request while one runs is ignored, failures release the job.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { PDFDocument } from 'pdf-lib'

const calls: Array<{ name: string; args?: Record<string, unknown> }> = []
let portal: (name: string) => unknown = () => null
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push({ name, args })
    return portal(name)
  }),
  listen: vi.fn(async () => () => {}),
}))

const { pagesPdf, run, tempFolder } = await import('../../testing/pdfTools')
const { mountTools, until, inBody } = await import('../testHarness')
const { pagePreview, parsePageSelection } = await import('./printService')

afterEach(() => {
  calls.length = 0
  document.body.innerHTML = ''
  vi.restoreAllMocks()
})

describe('page choice', () => {
  it.each([
    ['3-1', 3, []],
    ['0, 5', 3, []],
    ['2-99', 5, [2, 3, 4, 5]],
    ['1,1,2', 5, [1, 2]],
    ['2a, 4-5x', 5, [2, 4, 5]],
  ])('%s of %i pages', (text, n, pages) => {
    expect(parsePageSelection(text, n)).toEqual(pages)
  })

  it.each([
    [[], 10, 'printModal.noPagesSelected'],
    [[1, 2, 3], 3, 'printModal.allPagesPreview'],
    [[4], 10, 'printModal.singlePagePreview'],
    [[1, 3, 5, 7], 10, 'printModal.pagesListPreview'],
    [[1, 2, 3, 4, 5, 6, 7], 10, 'printModal.pagesCountSelected'],
  ])('%o of %i reads %s', (pages, count, key) => {
    expect(pagePreview(pages, count).key).toBe(key)
  })
})

const bytesOf = (data: unknown) => data as Uint8Array
const messages = () =>
  calls
    .filter((c) => c.name.startsWith('plugin:dialog|message'))
    .map((c) => String(c.args?.message))

describe('the desktop print dialog route', () => {
  const onLinux = () => vi.spyOn(navigator, 'platform', 'get').mockReturnValue('Linux x86_64')

  it('prints the pages chosen in the print dialog, once for two requests', async () => {
    onLinux()
    let answer!: (v: unknown) => void
    portal = (name) =>
      name === 'prepare_print_portal' ? new Promise((resolve) => (answer = resolve)) : null
    const { dispatch } = await mountTools(pagesPdf(4))
    await dispatch('print')
    await dispatch('print')
    expect(calls.filter((c) => c.name === 'prepare_print_portal')).toHaveLength(1)
    expect(calls.find((c) => c.name === 'prepare_print_portal')!.args).toEqual({ pageCount: 4 })
    answer({ cancelled: false, fallback: false, pages: [2, 4, 9] })
    await until(() => calls.some((c) => c.name === 'finish_print_portal'))
    const bytes = bytesOf(calls.find((c) => c.name === 'finish_print_portal')!.args!.data)
    const dir = tempFolder()
    const path = `${dir}/p.pdf`
    await import('node:fs').then((fs) => fs.writeFileSync(path, bytes))
    expect(run('pdftotext', [path, '-']).match(/Page \d/g)).toEqual(['Page 2', 'Page 4'])
    expect((await PDFDocument.load(bytes)).getPageCount()).toBe(2)
  })

  it.each([
    ['a cancelled dialog', { cancelled: true, fallback: false, pages: [] }, [], false],
    [
      'pages that do not exist',
      { cancelled: false, fallback: false, pages: [7] },
      ['cancel_print_portal'],
      false,
    ],
  ])('%s prints nothing', async (_, reply, after, error) => {
    onLinux()
    portal = (name) => (name === 'prepare_print_portal' ? reply : null)
    const { dispatch } = await mountTools(pagesPdf(2))
    await dispatch('print')
    await until(() => calls.some((c) => c.name === 'prepare_print_portal'))
    await new Promise((r) => setTimeout(r, 50))
    const later = calls
      .map((c) => c.name)
      .filter((n) => n.includes('portal') && n !== 'prepare_print_portal')
    expect(later).toEqual(after)
    expect(messages().length > 0).toBe(error)
  })

  it('offers to apply redaction marks first: applied, the covered words are not in the copy', async () => {
    onLinux()
    const { setPageBurner } = await import('../redaction/applyRedactions')
    const { overSecret, popplerPageBurner, wordsPdf } = await import('../../testing/redaction')
    const { annotation } = await import('../../testing/records')
    setPageBurner(popplerPageBurner())
    portal = (name) =>
      name === 'prepare_print_portal'
        ? { cancelled: false, fallback: false, pages: [] }
        : name === 'plugin:dialog|ask'
    const { dispatch, store, doc } = await mountTools(wordsPdf(2))
    store.addAnnotation(doc().id, annotation('redaction', { pageNumber: 2, ...overSecret }))
    await dispatch('print')
    await until(() => calls.some((c) => c.name === 'finish_print_portal'))
    setPageBurner(null)
    const names = calls.map((c) => c.name)
    expect(names.indexOf('plugin:dialog|ask')).toBeLessThan(names.indexOf('prepare_print_portal'))
    expect(calls.find((c) => c.name === 'plugin:dialog|ask')!.args!.noLabel).toBe(
      'Print without applying',
    )
    const bytes = bytesOf(calls.find((c) => c.name === 'finish_print_portal')!.args!.data)
    const path = `${tempFolder()}/p.pdf`
    await import('node:fs').then((fs) => fs.writeFileSync(path, bytes))
    expect(run('pdftotext', [path, '-']).split(/\s+/).filter(Boolean)).toEqual([
      'Secret',
      '1',
      'Public',
      '1',
    ])
  })

  it('refuses an XFA form with its own message before any dialog', async () => {
    onLinux()
    portal = (name) =>
      name === 'prepare_print_portal' ? { cancelled: false, fallback: false, pages: [] } : null
    const { dispatch, store, doc } = await mountTools(pagesPdf(2))
    store.updateDocument(doc().id, { isXfa: true })
    await dispatch('print')
    await until(() => messages().length > 0)
    expect(messages()).toEqual(['Error printing: This form could not be prepared for printing.'])
    expect(calls.some((c) => c.name.includes('portal'))).toBe(false)
  })
})

describe("the program's own print dialog", () => {
  it('lists the printers, previews the pages and prints the copy with print_pdf', async () => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue('Win32')
    portal = (name) =>
      name === 'list_printers'
        ? [
            { name: 'office', is_default: false, description: '' },
            { name: 'pdf', is_default: true, description: 'Virtual' },
          ]
        : null
    const { dispatch } = await mountTools(pagesPdf(5))
    await dispatch('print')
    await until(() => !!inBody('#printer-select'))
    expect((inBody('#printer-select') as HTMLSelectElement).value).toBe('pdf')
    const custom = inBody('[data-testid=print-custom]') as HTMLInputElement
    custom.checked = true
    custom.dispatchEvent(new Event('change'))
    await until(() => !!inBody('[data-testid=print-custom-text]'))
    const text = inBody('[data-testid=print-custom-text]') as HTMLInputElement
    text.value = '4-2'
    text.dispatchEvent(new Event('input'))
    await until(() => inBody('[data-testid=print-preview]')!.textContent === 'No pages selected')
    expect((inBody('[data-testid=print-submit]') as HTMLButtonElement).disabled).toBe(true)
    text.value = '2-3'
    text.dispatchEvent(new Event('input'))
    await until(() => inBody('[data-testid=print-preview]')!.textContent === 'Pages 2, 3')
    inBody('[data-testid=print-submit]')!.click()
    await until(() => calls.some((c) => c.name === 'print_pdf'))
    const job = calls.find((c) => c.name === 'print_pdf')!.args!
    expect(job.printer).toBe('pdf')
    expect(job.copies).toBe(1)
    expect((await PDFDocument.load(job.data as Uint8Array)).getPageCount()).toBe(2)
  })

  it.each([
    ['Win32', 'Settings → Bluetooth & devices'],
    ['MacIntel', 'System Settings → Printers & Scanners'],
    ['FreeBSD amd64', 'Make sure CUPS is installed'],
  ])('with no printer on %s, says where to add one there', async (platform, hint) => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue(platform)
    portal = (name) => (name === 'list_printers' ? [] : null)
    const { dispatch } = await mountTools(pagesPdf(1))
    await dispatch('print')
    await until(() => !!inBody('[data-testid=print-none]'))
    expect(inBody('[data-testid=print-none]')!.textContent).toContain(hint)
    if (!platform.startsWith('FreeBSD'))
      expect(inBody('[data-testid=print-none]')!.textContent).not.toContain('CUPS')
  })

  it.each([
    ['5000', 999],
    ['999', 999],
    ['2.7', 2],
    ['0', 1],
    ['', 1],
  ])('prints %j copies as %i', async (asked, copies) => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue('Win32')
    portal = (name) =>
      name === 'list_printers' ? [{ name: 'pdf', is_default: true, description: '' }] : null
    const { dispatch } = await mountTools(pagesPdf(1))
    await dispatch('print')
    await until(() => !!inBody('#copies-input'))
    const box = inBody('#copies-input') as HTMLInputElement
    box.value = asked
    box.dispatchEvent(new Event('input'))
    box.dispatchEvent(new Event('change'))
    await until(() => box.value === String(copies))
    inBody('[data-testid=print-submit]')!.click()
    await until(() => calls.some((c) => c.name === 'print_pdf'))
    expect(calls.find((c) => c.name === 'print_pdf')!.args!.copies).toBe(copies)
  })
})

describe('a long printable copy', () => {
  it('shows its progress, and Cancel drops the copy and releases the prepared job', async () => {
    portal = (name) =>
      name === 'prepare_print_portal' ? { cancelled: false, fallback: false, pages: [] } : null
    const { store } = await mountTools(pagesPdf(2))
    const { createPrintFlow } = await import('./printFlow')
    let release!: () => void
    const slowCopy = () =>
      new Promise<Uint8Array>((resolve) => (release = () => resolve(new Uint8Array([1]))))
    const flow = createPrintFlow(
      { store, t: (k) => k, flushTextEditing: () => {} },
      slowCopy,
      () => true,
    )
    flow.printDocument()
    await until(() => flow.state.progress, 3000)
    flow.cancel()
    release()
    await until(() => !flow.state.busy)
    expect(calls.map((c) => c.name).filter((n) => n.includes('portal'))).toEqual([
      'prepare_print_portal',
      'cancel_print_portal',
    ])
    expect(messages()).toEqual([])
  })
})

describe('printing an XFA form', () => {
  it('shows the page being pictured, and Cancel stops between pages', async () => {
    portal = (name) =>
      name === 'prepare_print_portal' ? { cancelled: false, fallback: false, pages: [] } : null
    const { store, doc } = await mountTools(pagesPdf(4))
    store.updateDocument(doc().id, { isXfa: true })
    const { createPrintFlow } = await import('./printFlow')
    const pictured: number[] = []
    let next!: () => void
    const viewer = {
      async printableXfa(
        _id: string,
        indexes: number[] = [],
        cancelled?: () => boolean,
        progress?: (done: number, total: number) => void,
      ) {
        for (const [n, index] of indexes.entries()) {
          if (cancelled?.()) throw new Error('cancelled')
          await new Promise<void>((resolve) => (next = resolve))
          pictured.push(index)
          progress?.(n + 1, indexes.length)
        }
        return new Uint8Array([1])
      },
    }
    const flow = createPrintFlow(
      { store, t: (k) => k, flushTextEditing: () => {} },
      undefined,
      () => true,
      () => viewer,
    )
    flow.printDocument()
    await until(() => flow.state.progress, 3000)
    expect([flow.state.page, flow.state.pages]).toEqual([1, 4])
    next()
    await until(() => flow.state.page === 2)
    next()
    await until(() => flow.state.page === 3)
    flow.cancel()
    next()
    await until(() => !flow.state.busy)
    expect(pictured).toEqual([0, 1, 2])
    expect([flow.state.page, flow.state.pages]).toEqual([0, 0])
    expect(calls.map((c) => c.name).filter((n) => n.includes('portal'))).toEqual([
      'prepare_print_portal',
      'cancel_print_portal',
    ])
    expect(messages()).toEqual([])
  })
})
