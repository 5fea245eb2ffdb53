import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'

const invoke = vi.fn(async (_name: string, _args?: unknown): Promise<unknown> => null)
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: (n: string, a?: unknown) => invoke(n, a),
  listen: vi.fn(),
}))

const { createInterfaceI18n } = await import('../../i18n')
const { default: RecoveryModal } = await import('../recovery/RecoveryModal.vue')
const { default: DefaultAppModal } = await import('../defaultApp/DefaultAppModal.vue')
const { default: UpdateAvailableModal } = await import('../update/UpdateAvailableModal.vue')
const { default: AboutModal } = await import('../update/AboutModal.vue')
const { default: ProblemReportModal } = await import('../diagnostics/ProblemReportModal.vue')
const { default: PreferencesModal } = await import('../preferences/PreferencesModal.vue')
const { useAppStore } = await import('../../store/app')

const mounted: VueWrapper[] = []
function open<T>(component: T, props: Record<string, unknown> = {}) {
  const w = mount(component as never, {
    props: { isOpen: true, ...props } as never,
    attachTo: document.body,
    global: { plugins: [createInterfaceI18n('en')] },
  }) as VueWrapper
  mounted.push(w)
  return w
}
const find = (s: string) => document.body.querySelector<HTMLElement>(s)
const all = (s: string) => [...document.body.querySelectorAll<HTMLElement>(s)]
const text = () => document.body.textContent ?? ''
const buttons = () => all('.modal-footer button').map((b) => b.textContent!.trim())

beforeEach(() => {
  setActivePinia(createPinia())
  invoke.mockReset()
  invoke.mockResolvedValue(null)
  localStorage.clear()
})
afterEach(() => {
  for (const w of mounted.splice(0)) w.unmount()
  document.body.innerHTML = ''
})

describe('RecoveryModal', () => {
  const entries = [
    { session: 's', doc_id: 'a', name: 'A.pdf', path: '/home/u/A.pdf', saved_at: 1700000000000 },
    { session: 's', doc_id: 'b', name: 'B.pdf', path: null, saved_at: 0 },
  ]
  it('ticks every entry, restores the ticked ones and reports the unticked', async () => {
    const w = open(RecoveryModal, { entries })
    expect(text()).toContain('to 2 documents')
    expect(text()).toContain('Never saved')
    expect(text()).toMatch(/Last changed .*2023/)
    expect(buttons()).toEqual(['Not Now', 'Discard All', 'Restore 2'])
    all('input[type=checkbox]')[1].click()
    await flushPromises()
    find('[data-action=restore]')!.click()
    expect(w.emitted('restore')).toEqual([[[entries[0]], [entries[1]]]])
    all('input[type=checkbox]')[0].click()
    await flushPromises()
    expect((find('[data-action=restore]') as HTMLButtonElement).disabled).toBe(true)
    find('.modal-close')!.click()
    expect(w.emitted('later')).toHaveLength(1)
  })
})

