// The compression dialog through the hub's dispatcher: the options sent,
// losses in the warning colour, Cancel while waiting stops the back end's
// work and drops the result, and
// Save As offers the "_compressed.pdf" copy.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'

const calls: Array<{ name: string; args?: Record<string, unknown> }> = []
let answer: (name: string) => unknown = () => null
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push({ name, args })
    return answer(name)
  }),
  listen: vi.fn(async () => () => {}),
}))

const { pagesPdf } = await import('../../testing/pdfTools')
const { mountTools, until, inBody } = await import('../testHarness')
const { defaultOptions, optionsToSend } = await import('./compressionOptions')
const { sizeText } = await import('../sizeText')
const { passingNotice } = await import('../../shell/messages')

afterEach(() => {
  calls.length = 0
  document.body.innerHTML = ''
  localStorage.clear()
})

const sizes = {
  images: 0,
  fonts: 100,
  content: 900,
  attachments: 0,
  metadata: 0,
  structure: 24,
  total: 1024,
}
const features = {
  pages: 2,
  form_fields: 3,
  comments: 1,
  links: 0,
  bookmarks: 0,
  layers: 0,
  attachments: 0,
  scripts: 0,
  tagged: true,
}
const report = {
  original_size: 2048,
  compressed_size: 1024,
  before: { ...sizes, total: 2048, content: 1924 },
  after: sizes,
  features_before: features,
  features_after: { ...features, comments: 0, tagged: false },
  log: [
    { code: 'annotations_lost', count: null, value: null },
    { code: 'object_streams', count: null, value: null },
    { code: 'something_new', count: 2, value: null },
  ],
  lost: { comments: 1, form_fields: 0, links: 0, form: false },
}

describe('options sent', () => {
  it.each([
    [
      'lossless leaves resolutions and quality to the preset',
      { preset: 'lossless', color_dpi: 150, jpeg_quality: 'low' },
      { color_dpi: null, jpeg_quality: null, merge_layers: false },
    ],
    [
      'a lossy preset always merges layers',
      { preset: 'screen', color_dpi: 0 },
      { color_dpi: 0, jpeg_quality: null, merge_layers: true },
    ],
    [
      'greyscale merges layers even when lossless',
      { preset: 'lossless', color_conversion: 'gray' },
      { merge_layers: true },
    ],
  ] as const)('%s', (_, held, sent) => {
    const out = optionsToSend({ ...defaultOptions(), ...held } as never)
    expect(out).toMatchObject(sent)
    expect(Object.keys(out)).toHaveLength(18)
  })
})

