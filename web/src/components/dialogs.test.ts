import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { h, nextTick } from 'vue'

vi.mock('../ipc', async (original) => ({
  ...(await original<typeof import('../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))

const { createInterfaceI18n } = await import('../i18n')
const { default: BaseModal } = await import('./BaseModal.vue')
const { default: SaveConfirmModal } = await import('./prompts/SaveConfirmModal.vue')
const { default: FileNotFoundModal } = await import('./prompts/FileNotFoundModal.vue')
const { default: PasswordPromptModal } = await import('./prompts/PasswordPromptModal.vue')
const { default: SecurityWarningModal } = await import('./prompts/SecurityWarningModal.vue')
const { default: XfaFormModal } = await import('./prompts/XfaFormModal.vue')
const { default: UndoHistoryModal } = await import('./UndoHistoryModal.vue')
const { useAppStore } = await import('../store/app')
const { annotation } = await import('../testing/records')

const mounted: VueWrapper[] = []
function open<T>(
  component: T,
  props: Record<string, unknown> = {},
  slots: Record<string, () => unknown> = {},
) {
  const w = mount(component as never, {
    props: { isOpen: true, ...props } as never,
    slots: slots as never,
    attachTo: document.body,
    global: { plugins: [createInterfaceI18n('en')] },
  }) as VueWrapper
  mounted.push(w)
  return w
}

const body = () => document.body
const find = (selector: string) => body().querySelector<HTMLElement>(selector)
const text = () => body().textContent ?? ''
function key(k: string) {
  document.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true }))
}
function click(el: Element | null, down: Element | null = el) {
  down!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))
  el!.dispatchEvent(new MouseEvent('click', { bubbles: true }))
}

beforeEach(() => setActivePinia(createPinia()))
afterEach(() => {
  for (const w of mounted.splice(0)) w.unmount()
  document.body.innerHTML = ''
})

describe('BaseModal', () => {
  it('takes the focus, keeps Tab inside and gives the focus back when closed', async () => {
    const opener = document.createElement('button')
    document.body.appendChild(opener)
    opener.focus()
    const w = open(
      BaseModal,
      { title: 'T' },
      {
        default: () => [h('input', { id: 'one' }), h('input', { id: 'two' })],
        footer: () => h('button', { id: 'ok' }, 'OK'),
      },
    )
    await nextTick()
    await nextTick()
    expect(document.activeElement?.id).toBe('one')
    const tab = (shiftKey = false) => {
      const e = new KeyboardEvent('keydown', {
        key: 'Tab',
        shiftKey,
        bubbles: true,
        cancelable: true,
      })
      document.activeElement!.dispatchEvent(e)
      return e.defaultPrevented
    }
    // Shift+Tab on the first control (the close button) goes round to the last,
    // Tab on the last to the first.
    find('.modal-close')!.focus()
    expect(tab(true)).toBe(true)
    expect(document.activeElement?.id).toBe('ok')
    expect(tab()).toBe(true)
    expect(document.activeElement).toBe(find('.modal-close'))
    // A Tab between two controls is the browser's own.
    expect(tab()).toBe(false)
    await w.setProps({ isOpen: false })
    await nextTick()
    await nextTick()
    expect(document.activeElement).toBe(opener)
    opener.remove()
  })

  it('emits close on Escape, the close button and a click that starts and ends on the backdrop', async () => {
    const w = open(BaseModal, { title: 'T' }, { default: () => h('input', { id: 'field' }) })
    key('Escape')
    find('.modal-close')!.click()
    click(find('.modal-backdrop'))
    expect(w.emitted('close')).toHaveLength(3)
  })

  it('does not close for a press inside the panel released over the backdrop', () => {
    const w = open(BaseModal, { title: 'T' }, { default: () => h('input', { id: 'field' }) })
    click(find('.modal-backdrop'), find('#field'))
    expect(w.emitted('close')).toBeUndefined()
  })

  it('honours closeOnEscape and closeOnBackdrop, and draws no footer without its slot', () => {
    const w = open(BaseModal, { title: 'T', closeOnEscape: false, closeOnBackdrop: false })
    key('Escape')
    click(find('.modal-backdrop'))
    expect(w.emitted('close')).toBeUndefined()
    expect(find('.modal-footer')).toBeNull()
  })

  it('one Escape reaches every open frame; a closed frame stops listening', async () => {
    const a = open(BaseModal, { title: 'A' })
    const b = open(BaseModal, { title: 'B' })
    key('Escape')
    expect([a.emitted('close')?.length, b.emitted('close')?.length]).toEqual([1, 1])
    await a.setProps({ isOpen: false })
    key('Escape')
    expect([a.emitted('close')?.length, b.emitted('close')?.length]).toEqual([1, 2])
  })
})