describe('DefaultAppModal', () => {
  it.each([
    [
      { kind: 'linux', isDefault: false, canSet: true },
      true,
      ["Don't Ask Again", 'Not Now', 'Make Default'],
    ],
    [{ kind: 'linux', isDefault: false, canSet: true }, false, ['Close', 'Make Default']],
    [{ kind: 'linux', isDefault: true, canSet: true }, false, ['Close']],
    [{ kind: 'other', isDefault: null, canSet: false }, false, ['Close']],
    [
      { kind: 'windows', isDefault: false, canSet: false },
      true,
      ["Don't Ask Again", 'Not Now', 'Open Settings'],
    ],
  ])('status %j offered %s shows %j', (status, offered, expected) => {
    open(DefaultAppModal, { status, offered })
    expect(buttons()).toEqual(expected)
  })

  it('shows the steps when it cannot act, and the flatpak note', () => {
    open(DefaultAppModal, { status: { kind: 'flatpak', isDefault: null, canSet: false } })
    expect(all('.steps li').map((l) => l.textContent)).toEqual([
      'In your file manager, right-click any PDF and choose Properties or Open With.',
      'Choose Vellumo from the list of applications.',
      'Choose Set as default (or Always use for this file type).',
    ])
    expect(text()).toContain('Flatpak apps are kept apart')
  })

  it('makes the program the default, and keeps the button after a failure', async () => {
    invoke.mockRejectedValueOnce('Could not set the default PDF app: xdg-mime failed')
    open(DefaultAppModal, { status: { kind: 'linux', isDefault: false, canSet: true } })
    find('[data-action=make-default]')!.click()
    await flushPromises()
    expect(find('[role=alert]')!.textContent).toBe(
      'Could not make Vellumo the default: Could not set the default PDF app: xdg-mime failed',
    )
    expect(buttons()).toContain('Make Default')
    invoke.mockResolvedValueOnce('done')
    find('[data-action=make-default]')!.click()
    await flushPromises()
    expect(text()).toContain('Done. PDFs now open in Vellumo.')
    expect(buttons()).toEqual(['Close'])
    expect(invoke).toHaveBeenLastCalledWith('make_default_pdf_app', undefined)
  })
})

describe('UpdateAvailableModal', () => {
  const props = {
    currentVersion: '2.5.0',
    latestVersion: '2.5.1',
    downloadUrl: 'https://vellumo.app/get',
    notes: 'One\nTwo',
    isLinux: true,
  }

  it('shows both versions and the notes, and opens an https download before reporting it', async () => {
    const w = open(UpdateAvailableModal, props)
    expect(find('[data-testid=update-notes]')!.textContent).toBe('One\nTwo')
    expect(text()).toContain('package repository')
    find('[data-action=download]')!.click()
    await flushPromises()
    expect(invoke).toHaveBeenCalledWith('plugin:opener|open_url', {
      url: 'https://vellumo.app/get',
    })
    expect(w.emitted('download')).toHaveLength(1)
  })

  it.each(['http://vellumo.app/get', 'file:///tmp/x', 'javascript:alert(1)'])(
    'never opens the download address %j',
    async (downloadUrl) => {
      const w = open(UpdateAvailableModal, { ...props, downloadUrl })
      find('[data-action=download]')!.click()
      await flushPromises()
      expect(invoke.mock.calls.map((c) => c[0])).toEqual(['plugin:dialog|message'])
      expect(w.emitted('download')).toBeUndefined()
    },
  )

  it('offers only "Remind Me Later" when updated through the package manager; no notes box without notes', () => {
    const w = open(UpdateAvailableModal, { ...props, notes: '', viaRepo: true })
    expect(buttons()).toEqual(['Remind Me Later'])
    expect(find('[data-testid=update-notes]')).toBeNull()
    expect(find('.message strong')!.textContent).toBe('apt')
    find('[data-action=remind-later]')!.click()
    expect(w.emitted('remindLater')).toHaveLength(1)
  })

  it('an empty download address opens nothing and still reports the download', async () => {
    const w = open(UpdateAvailableModal, { ...props, downloadUrl: '' })
    find('[data-action=download]')!.click()
    await flushPromises()
    expect(invoke).not.toHaveBeenCalled()
    expect(w.emitted('download')).toHaveLength(1)
  })
})

describe('AboutModal', () => {
  it('asks the version once, shows "..." meanwhile and "—" after a failure', async () => {
    let answer!: (v: string) => void
    invoke.mockImplementationOnce(() => new Promise((r) => (answer = r as never)))
    const w = open(AboutModal)
    expect(find('[data-testid=about-version]')!.textContent).toBe('Version ...')
    answer('2.5.0')
    await flushPromises()
    expect(find('[data-testid=about-version]')!.textContent).toBe('Version 2.5.0')
    await w.setProps({ isOpen: false })
    await w.setProps({ isOpen: true })
    expect(invoke).toHaveBeenCalledTimes(1)
    expect(all('.features li')).toHaveLength(11)

    invoke.mockRejectedValueOnce('no')
    const failing = open(AboutModal)
    await flushPromises()
    expect(all('[data-testid=about-version]')[1].textContent).toBe('Version —')
    failing.unmount()
  })
})

