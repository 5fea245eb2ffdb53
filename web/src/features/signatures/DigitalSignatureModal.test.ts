// The signature dialog opened through the hub's dispatcher: the list of
// checked signatures (PDF text shown as text), signing a copy and its failures.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { flushPromises } from '@vue/test-utils'

const calls: Array<{ name: string; args?: Record<string, unknown> }> = []
let certificate: Uint8Array = new Uint8Array()
let saveAnswer: string | null = '/home/user/report_signed.pdf'
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push({ name, args })
    if (name === 'open_certificate_dialog')
      return { path: '/home/user/me.p12', data: Array.from(certificate) }
    if (name === 'save_pdf_dialog') return saveAnswer
    return null
  }),
  listen: vi.fn(async () => () => {}),
}))

const { pagesPdf, tempFolder, removeTempFolders } = await import('../../testing/pdfTools')
const { mountTools, until, inBody } = await import('../testHarness')
const { signPdf, validateSignatures } = await import('./pdfSign')
const { passingNotice } = await import('../../shell/messages')

function makeP12(cn: string): Uint8Array {
  const dir = tempFolder()
  execFileSync(
    'openssl',
    [
      'req',
      '-x509',
      '-newkey',
      'rsa:2048',
      '-nodes',
      '-keyout',
      'k.pem',
      '-out',
      'c.pem',
      '-subj',
      `/CN=${cn}`,
      '-days',
      '3',
    ],
    { cwd: dir, stdio: 'pipe' },
  )
  execFileSync(
    'openssl',
    [
      'pkcs12',
      '-export',
      '-inkey',
      'k.pem',
      '-in',
      'c.pem',
      '-out',
      'c.p12',
      '-passout',
      'pass:pw',
    ],
    { cwd: dir, stdio: 'pipe' },
  )
  return new Uint8Array(readFileSync(join(dir, 'c.p12')))
}

afterEach(() => {
  calls.length = 0
  document.body.innerHTML = ''
})

const messages = () =>
  calls
    .filter((c) => c.name.startsWith('plugin:dialog|message'))
    .map((c) => String(c.args?.message))

describe('the digital signature dialog', () => {
  it('lists a signature with the signer name as text and a neutral status', async () => {
    const hostile = '<img src=x onerror=alert(1)>'
    const signed = await signPdf(pagesPdf(1), { p12Data: makeP12(hostile), password: 'pw' })
    const { dispatch } = await mountTools(signed)
    expect(await dispatch('digital-signature')).toBe(true)
    await until(() => !!inBody('[data-testid=signature-item]'))
    const item = inBody('[data-testid=signature-item]')!
    expect(item.querySelector('strong')!.textContent).toBe(hostile)
    expect(item.querySelector('img')).toBeNull()
    expect(item.classList.contains('neutral')).toBe(true)
    expect(inBody('[data-testid=signature-status]')!.textContent).toBe(
      "Unchanged since signing; the signer's identity is not verified.",
    )
    expect(inBody('[data-testid=sign-resign-warning]')).not.toBeNull()
  })

  it('signs a copy under the name with "_signed.pdf" and never replaces the document', async () => {
    certificate = makeP12('Ana Signer')
    const { dispatch, doc, flushed } = await mountTools(pagesPdf(2), 'Report.PDF')
    const before = doc().data
    await dispatch('digital-signature')
    await until(() => !!inBody('[data-testid=sign-none]'))
    const submit = inBody('[data-testid=sign-submit]') as HTMLButtonElement
    expect(submit.disabled).toBe(true)
    inBody('[data-testid=sign-choose-cert]')!.click()
    await until(() => !submit.disabled)
    const password = inBody('[data-testid=sign-password]') as HTMLInputElement
    password.value = 'pw'
    password.dispatchEvent(new Event('input'))
    // No visible stamp: the copy is signed at once (placing it is the window test's).
    ;(inBody('[data-testid=sign-stamp]') as HTMLInputElement).click()
    await flushPromises()
    submit.click()
    await until(() => calls.some((c) => c.name === 'save_pdf_dialog'))
    await until(() => passingNotice.text === 'Signed copy saved.')
    const save = calls.find((c) => c.name === 'save_pdf_dialog')!
    expect(save.args!.defaultName).toBe('Report_signed.pdf')
    const bytes = save.args!.data as Uint8Array
    const [check] = await validateSignatures(bytes)
    expect(check).toMatchObject({ status: 'intact', signerName: 'Ana Signer' })
    expect(messages()).toEqual([])
    expect(flushed.length).toBe(1)
    expect(doc().data).toBe(before)
    expect(inBody('[data-testid=signature-modal]')).toBeNull()
  })

  it('says a wrong password in the catalogue words and keeps the dialog open', async () => {
    certificate = makeP12('Ana Signer')
    const { dispatch } = await mountTools(pagesPdf(1))
    await dispatch('digital-signature')
    inBody('[data-testid=sign-choose-cert]')!.click()
    const submit = inBody('[data-testid=sign-submit]') as HTMLButtonElement
    await until(() => !submit.disabled)
    submit.click()
    await until(() => messages().length > 0)
    expect(messages()).toEqual([
      'Signing failed: The password is wrong, or the certificate file is damaged.',
    ])
    expect(calls.some((c) => c.name === 'save_pdf_dialog')).toBe(false)
    expect(inBody('[data-testid=signature-modal]')).not.toBeNull()
  })
})

afterEach(() => void (saveAnswer = '/home/user/report_signed.pdf'))
process.on('exit', removeTempFolders)