describe('save confirmation', () => {
  it('names the document and answers with its buttons; Escape cancels, the backdrop does nothing', () => {
    const w = open(SaveConfirmModal, { documentName: 'report.pdf' })
    expect(text()).toContain('Unsaved Changes')
    expect(text()).toContain('"report.pdf" has unsaved changes.')
    expect(text()).toContain('Save changes before closing?')
    find('[data-testid=save-confirm-dont-save]')!.click()
    find('[data-testid=save-confirm-save]')!.click()
    find('[data-testid=save-confirm-cancel]')!.click()
    key('Escape')
    click(find('.prompt-backdrop'))
    expect(Object.keys(w.emitted())).toEqual(expect.arrayContaining(['dontSave', 'save', 'cancel']))
    expect(w.emitted('cancel')).toHaveLength(2)
  })

  it("answers Enter with the highlighted Save and never with Don't Save", async () => {
    const w = open(SaveConfirmModal, { documentName: 'report.pdf' })
    await nextTick()
    await nextTick()
    const save = find('[data-testid=save-confirm-save]')!
    expect(document.activeElement).toBe(save)
    expect(save.classList.contains('primary')).toBe(true)
    // The focus left elsewhere (a click beside the buttons): Enter still saves.
    save.blur()
    key('Enter')
    expect(w.emitted('save')).toHaveLength(1)
    // Enter on a button the user moved to is that button's own.
    find('[data-testid=save-confirm-cancel]')!.dispatchEvent(
      new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }),
    )
    expect(w.emitted('save')).toHaveLength(1)
    expect(w.emitted('dontSave')).toBeUndefined()
  })
})

describe('missing file', () => {
  it.each([
    ['/run/user/1000/doc/x.pdf', 'Note:', 'If running as a Flatpak'],
    ['/home/me/x.pdf', 'It may have been moved, renamed, or deleted.', null],
  ])('for %s shows %s', (path, shown, absent) => {
    open(FileNotFoundModal, { fileName: 'x.pdf', filePath: path })
    expect(text()).toContain('The file "x.pdf" could not be opened.')
    expect(text()).toContain(shown)
    expect(text()).toContain('This file has been removed from your recent files list.')
    if (absent) expect(find('.sandbox-note strong')!.textContent).toBe('Note:')
    else expect(find('.sandbox-note')).toBeNull()
  })
})

describe('password prompt', () => {
  it('refuses an empty or blank password and submits the text untrimmed', async () => {
    const w = open(PasswordPromptModal, { fileName: 'secret.pdf' })
    await nextTick()
    expect(text()).toContain('The file secret.pdf is password protected.')
    find('[data-testid=password-open]')!.click()
    await nextTick()
    expect(find('[data-testid=password-error]')!.textContent).toBe('Please enter a password')
    const input = find('[data-testid=password-input]') as HTMLInputElement
    input.value = '   '
    input.dispatchEvent(new Event('input'))
    input.form!.dispatchEvent(new Event('submit'))
    expect(w.emitted('submit')).toBeUndefined()
    input.value = '  a'
    input.dispatchEvent(new Event('input'))
    input.form!.dispatchEvent(new Event('submit'))
    expect(w.emitted('submit')).toEqual([['  a']])
  })

  it('setError shows the text and selects the typed password; reopening clears it', async () => {
    const w = open(PasswordPromptModal, { fileName: 'secret.pdf' })
    await nextTick()
    const input = find('[data-testid=password-input]') as HTMLInputElement
    input.value = 'wrong'
    input.dispatchEvent(new Event('input'))
    await (w.vm as unknown as { setError(t: string): Promise<void> }).setError(
      'Incorrect password. Please try again.',
    )
    expect(find('[data-testid=password-error]')!.textContent).toBe(
      'Incorrect password. Please try again.',
    )
    expect(document.activeElement).toBe(input)
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 5])
    await w.setProps({ isOpen: false })
    await w.setProps({ isOpen: true })
    await nextTick()
    expect(find('[data-testid=password-error]')).toBeNull()
    expect((find('[data-testid=password-input]') as HTMLInputElement).value).toBe('')
  })
})

