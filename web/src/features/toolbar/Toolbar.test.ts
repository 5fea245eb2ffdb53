import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createActionDispatcher, registerActions } from '../../app/actions'
import { createInterfaceI18n } from '../../i18n'
import { useAppStore } from '../../store/app'
import Toolbar from './Toolbar.vue'

let w: VueWrapper | null = null
beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  const store = useAppStore()
  store.openDocument({
    id: 'd',
    name: 'a.pdf',
    path: null,
    data: new Uint8Array([1]),
    pageCount: 1,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: [],
    outline: [],
    isXfa: false,
  } as never)
})
afterEach(() => w?.unmount())

describe('Toolbar', () => {
  it.each([
    ['a page within the document', '3', 'Enter', 3],
    ['a number beyond the last page', '9999', 'Enter', 12],
    ['a number below the first', '0', 'Enter', 1],
    ['leading digits', '7abc', 'Enter', 7],
    ['a fraction, its whole part', '2.7', 'Enter', 2],
    ['no number', 'abc', 'Enter', 5],
    ['Escape, which keeps the page', '9', 'Escape', 5],
  ])('the page box takes %s and leaves the field', async (_, typed, key, page) => {
    const store = useAppStore()
    store.openDocument({
      ...store.activeDocument!,
      id: 'long',
      pageCount: 12,
      currentPage: 5,
    } as never)
    w = mount(Toolbar, {
      global: { plugins: [createInterfaceI18n('en')] },
      attachTo: document.body,
    })
    const input = w.find<HTMLInputElement>('.page-input')
    input.element.focus()
    input.element.value = typed
    await input.trigger('keydown', { key })
    expect(store.activeDocument!.currentPage).toBe(page)
    expect(input.element.value).toBe(String(page))
    expect(document.activeElement).not.toBe(input.element)
  })

  it('names every button, disables tools not in this version, marks the current one', async () => {
    w = mount(Toolbar, { global: { plugins: [createInterfaceI18n('en')] } })
    const buttons = w.findAll('button')
    expect(buttons.every((b) => (b.attributes('aria-label') ?? '').length > 0)).toBe(true)
    const select = w.find('[data-tool=select]')
    expect(select.classes()).toContain('primary')
    expect(select.attributes('disabled')).toBeUndefined()
    const highlight = w.find('[data-tool=highlight]')
    expect(highlight.attributes('disabled')).toBeDefined()
    expect(highlight.attributes('aria-label')).toBe(
      'Highlight — Not available yet in this version of Vellumo.',
    )
    // A one-page document cannot lose its page.
    expect(w.find('[aria-label="Delete Page"]').attributes('disabled')).toBeDefined()
  })

  it('sends colours to the text colour while a text tool is current, and shows the lists per tool', async () => {
    const store = useAppStore()
    w = mount(Toolbar, { global: { plugins: [createInterfaceI18n('en')] } })
    store.setTool('text')
    await w.vm.$nextTick()
    expect(w.find('.font-family').exists()).toBe(true)
    expect(w.find('.stroke-width').exists()).toBe(false)
    await w.find('[aria-label=Color]').trigger('click')
    await w.find('[aria-label="#2196F3"]').trigger('click')
    expect(store.toolSettings.textColor).toBe('#2196F3')
    expect(store.toolSettings.color).not.toBe('#2196F3')
    store.setTool('rectangle')
    await w.vm.$nextTick()
    await w.find('[aria-label=Color]').trigger('click')
    expect(w.find('.fill-button').text()).toBe('Solid')
    await w.find('.fill-button').trigger('click')
    expect(store.toolSettings.fillStyle).toBe('outline')
    store.setTool('arrow')
    await w.vm.$nextTick()
    expect(w.find('.stroke-width').exists()).toBe(true)
    expect(w.find('.font-family').exists()).toBe(false)
  })

  // A hub as the application builds it; features register their actions.
  function mountWithHub() {
    const store = useAppStore()
    const hub = createActionDispatcher({ store, t: (k: string) => k } as never)
    w = mount(Toolbar, {
      props: { handles: hub.handles, onAction: (a: string) => hub.dispatch(a) },
      global: { plugins: [createInterfaceI18n('en')] },
      attachTo: document.body,
    })
    return w
  }
  const actionsShown = () => w!.findAll('[data-action]').map((b) => b.attributes('data-action'))

  it('shows the buttons of actions the hub runs, named from the catalogue, and sends a click to the hub', async () => {
    const run = { split: vi.fn(), 'add-pages': vi.fn(), 'edit-form-fields': vi.fn() }
    const withdraw = registerActions(run)
    try {
      mountWithHub()
      expect(actionsShown()).toEqual(['edit-form-fields', 'add-pages', 'split'])
      const names = Object.fromEntries(
        w!
          .findAll('[data-action]')
          .map((b) => [b.attributes('data-action'), b.attributes('aria-label')]),
      )
      expect(names).toEqual({
        'edit-form-fields': 'Edit existing form fields',
        'add-pages': 'Add Pages',
        split: 'Split',
      })
      for (const b of w!.findAll('[data-action]')) {
        // Reachable with Tab: real, enabled buttons that do not leave the tab order.
        expect(b.element.tagName).toBe('BUTTON')
        expect(b.attributes('tabindex')).toBeUndefined()
        expect(b.attributes('disabled')).toBeUndefined()
        await b.trigger('click')
      }
      expect(
        [run.split, run['add-pages'], run['edit-form-fields']].map((f) => f.mock.calls),
      ).toEqual([[[undefined]], [[undefined]], [[undefined]]])
      // A feature that lands later brings its button; one that leaves takes it away.
      const office = registerActions({
        sharing: vi.fn(),
        'office-library': vi.fn(),
        'export-pdf': vi.fn(),
      })
      await w!.vm.$nextTick()
      expect(actionsShown()).toEqual([
        'edit-form-fields',
        'add-pages',
        'split',
        'export-pdf',
        'sharing',
        'office-library',
      ])
      expect(w!.find('[data-action=export-pdf]').attributes('aria-label')).toBe('Export')
      expect(w!.find('[data-action=sharing]').attributes('aria-label')).toBe('Office Sharing')
      office()
      await w!.vm.$nextTick()
      expect(actionsShown()).toEqual(['edit-form-fields', 'add-pages', 'split'])
    } finally {
      withdraw()
    }
  })

  it.each([
    // tool, document holds a redaction mark → shown, enabled
    ['redact', false, true, false],
    ['redact', true, true, true],
    ['select', true, true, true],
    ['select', false, false, false],
  ])(
    'apply redactions with the %s tool and marks=%s: shown %s, enabled %s',
    async (tool, marked, shown, enabled) => {
      const withdraw = registerActions({ 'apply-redactions': vi.fn() })
      try {
        const store = useAppStore()
        if (marked)
          store.activeDocument!.pages.push({
            pageNumber: 1,
            annotations: [{ id: 'r', type: 'redaction' }],
          } as never)
        store.setTool(tool)
        mountWithHub()
        const button = w!.find('[data-action=apply-redactions]')
        expect(button.exists()).toBe(shown)
        if (shown) {
          expect(button.attributes('aria-label')).toBe(
            'Apply redactions (permanently remove content)',
          )
          expect(button.attributes('disabled') === undefined).toBe(enabled)
        }
      } finally {
        withdraw()
      }
    },
  )

  it('gives a size chosen while a text box is edited to the text selected before the list took the focus', async () => {
    const store = useAppStore()
    const d = store.activeDocument!
    d.pages = [
      {
        pageNumber: 1,
        originalPageIndex: 0,
        width: 612,
        height: 792,
        rotation: 0,
        annotations: [
          { id: 'box', type: 'text', pageNumber: 1, x: 0, y: 0, width: 100, height: 40 },
        ],
        formFields: [],
      },
    ] as never
    store.setZoom('d', 2)
    store.setEditingTextAnnotation('box')
    const host = document.createElement('div')
    host.dataset.annotationId = 'box'
    host.innerHTML =
      '<div class="text-annotation-editor" contenteditable="true"><span>big small</span></div>'
    document.body.appendChild(host)
    try {
      w = mount(Toolbar, {
        global: { plugins: [createInterfaceI18n('en')] },
        attachTo: document.body,
      })
      const text = host.querySelector('span')!.firstChild!
      const range = document.createRange()
      range.setStart(text, 0)
      range.setEnd(text, 3)
      document.getSelection()!.removeAllRanges()
      document.getSelection()!.addRange(range)
      document.dispatchEvent(new Event('selectionchange'))
      const size = w.find('.font-size')
      ;(size.element as HTMLSelectElement).focus()
      document.getSelection()!.removeAllRanges()
      await size.setValue('24')
      expect(store.toolSettings.fontSize).toBe(24)
      expect(store.activeDocument!.pages[0].annotations[0].fontSize).toBe(24)
      const wrapped = host.querySelector<HTMLElement>('span[style*="font-size"]')!
      // 24 at zoom 2.
      expect([wrapped.textContent, wrapped.style.fontSize]).toEqual(['big', '48px'])
      expect(document.getSelection()!.toString()).toBe('big')
      expect(document.activeElement).toBe(host.firstElementChild)
    } finally {
      host.remove()
    }
  })
})
