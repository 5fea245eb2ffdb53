import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import type { DocumentRecord } from '../../document/records'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(),
}))
vi.mock('../../shell/messages', async (original) => ({
  ...(await original<typeof import('../../shell/messages')>()),
  askYesNo: vi.fn(async () => true),
}))

const { createInterfaceI18n } = await import('../../i18n')
const { default: OfficeLibraryModal } = await import('./OfficeLibraryModal.vue')
const { default: VersionHistoryModal } = await import('./VersionHistoryModal.vue')
const { default: OfficeBanner } = await import('./OfficeBanner.vue')
const { default: OfficeDialogs } = await import('./OfficeDialogs.vue')
const { dispatchRegisteredAction } = await import('../../app/actions')
const { shallowRef } = await import('vue')
const { useShareStore } = await import('./shareStore')
const { useAppStore } = await import('../../store/app')
const { filterRows, groupByFolder, sizeText } = await import('./libraryRows')
import type { DocumentRow } from './libraryRows'

const row = (name: string, folder = '', more: Partial<DocumentRow> = {}): DocumentRow => ({
  id: `d${name.length}${folder.length}`,
  name,
  folder,
  size: 2048,
  modified: null,
  version: 1,
  updated_by: null,
  checked_out_by: null,
  ...more,
})

describe('library rows', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1536, '2 KB'],
    [1024 * 1024 - 1, '1024 KB'],
    [1024 * 1024, '1.0 MB'],
  ])('%i bytes read %s', (bytes, text) => expect(sizeText(bytes)).toBe(text))

  it('filters by folder and name, and groups in the order received', () => {
    const rows = [row('a.pdf'), row('Plan.pdf', 'Sites/North'), row('b.pdf', 'Sites'), row('c.pdf')]
    expect(filterRows(rows, '   ')).toBe(rows)
    expect(filterRows(rows, 'sites/').map((r) => r.name)).toEqual(['Plan.pdf', 'b.pdf'])
    expect(groupByFolder(rows).map((g) => [g.folder, g.rows.length])).toEqual([
      ['', 2],
      ['Sites/North', 1],
      ['Sites', 1],
    ])
  })
})

let share: ReturnType<typeof useShareStore>
beforeEach(() => {
  setActivePinia(createPinia())
  share = useShareStore()
  share.status = {
    hosting: { on: true, fingerprint: 'F1' },
    office: { name: 'Front Desk', library: '/srv/lib' },
    known_hosts: [],
    session: null,
  } as never
  vi.spyOn(share, 'refresh').mockResolvedValue(share.status as never)
})
afterEach(() => {
  document.body.innerHTML = ''
  vi.restoreAllMocks()
})
const mountIt = (component: object, props: Record<string, unknown>) =>
  mount(component, {
    props,
    global: { plugins: [createInterfaceI18n('en')] },
    attachTo: document.body,
  })

describe('office library', () => {
  it('drops a list overtaken by a newer load, and badges check-outs before open-here', async () => {
    let answerFirst: (rows: unknown) => void = () => {}
    const list = vi
      .spyOn(share, 'listDocuments')
      .mockImplementationOnce(() => new Promise((r) => (answerFirst = r)) as never)
      .mockResolvedValueOnce([
        row('mine.pdf', '', { id: 'd1', checked_out_by: 'Ana' }),
        row('open.pdf', '', { id: 'd2' }),
      ] as never)
    useAppStore().documents.push({
      id: 'x',
      shared: {
        docId: 'd2',
        version: 1,
        office: 'Front Desk',
        folder: '',
        checkedOut: false,
        fingerprint: 'F1',
      },
    } as DocumentRecord)
    const wrapper = mountIt(OfficeLibraryModal, { isOpen: true })
    await flushPromises()
    share.libraryTick++
    await flushPromises()
    answerFirst([row('stale.pdf')])
    await flushPromises()
    expect(list).toHaveBeenCalledTimes(2)
    const text = document.body.textContent ?? ''
    expect(text).not.toContain('stale.pdf')
    expect(text).toContain('Checked out by Ana')
    expect([...document.body.querySelectorAll('.badge')].map((b) => b.textContent?.trim())).toEqual(
      ['Checked out by Ana', 'Open'],
    )
    wrapper.unmount()
  })
})