describe('security notice', () => {
  const report = {
    is_safe: false,
    risk_level: 'severe',
    threats: [
      { code: 'other_script', threat_type: 'JS', severity: 'medium', description: 'x' },
      {
        code: 'made_up',
        threat_type: 'Mystery',
        severity: 'high',
        description: 'Something odd',
        count: 3,
      },
      { code: 'launch', threat_type: 'Launch', severity: 'info', description: 'hidden' },
    ],
    summary: '',
  }

  it('lists high before medium findings, hides other severities, falls back to the report texts', () => {
    open(SecurityWarningModal, { scanResult: report, fileName: 'a.pdf' })
    const rows = [...document.querySelectorAll('.finding-label')].map((e) => e.textContent?.trim())
    expect(rows).toEqual(['Mystery (3)', 'Unattached script'])
    expect(text()).toContain('Something odd')
    expect(find('.badge')!.textContent?.trim()).toBe('SEVERE RISK')
    expect(find('.badge')!.getAttribute('style')).toMatch(/#27ae60|rgb\(39, 174, 96\)/)
  })

  it('answers with the remember box, which is cleared each time the notice opens', async () => {
    const w = open(SecurityWarningModal, { scanResult: report, fileName: 'a.pdf' })
    ;(find('[data-testid=security-remember]') as HTMLInputElement).click()
    find('[data-testid=security-proceed]')!.click()
    find('[data-testid=security-sanitize]')!.click()
    expect(w.emitted('proceed')).toEqual([[true]])
    expect(w.emitted('sanitize')).toEqual([[true]])
    await w.setProps({ isOpen: false })
    await w.setProps({ isOpen: true })
    expect((find('[data-testid=security-remember]') as HTMLInputElement).checked).toBe(false)
    key('Escape')
    expect(w.emitted('close')).toBeUndefined()
  })

  const finding = (code: string) => ({
    code,
    threat_type: code,
    severity: 'medium',
    description: '',
  })
  it.each([
    [['embedded_files'], 'This PDF contains embedded files', 'carries other files inside it'],
    [
      ['embedded_files', 'document_script'],
      'This PDF contains active content and embedded files',
      'contains scripts or actions',
    ],
    [
      ['document_script', 'launch'],
      'This PDF contains active content',
      'contains scripts or actions',
    ],
  ])('findings %j are headed "%s"', (codes, heading, explanation) => {
    open(SecurityWarningModal, {
      scanResult: { ...report, risk_level: 'medium', threats: codes.map(finding) },
      fileName: 'a.pdf',
    })
    expect(find('.notice-heading')!.textContent!.trim()).toBe(heading)
    expect(text()).toContain(explanation)
    if (codes.length === 1) expect(text()).not.toContain('active content')
  })

  it('says when the document could not be checked', () => {
    open(SecurityWarningModal, { scanResult: null, scanError: 'Task failed: x', fileName: 'a.pdf' })
    expect(text()).toContain('This PDF could not be checked for active content')
    expect(text()).toContain('(Task failed: x)')
    expect(find('.findings')).toBeNull()
  })
})

describe('XFA notice', () => {
  it.each([
    [
      { has_xfa: true, is_dynamic: true, acroform_field_count: 4 },
      "This form can't be laid out",
      false,
    ],
    [
      { has_xfa: true, is_dynamic: false, acroform_field_count: 4 },
      'This document carries two form layouts',
      true,
    ],
    [
      { has_xfa: true, is_dynamic: false, acroform_field_count: 0 },
      'That layer has no fields in it',
      false,
    ],
  ])('%o shows "%s", open-the-form offered: %s', (layout, shown, forms) => {
    open(XfaFormModal, { layout, fileName: 'f.pdf' })
    expect(text()).toContain(shown)
    expect(!!find('[data-testid=xfa-open-forms]')).toBe(forms)
    expect(find('[data-testid=xfa-open-as-is]')!.classList.contains('primary')).toBe(!forms)
  })
})

describe('undo history dialog', () => {
  function storeWithSteps(done: number, undone: number) {
    const store = useAppStore()
    const pages = [
      {
        pageNumber: 1,
        originalPageIndex: 0,
        width: 1,
        height: 1,
        rotation: 0,
        annotations: [],
        formFields: [],
      },
    ]
    store.openDocument({
      id: 'd',
      name: 'a.pdf',
      path: null,
      data: new Uint8Array(1),
      pageCount: 1,
      currentPage: 1,
      zoom: 1,
      rotation: 0,
      isModified: false,
      pages,
      outline: [],
      isXfa: false,
    })
    for (let i = 0; i < done + undone; i++)
      store.addAnnotation('d', annotation('highlight', { id: `n${i}`, pageNumber: 1 }))
    for (let i = 0; i < undone; i++) store.undo()
    return store
  }

  const entries = () =>
    [...document.querySelectorAll('.steps li')].map((li) => [
      li.className.trim(),
      li.textContent?.trim(),
    ])

  it('shows only the empty text without steps', () => {
    storeWithSteps(0, 0)
    open(UndoHistoryModal)
    expect(text()).toContain('Nothing has been done to this document yet.')
    expect(find('.steps')).toBeNull()
  })

  it('lists undone steps, done steps newest first, then "As opened"; choosing one moves there', async () => {
    const store = storeWithSteps(3, 2)
    open(UndoHistoryModal)
    expect(entries().map(([c]) => c)).toEqual([
      'undone',
      'undone',
      'done current',
      'done',
      'done',
      'start',
    ])
    expect(entries()[2][1]).toBe('Add Highlight')
    ;(document.querySelectorAll('.steps button')[4] as HTMLElement).click()
    await flushPromises()
    expect(store.historyFor.undo).toHaveLength(1)
    ;(document.querySelectorAll('.steps button')[0] as HTMLElement).click()
    await flushPromises()
    expect(store.historyFor.undo).toHaveLength(5)
    ;(document.querySelectorAll('.steps button')[5] as HTMLElement).click()
    await flushPromises()
    expect(store.historyFor.undo).toHaveLength(0)
    expect(entries().at(-1)).toEqual(['start current', 'As opened'])
  })
})

describe('message boxes', async () => {
  const { errorText, xfaGuard } = await import('../shell/messages')
  const ipc = await import('../ipc')

  it.each([
    [new Error('boom'), 'boom'],
    ['plain', 'plain'],
    [{ message: 42 }, '42'],
    [7, '7'],
    [null, 'null'],
  ])('errorText(%o) is %s', (failure, expected) => {
    expect(errorText(failure)).toBe(expected)
  })

  it('xfaGuard refuses an XFA form with its notice and lets anything else pass', () => {
    const invoke = vi.mocked(ipc.invoke)
    invoke.mockClear()
    expect(xfaGuard(null)).toBe(false)
    expect(xfaGuard({ isXfa: false })).toBe(false)
    expect(invoke).not.toHaveBeenCalled()
    expect(xfaGuard({ isXfa: true })).toBe(true)
    expect(invoke).toHaveBeenCalledWith('plugin:dialog|message', {
      message: expect.stringContaining('The pages of an XFA form hold only its placeholder'),
      title: "This doesn't apply to an Adobe form",
      kind: 'info',
    })
  })
})
