// PDF/A export and password protection opened through the hub's dispatcher;
// the copies are made by the real back end (qpdf, Ghostscript) and checked
// with qpdf.
import { afterAll, afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'

const calls: Array<{ name: string; args?: Record<string, unknown> }> = []
const answers: Record<string, unknown> = {}
let backEnd: (name: string, args: Record<string, unknown>) => Uint8Array = () => {
  throw new Error('no back end')
}
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push({ name, args })
    if (name === 'encrypt_pdf') return backEnd(name, args!)
    if (name === 'convert_to_pdfa')
      return name in answers ? answers[name] : { data: backEnd(name, args!) }
    return name in answers ? answers[name] : null
  }),
  listen: vi.fn(async () => () => {}),
}))

const { pagesPdf, removeTempFolders, run, tempFolder } = await import('../../testing/pdfTools')
const { mountTools, until, inBody } = await import('../testHarness')
const real = await import('../backEnd')
const { ownerPasswordToSend } = await import('./copiesFlow')
const { passingNotice } = await import('../../shell/messages')

afterEach(() => {
  calls.length = 0
  for (const k of Object.keys(answers)) delete answers[k]
  document.body.innerHTML = ''
})
afterAll(removeTempFolders)

function type(selector: string, value: string): void {
  const input = inBody(selector) as HTMLInputElement
  input.value = value
  input.dispatchEvent(new Event('input'))
}
function tick(selector: string, on: boolean): void {
  const box = inBody(selector) as HTMLInputElement
  box.checked = on
  box.dispatchEvent(new Event('change'))
}
const bytesOf = (data: unknown) => data as Uint8Array
const messages = () =>
  calls
    .filter((c) => c.name.startsWith('plugin:dialog|message'))
    .map((c) => String(c.args?.message))

describe('the owner password sent', () => {
  const all = {
    userPassword: 'u',
    ownerPassword: 'o',
    allowPrinting: true,
    allowCopying: true,
    allowModification: true,
  }
  it.each([
    ['a separate owner password', all, true, 'o'],
    ['no owner password, nothing withheld', all, false, 'u'],
    ['no owner password, printing withheld', { ...all, allowPrinting: false }, false, ''],
    [
      'no owner password, nothing allowed',
      { ...all, allowPrinting: false, allowCopying: false, allowModification: false },
      false,
      '',
    ],
  ])('%s', (_, request, separate, sent) => {
    expect(ownerPasswordToSend(request, separate)).toBe(sent)
  })
})

