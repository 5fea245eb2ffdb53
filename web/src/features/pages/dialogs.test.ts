import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'

const replies = new Map<string, (args: Record<string, unknown>) => unknown>()
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    const r = replies.get(name)
    return r ? r(args) : null
  }),
  listen: vi.fn(),
}))

const { createInterfaceI18n } = await import('../../i18n')
const { default: SplitModal } = await import('./SplitModal.vue')
const { default: AddPagesModal } = await import('./AddPagesModal.vue')
const { default: MergeModal } = await import('./MergeModal.vue')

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
const find = <E extends HTMLElement = HTMLElement>(selector: string) =>
  document.body.querySelector<E>(selector)
async function type(selector: string, value: string): Promise<void> {
  const input = find<HTMLInputElement>(selector)!
  input.value = value
  input.dispatchEvent(new Event('input'))
  await flushPromises()
}
async function choose(selector: string, value: string): Promise<void> {
  const select = find<HTMLSelectElement>(selector)!
  select.value = value
  select.dispatchEvent(new Event('change'))
  await flushPromises()
}

beforeEach(() => {
  setActivePinia(createPinia())
  replies.clear()
})
afterEach(() => {
  for (const w of mounted.splice(0)) w.unmount()
})

const doc = { id: 'd', name: 'Report.PDF', pageCount: 10 } as never

describe('SplitModal', () => {
  it.each([
    ['range', '#from=4 #to=2', 'From Page must not come after To Page.'],
    ['range', '#from=0 #to=2', 'Enter whole page numbers from 1 to 10.'],
    ['every', '#every=0', 'Enter a whole number of pages from 1 to 10.'],
    ['every', '#every=', 'Enter a whole number of pages from 1 to 10.'],
  ])('%s %s disables Split with a hint', async (mode, entries, hint) => {
    open(SplitModal, { document: doc })
    await choose('[data-testid=split-mode]', mode)
    for (const entry of entries.split(' ')) {
      const [field, value] = entry.slice(1).split('=')
      await type(`[data-testid=split-${field}]`, value)
    }
    expect(find('[data-testid=split-problem]')!.textContent!.trim()).toBe(hint)
    expect(find<HTMLButtonElement>('[data-testid=split-run]')!.disabled).toBe(true)
  })

  it('reports the plan of a valid range with the stem of Report.PDF', async () => {
    const w = open(SplitModal, { document: doc })
    await type('[data-testid=split-from]', '2')
    await type('[data-testid=split-to]', '4')
    find('[data-testid=split-run]')!.click()
    await flushPromises()
    const [[outputs]] = w.emitted('split') as [[Array<{ suggestedName: string }>]]
    expect(outputs.map((o) => o.suggestedName)).toEqual(['Report_2-4.pdf'])
    expect(find('[data-testid=split-run]')!.textContent!.trim()).toBe('Splitting…')
  })

  it('says how many files every 4 pages makes', async () => {
    open(SplitModal, { document: doc })
    await choose('[data-testid=split-mode]', 'every')
    await type('[data-testid=split-every]', '4')
    expect(document.body.textContent).toContain('This will create 3 files')
  })
})

describe('AddPagesModal', () => {
  const props = {
    documentName: 'five.pdf',
    documentData: new Uint8Array([1]),
    pageCount: 5,
    currentPage: 4,
    placement: null,
  }

  it('is preset at each opening: the opener’s placement, else the end; the current page', async () => {
    const w = open(AddPagesModal, { ...props, placement: 'after', currentPage: 9 })
    const vm = w.vm as unknown as { mode: string; page: number }
    expect([vm.mode, vm.page]).toEqual(['after', 5])
    vm.mode = 'before'
    await w.setProps({ isOpen: false })
    await w.setProps({ isOpen: true, placement: null, currentPage: 2 })
    expect([vm.mode, vm.page]).toEqual(['end', 2])
  })

  it('warns and disables adding for an .odt without a converter, until it is removed', async () => {
    replies.set('check_document_converter', () => ({ available: false }))
    const w = open(AddPagesModal, props)
    const files = (w.vm as unknown as { files: unknown[] }).files
    files.push(
      { path: '/a.odt', name: 'a.odt', data: new Uint8Array(), fileType: 'document' },
      { path: '/b.pdf', name: 'b.pdf', data: new Uint8Array(), fileType: 'pdf' },
    )
    await flushPromises()
    expect(find('[data-testid=add-warning]')).not.toBeNull()
    expect(find<HTMLButtonElement>('[data-testid=add-run]')!.disabled).toBe(true)
    files.splice(0, 1)
    await flushPromises()
    expect(find('[data-testid=add-warning]')).toBeNull()
    expect(find<HTMLButtonElement>('[data-testid=add-run]')!.disabled).toBe(false)
    expect(find('[data-testid=add-run]')!.textContent!.trim()).toBe('Add 1 file')
  })

  it('cannot add before the document’s bytes are written', () => {
    open(AddPagesModal, { ...props, documentData: null })
    expect(find<HTMLButtonElement>('[data-testid=add-blank]')!.disabled).toBe(true)
  })
})

describe('MergeModal', () => {
  it.each([
    [0, 'Merge (0 files)', true],
    [1, 'Convert to PDF', false],
    [3, 'Merge (3 files)', false],
  ])('with %i files reads %s', async (count, label, disabled) => {
    const w = open(MergeModal)
    const files = (w.vm as unknown as { files: unknown[] }).files
    for (let i = 0; i < count; i++)
      files.push({ path: `/${i}.pdf`, name: `${i}.pdf`, data: new Uint8Array(), fileType: 'pdf' })
    await flushPromises()
    const button = find<HTMLButtonElement>('[data-testid=merge-run]')!
    expect(button.textContent!.trim()).toBe(label)
    expect(button.disabled).toBe(disabled)
  })

  it('keeps its list when a merge fails, and shows why', async () => {
    const shown: string[] = []
    replies.set('plugin:dialog|message', (args) => shown.push(String(args.message)))
    const w = open(MergeModal)
    const files = (w.vm as unknown as { files: unknown[] }).files
    files.push({
      path: '/bad.pdf',
      name: 'bad.pdf',
      data: new TextEncoder().encode('not a pdf'),
      fileType: 'pdf',
    })
    await flushPromises()
    find('[data-testid=merge-run]')!.click()
    await vi.waitFor(() => expect(shown).toHaveLength(1))
    expect(shown[0]).toMatch(/^Failed to merge files: /)
    expect(files).toHaveLength(1)
    expect(w.emitted('merged')).toBeUndefined()
  })
})