describe('ProblemReportModal', () => {
  function backEnd(clipboard: boolean) {
    const written: string[] = []
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: {
        writeText: async (t: string) => {
          if (!clipboard) throw new Error('refused')
          written.push(t)
        },
      },
    })
    invoke.mockImplementation(async (name: string, args?: unknown) => {
      if (name === 'get_app_version') return '2.5.0'
      if (name === 'problem_report') return '== This computer ==\nproduct: Vellumo 2.5.0\n'
      if (name === 'save_file_dialog')
        return (args as { defaultName: string }).defaultName === 'Vellumo-problem-report.txt'
          ? '/home/u/r.txt'
          : null
      return null
    })
    return written
  }

  it('copies, saves and mails the report with its sections', async () => {
    const written = backEnd(true)
    open(ProblemReportModal)
    await flushPromises()
    const area = find('#problem-description') as HTMLTextAreaElement
    area.value = '  It crashed  '
    area.dispatchEvent(new Event('input'))
    await flushPromises()
    find('[data-action=copy]')!.click()
    await flushPromises()
    expect(written[0]).toMatch(
      /^Vellumo 2\.5\.0 · \w[\w ]*\n\n== What happened ==\nIt crashed\n\n== This computer ==\n/,
    )
    expect(find('[role=status]')!.textContent).toBe('The full report is on your clipboard.')

    find('[data-action=save]')!.click()
    await flushPromises()
    const [, saveArgs] = invoke.mock.calls.find((c) => c[0] === 'save_file_dialog')!
    expect(saveArgs).toMatchObject({ filterName: 'Text', extensions: ['txt'] })
    expect(new TextDecoder().decode((saveArgs as { data: Uint8Array }).data)).toBe(written[0])
    expect(find('[role=status]')!.textContent).toBe(
      'Saved to /home/u/r.txt. Attach it to your email.',
    )

    find('[data-action=email]')!.click()
    await flushPromises()
    const [, mail] = invoke.mock.calls.find((c) => c[0] === 'plugin:opener|open_url')!
    const body = decodeURIComponent((mail as { url: string }).url.split('&body=')[1])
    expect(body).toContain(
      'It crashed\n\n[The full report is on your clipboard. Please paste it here.]\n\n',
    )
  })

  it('still mails without the paste line when the clipboard refuses; the support page when mail fails', async () => {
    backEnd(false)
    const base = invoke.getMockImplementation()!
    invoke.mockImplementation(async (name: string, args?: unknown) => {
      if (name === 'plugin:opener|open_url' && (args as { url: string }).url.startsWith('mailto:'))
        throw 'no mail program'
      return base(name, args)
    })
    open(ProblemReportModal)
    await flushPromises()
    find('[data-action=email]')!.click()
    await flushPromises()
    expect(find('[role=status]')!.textContent).toBe(
      'The report could not be copied. Save it instead and attach the file.',
    )
    const urls = invoke.mock.calls
      .filter((c) => c[0] === 'plugin:opener|open_url')
      .map((c) => (c[1] as { url: string }).url)
    expect(decodeURIComponent(urls[0])).not.toContain('paste it here')
    expect(urls[1]).toBe('https://vellumo.app/support')
  })
})