describe('the compression dialog', () => {
  it('shows the report with losses in the warning colour and saves the copy', async () => {
    answer = (name) =>
      name === 'is_ghostscript_available'
        ? true
        : name === 'compress_pdf'
          ? { data: new Uint8Array([37, 80, 68, 70]), report }
          : name === 'save_pdf_dialog'
            ? '/home/user/Big_compressed.pdf'
            : null
    const { dispatch } = await mountTools(pagesPdf(2), 'Big.pdf')
    await dispatch('compress')
    const go = () => inBody('[data-testid=compress-go]') as HTMLButtonElement
    await until(() => !!go() && !go().disabled)
    go().click()
    await until(() => !!inBody('[data-testid=compress-summary]'))
    expect(inBody('[data-testid=compress-summary]')!.textContent).toBe(
      '2.0 KB → 1.0 KB, 50% smaller',
    )
    const lines = [...inBody('[data-testid=compress-log]')!.querySelectorAll('li')]
    expect(lines.map((l) => [l.textContent, l.classList.contains('warning')])).toEqual([
      ['Comments and form fields could not be put back, as the number of pages changed', true],
      ['File structure compacted', false],
      ['something_new', false],
    ])
    const sent = calls.find((c) => c.name === 'compress_pdf')!.args!
    expect(sent.data).toBeInstanceOf(Uint8Array)
    expect(JSON.parse(localStorage.getItem('Vellumo_compress_options')!).preset).toBe('ebook')
    inBody('[data-testid=compress-save]')!.click()
    await until(() => calls.some((c) => c.name === 'save_pdf_dialog'))
    expect(calls.find((c) => c.name === 'save_pdf_dialog')!.args!.defaultName).toBe(
      'Big_compressed.pdf',
    )
  })

  it("shows the size of the document's file, not of the bytes written anew", async () => {
    // A 41,401-byte file: the bytes sent are written anew, 36,557 of them.
    answer = (name) =>
      name === 'is_ghostscript_available'
        ? true
        : name === 'file_size'
          ? 41401
          : name === 'compress_pdf'
            ? {
                data: new Uint8Array(30720),
                report: { ...report, original_size: 36557, compressed_size: 30720 },
              }
            : name === 'save_pdf_dialog'
              ? '/home/user/Big_compressed.pdf'
              : null
    const { dispatch } = await mountTools(pagesPdf(2), 'Big.pdf')
    await dispatch('compress')
    const size = () => inBody('[data-testid=compress-current-size]')?.textContent
    await until(() => size() !== '…')
    expect(size()).toBe('40.4 KB')
    expect(calls.find((c) => c.name === 'file_size')!.args).toEqual({ path: '/home/user/Big.pdf' })
    const go = inBody('[data-testid=compress-go]') as HTMLButtonElement
    await until(() => !go.disabled)
    go.click()
    await until(() => !!inBody('[data-testid=compress-summary]'))
    expect(inBody('[data-testid=compress-summary]')!.textContent).toBe(
      '40.4 KB → 30.0 KB, 26% smaller',
    )
    inBody('[data-testid=compress-save]')!.click()
    // The save is told once, in passing: no second box repeats the sizes.
    await until(() => passingNotice.text !== '')
    expect(passingNotice.text).toBe('Saved “Big_compressed.pdf”.')
    expect(calls.some((c) => c.name === 'plugin:dialog|message')).toBe(false)
  })

  it('a document with unsaved changes shows the size of what is compressed', async () => {
    answer = (name) =>
      name === 'is_ghostscript_available' ? true : name === 'file_size' ? 41401 : null
    const { dispatch, store, doc } = await mountTools(pagesPdf(2), 'Big.pdf')
    store.updateDocument(doc().id, { isModified: true })
    await dispatch('compress')
    const go = () => inBody('[data-testid=compress-go]') as HTMLButtonElement
    await until(() => !!go() && !go().disabled)
    go().click()
    await until(() => calls.some((c) => c.name === 'compress_pdf'))
    const sent = calls.find((c) => c.name === 'compress_pdf')!.args!.data as Uint8Array
    expect(inBody('[data-testid=compress-current-size]')!.textContent).toBe(sizeText(sent.length))
    expect(calls.some((c) => c.name === 'file_size')).toBe(false)
  })

  it('Cancel while compressing stops the work it started and drops the late result', async () => {
    let finish!: (v: unknown) => void
    answer = (name) =>
      name === 'is_ghostscript_available'
        ? true
        : name === 'compress_pdf'
          ? new Promise((resolve) => (finish = resolve))
          : null
    const { dispatch } = await mountTools(pagesPdf(1))
    await dispatch('compress')
    const go = () => inBody('[data-testid=compress-go]') as HTMLButtonElement
    await until(() => !!go() && !go().disabled)
    go().click()
    await until(() => calls.some((c) => c.name === 'compress_pdf'))
    const workId = calls.find((c) => c.name === 'compress_pdf')!.args!.workId
    expect(workId).toMatch(/^[A-Za-z0-9_-]{1,64}$/)
    expect(inBody('[data-testid=compress-modal]')!.textContent).toContain(
      'Cancel stops the work at once',
    )
    inBody('[data-testid=compress-cancel]')!.click()
    await flushPromises()
    expect(inBody('[data-testid=compress-modal]')).toBeNull()
    expect(calls.filter((c) => c.name === 'cancel_external_work').map((c) => c.args)).toEqual([
      { workId },
    ])
    finish({ data: new Uint8Array([1]), report })
    await flushPromises()
    expect(inBody('[data-testid=compress-summary]')).toBeNull()
    expect(calls.some((c) => c.name === 'save_pdf_dialog')).toBe(false)
  })

  it('without Ghostscript only Lossless can be chosen', async () => {
    answer = (name) => (name === 'is_ghostscript_available' ? false : null)
    const { dispatch } = await mountTools(pagesPdf(1))
    await dispatch('compress')
    await until(() => !!inBody('.warning-box'))
    expect((inBody('[data-testid=compress-preset-screen]') as HTMLInputElement).disabled).toBe(true)
    expect((inBody('[data-testid=compress-preset-lossless]') as HTMLInputElement).checked).toBe(
      true,
    )
  })
})