describe.skipIf(!real.available)('password protection with the real back end', () => {
  it('saves Contract_encrypted.pdf with AES-256 and the permissions, the restrictions under a random owner password', async () => {
    backEnd = real.invokeForBytes
    answers.is_qpdf_available = true
    answers.save_pdf_dialog = '/home/user/Contract_encrypted.pdf'
    const { dispatch, flushed } = await mountTools(pagesPdf(1), 'Contract.pdf')
    await dispatch('save-encrypted')
    await until(() => !!inBody('[data-testid=encrypt-password]'))
    const save = inBody('[data-testid=encrypt-save]') as HTMLButtonElement
    type('[data-testid=encrypt-password]', 'open sesame')
    type('[data-testid=encrypt-confirm]', 'open sesamE')
    await flushPromises()
    expect(inBody('[data-testid=encrypt-mismatch]')).not.toBeNull()
    expect(save.disabled).toBe(true)
    type('[data-testid=encrypt-confirm]', 'open sesame')
    tick('[data-testid=encrypt-print]', false)
    await flushPromises()
    expect(inBody('[data-testid=encrypt-random-owner]')).not.toBeNull()
    save.click()
    save.click()
    await until(() => passingNotice.text === 'Document saved with password protection.')
    expect(calls.filter((c) => c.name === 'encrypt_pdf')).toHaveLength(1)
    expect(flushed.length).toBe(1)
    const request = calls.find((c) => c.name === 'encrypt_pdf')!.args!
    expect(request).toMatchObject({
      userPassword: 'open sesame',
      ownerPassword: '',
      allowPrinting: false,
    })
    const saved = calls.find((c) => c.name === 'save_pdf_dialog')!.args!
    expect(saved.defaultName).toBe('Contract_encrypted.pdf')
    const dir = tempFolder()
    writeFileSync(join(dir, 'c.pdf'), bytesOf(saved.data))
    const shown = run('qpdf', ['--show-encryption', '--password=open sesame', join(dir, 'c.pdf')])
    expect(shown).toMatch(/R = 6/)
    expect(shown).toMatch(/AESv3/)
    expect(shown).toMatch(/print low resolution: not allowed/)
    expect(shown).toMatch(/extract for any purpose: allowed/)
    // The user password does not open it as the owner: the restriction holds.
    expect(shown).toMatch(/User password = open sesame/)
    expect(shown).not.toMatch(/Supplied password is owner password/)
    // Said in passing, as every save is: no box to dismiss.
    expect(messages()).toEqual([])
  })

  it('exports PDF/A-2b with its XMP and output intent, the level kept for the next opening', async () => {
    backEnd = real.invokeForBytes
    answers.is_ghostscript_available = true
    answers.is_flatpak = false
    answers.save_file_dialog = '/home/user/Contract_PDFA-2B.pdf'
    const { dispatch } = await mountTools(pagesPdf(2), 'Contract.pdf')
    await dispatch('export-pdfa')
    await until(() => !!inBody('[data-testid=pdfa-level-2b]'))
    tick('[data-testid=pdfa-level-2b]', true)
    await until(() => !(inBody('[data-testid=pdfa-export]') as HTMLButtonElement).disabled)
    inBody('[data-testid=pdfa-export]')!.click()
    await until(() => !inBody('[data-testid=pdfa-modal]'), 60000)
    expect(passingNotice.text).toBe('PDF/A copy saved as “Contract_PDFA-2B.pdf”.')
    expect(messages()).toEqual([])
    const saved = calls.find((c) => c.name === 'save_file_dialog')!.args!
    expect(saved).toMatchObject({
      defaultName: 'Contract_PDFA-2B.pdf',
      filterName: 'PDF/A Document',
    })
    expect(calls.find((c) => c.name === 'convert_to_pdfa')!.args!.options).toEqual({
      conformance: '2b',
    })
    const dir = tempFolder()
    writeFileSync(join(dir, 'a.pdf'), bytesOf(saved.data))
    const json = JSON.parse(run('qpdf', ['--json=2', '--json-key=qpdf', join(dir, 'a.pdf')]))
    const objects = Object.values(json.qpdf[1]) as Array<{ value?: Record<string, unknown> }>
    const catalog = objects.find((o) => o.value?.['/Type'] === '/Catalog')!.value!
    expect(catalog['/OutputIntents']).toBeTruthy()
    expect(catalog['/Metadata']).toBeTruthy()
    const xmp = run('qpdf', [
      '--show-object=' + String(catalog['/Metadata']).replace(' R', '').replace(/ /g, ','),
      '--filtered-stream-data',
      join(dir, 'a.pdf'),
    ])
    expect(xmp).toMatch(/pdfaid:part(>|=["'])2/)
    expect(xmp).toMatch(/pdfaid:conformance(>|=["'])B/)
    await dispatch('export-pdfa')
    await until(() => !!inBody('[data-testid=pdfa-level-2b]'))
    expect((inBody('[data-testid=pdfa-level-2b]') as HTMLInputElement).checked).toBe(true)
  })
})

describe('cancelling the PDF/A export', () => {
  it('Cancel while converting stops the conversion it started and closes the dialog', async () => {
    answers.is_ghostscript_available = true
    answers.is_flatpak = false
    let finish!: (v: unknown) => void
    answers.convert_to_pdfa = new Promise((resolve) => (finish = resolve))
    const { dispatch } = await mountTools(pagesPdf(1), 'Contract.pdf')
    await dispatch('export-pdfa')
    await until(() => !(inBody('[data-testid=pdfa-export]') as HTMLButtonElement)?.disabled)
    inBody('[data-testid=pdfa-export]')!.click()
    await until(() => calls.some((c) => c.name === 'convert_to_pdfa'))
    const workId = calls.find((c) => c.name === 'convert_to_pdfa')!.args!.workId
    expect(workId).toMatch(/^[A-Za-z0-9_-]{1,64}$/)
    const cancel = inBody('[data-testid=pdfa-cancel]') as HTMLButtonElement
    expect(cancel.disabled).toBe(false)
    cancel.click()
    await flushPromises()
    expect(inBody('[data-testid=pdfa-modal]')).toBeNull()
    expect(calls.filter((c) => c.name === 'cancel_external_work').map((c) => c.args)).toEqual([
      { workId },
    ])
    // The failure the cancelled request answers is not shown, and nothing is saved.
    finish(Promise.reject('The operation was cancelled'))
    await flushPromises()
    expect(calls.some((c) => c.name === 'save_file_dialog')).toBe(false)
  })
})

describe('without the programs', () => {
  it.each([
    ['save-encrypted', 'is_qpdf_available', 'encrypt-missing', 'encrypt-save'],
    ['export-pdfa', 'is_ghostscript_available', 'pdfa-missing', 'pdfa-export'],
  ])('%s shows only the warning and a disabled button', async (action, probe, warning, button) => {
    answers[probe] = false
    const { dispatch } = await mountTools(pagesPdf(1))
    await dispatch(action)
    await until(() => !!inBody(`[data-testid=${warning}]`))
    expect((inBody(`[data-testid=${button}]`) as HTMLButtonElement).disabled).toBe(true)
  })
})