describe('PreferencesModal', () => {
  it('opens on Appearance and sets the theme at once', async () => {
    const store = useAppStore()
    const w = open(PreferencesModal)
    find('[data-section=documents]')!.click()
    await flushPromises()
    await w.setProps({ isOpen: false })
    await w.setProps({ isOpen: true })
    expect(find('[aria-selected=true]')!.dataset.section).toBe('appearance')
    ;(all('input[name=preferences-theme]')[2] as HTMLInputElement).click()
    await flushPromises()
    expect(store.themePreference).toBe('dark')
    expect(localStorage.getItem('Vellumo_theme')).toBe('dark')
  })

  it('lists a stored zoom and recent-file limit beside the standard choices', async () => {
    const store = useAppStore()
    store.setDefaultZoom(1.1)
    store.setRecentFilesLimit(12)
    open(PreferencesModal, { section: 'documents' })
    await flushPromises()
    const zoom = all('[data-setting=default-zoom] option').map((o) => o.textContent!.trim())
    expect(zoom).toEqual([
      'Fit Width',
      'Fit Page',
      '50%',
      '75%',
      '100%',
      '110%',
      '125% (standard)',
      '150%',
      '175%',
      '200%',
      '300%',
    ])
    const recent = all('[data-setting=recent-count] option').map((o) => o.textContent!.trim())
    expect(recent).toEqual(['None', '5', '10', '12', '15', '20', '30'])
    const select = find('[data-setting=recent-count]') as HTMLSelectElement
    select.value = '0'
    select.dispatchEvent(new Event('change'))
    expect(store.recentFilesLimit).toBe(0)
  })

  it('is the way back after "Don\'t ask again" in the security notice', async () => {
    const store = useAppStore()
    store.setSkipSecurityWarnings(true)
    open(PreferencesModal, { section: 'documents' })
    await flushPromises()
    const box = find('[data-setting=warn-unsafe] input') as HTMLInputElement
    expect(box.checked).toBe(false)
    box.click()
    expect(store.skipSecurityWarnings).toBe(false)
    expect(localStorage.getItem('Vellumo_skip_security_warnings')).toBeNull()
    box.click()
    expect(localStorage.getItem('Vellumo_skip_security_warnings')).toBe('true')
  })

  it('shows the kinds of finding the notice was told not to ask about, and asks again', async () => {
    const store = useAppStore()
    store.skipSecurityFindings(['document_script', 'unchecked'])
    open(PreferencesModal, { section: 'documents' })
    await flushPromises()
    const rows = () => all('[data-setting=skipped-findings] li')
    expect(rows().map((r) => r.querySelector('span')!.textContent)).toEqual([
      'Automatic script',
      'Documents that could not be checked',
    ])
    rows()[0].querySelector('button')!.click()
    await flushPromises()
    expect(store.skippedSecurityFindings).toEqual(['unchecked'])
    expect(JSON.parse(localStorage.getItem('Vellumo_skipped_security_findings')!)).toEqual([
      'unchecked',
    ])
    rows()[0].querySelector('button')!.click()
    await flushPromises()
    expect(find('[data-setting=skipped-findings]')).toBeNull()
    expect(localStorage.getItem('Vellumo_skipped_security_findings')).toBeNull()
  })

  it('edits the details autofill uses, kept as they are typed', async () => {
    localStorage.setItem('Vellumo_my_details', JSON.stringify({ givenName: 'Ada' }))
    open(PreferencesModal, { section: 'details' })
    await flushPromises()
    expect(text()).not.toContain('later version')
    const first = find('[data-testid=detail-givenName]') as HTMLInputElement
    expect(first.value).toBe('Ada')
    expect(JSON.parse(localStorage.getItem('Vellumo_my_details')!)).toEqual({ givenName: 'Ada' })
    const last = find('[data-testid=detail-familyName]') as HTMLInputElement
    last.value = 'Lovelace'
    last.dispatchEvent(new Event('input'))
    await flushPromises()
    expect(JSON.parse(localStorage.getItem('Vellumo_my_details')!)).toMatchObject({
      givenName: 'Ada',
      familyName: 'Lovelace',
    })
  })
})