describe('a document on its way from or to the office', () => {
  const busyText = () =>
    [...document.body.querySelectorAll('[role=status]')].map((e) => e.textContent?.trim())

  it('is said in the library’s footer, whose rows take no other opening meanwhile', async () => {
    vi.spyOn(share, 'listDocuments').mockResolvedValue([row('Big.pdf'), row('b.pdf')] as never)
    const wrapper = mountIt(OfficeLibraryModal, { isOpen: true, busy: null })
    await flushPromises()
    const rows = () => [...document.body.querySelectorAll<HTMLButtonElement>('button.doc')]
    expect(rows().map((b) => b.disabled)).toEqual([false, false])
    expect(busyText()).toEqual([''])
    await wrapper.setProps({ busy: { kind: 'opening', name: 'Big.pdf' } } as never)
    expect(busyText()).toEqual(['Opening Big.pdf from the office…'])
    expect(rows().map((b) => b.disabled)).toEqual([true, true])
    await wrapper.setProps({ busy: null } as never)
    expect(rows().map((b) => b.disabled)).toEqual([false, false])
    wrapper.unmount()
  })

  it('reaches the library from the window’s office documents', async () => {
    vi.spyOn(share, 'listDocuments').mockResolvedValue([row('Big.pdf')] as never)
    const busy = shallowRef<unknown>(null)
    const wrapper = mountIt(OfficeDialogs, { documents: { busy } })
    expect(dispatchRegisteredAction('office-library')).toBe(true)
    await flushPromises()
    busy.value = { kind: 'saving', name: 'Big.pdf' }
    await flushPromises()
    expect(busyText()).toContain('Saving Big.pdf to the office…')
    expect(document.body.querySelector<HTMLButtonElement>('button.doc')!.disabled).toBe(true)
    wrapper.unmount()
  })

  it('is said in the banner and in the history, which opens no other copy meanwhile', async () => {
    const banner = mountIt(OfficeBanner, { busy: { kind: 'saving', name: 'Plan.pdf' } })
    expect(banner.text()).toContain('Hosting Front Desk')
    expect(busyText()).toEqual(['Saving Plan.pdf to the office…'])
    banner.unmount()

    vi.spyOn(share, 'listHistory').mockResolvedValue([
      {
        version: 1,
        saved_by: null,
        saved_at: null,
        size: 10,
        kind: 'added',
        current: true,
        available: true,
      },
    ] as never)
    const history = mountIt(VersionHistoryModal, {
      isOpen: true,
      document: row('Plan.pdf'),
      busy: { kind: 'adding', name: 'Notes.pdf' },
    })
    await flushPromises()
    expect(busyText()).toEqual(['Adding Notes.pdf to the office…'])
    const openCopy = [...document.body.querySelectorAll('button')].find((b) =>
      b.textContent?.includes('Open a Copy'),
    )!
    expect(openCopy.disabled).toBe(true)
    history.unmount()
  })
})

describe('version history', () => {
  const entries = [
    {
      version: 3,
      saved_by: 'Ana',
      saved_at: null,
      size: 10,
      kind: 'check_in',
      current: true,
      available: true,
    },
    {
      version: 2,
      saved_by: null,
      saved_at: null,
      size: 10,
      kind: 'restore',
      current: false,
      available: true,
    },
    {
      version: 1,
      saved_by: null,
      saved_at: null,
      size: 10,
      kind: 'added',
      current: false,
      available: false,
    },
  ]

  it('offers Restore to an Editor whose own window has the document checked out', async () => {
    vi.spyOn(share, 'listHistory').mockResolvedValue(entries as never)
    useAppStore().documents.push({
      id: 'x',
      shared: {
        docId: 'd9',
        version: 3,
        office: 'Front Desk',
        folder: '',
        checkedOut: true,
        fingerprint: 'F1',
      },
    } as DocumentRecord)
    const wrapper = mountIt(VersionHistoryModal, {
      isOpen: true,
      document: row('Plan.pdf', '', { id: 'd9', checked_out_by: 'Me' }),
    })
    await flushPromises()
    const text = document.body.textContent ?? ''
    expect(text).toContain('Restored from version ?')
    expect(text).toContain('No longer kept')
    const restores = [...document.body.querySelectorAll('button')].filter((b) =>
      b.textContent?.includes('Restore'),
    )
    expect(restores.map((b) => b.disabled)).toEqual([false, true])
    wrapper.unmount()
  })

  it('shows a refused restore after reloading the list, and offers no Restore while someone else has it', async () => {
    const list = vi.spyOn(share, 'listHistory').mockResolvedValue(entries as never)
    vi.spyOn(share, 'restoreVersion').mockRejectedValue({
      key: 'share.checkout.newer',
      message: 'newer',
    })
    const wrapper = mountIt(VersionHistoryModal, {
      isOpen: true,
      document: row('Plan.pdf', '', { id: 'd9' }),
    })
    await flushPromises()
    ;[...document.body.querySelectorAll('button')]
      .find((b) => b.textContent?.includes('Restore'))!
      .click()
    await flushPromises()
    expect(list).toHaveBeenCalledTimes(2)
    expect(document.body.querySelector('[role=alert]')!.textContent).toContain('newer version')
    await wrapper.setProps({
      document: row('Plan.pdf', '', { id: 'd9', checked_out_by: 'Bo' }),
    } as never)
    await flushPromises()
    expect(
      [...document.body.querySelectorAll('button')].some((b) => b.textContent?.includes('Restore')),
    ).toBe(false)
    wrapper.unmount()
  })
})
