import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createInterfaceI18n } from '../i18n'
import TextContextMenu from '../viewer/text/TextContextMenu.vue'
import {
  shownEntries,
  textMenuEntries,
  type ViewerContext,
  type ViewerFeatureHooks,
} from '../app/viewerContributions'
import './viewerFeatures'

const mounted: VueWrapper[] = []
afterEach(() => {
  for (const w of mounted.splice(0)) w.unmount()
  document.body.innerHTML = ''
})

describe('the selected text menu with the features', () => {
  it('quotes the text cut at 50, says the old words leave the page on saving, edits, comments and copies', async () => {
    const selection = {
      pageNum: 1,
      text: 'y'.repeat(60),
      x: 0,
      y: 0,
      width: 1,
      height: 1,
      fontSize: 12,
      fontName: '',
    }
    const menu = { x: 5, y: 5, selection }
    // The features' state in a viewer, standing in for what their setups make.
    const did: string[] = []
    const states = new Map<string, ViewerFeatureHooks>([
      [
        'paragraphs',
        {
          paragraphs: {
            editSelection: async () => void did.push('edit'),
            editWholeParagraph: async () => void did.push('editParagraph'),
          },
        } as ViewerFeatureHooks,
      ],
      [
        'comments',
        {
          handOver: {
            commentFromMenu: (m: unknown, close: () => void) => {
              did.push(m === menu ? 'comment' : 'comment elsewhere')
              close()
            },
          },
        } as ViewerFeatureHooks,
      ],
    ])
    const close = vi.fn()
    const entries = shownEntries(
      textMenuEntries(),
      { viewer: {} as ViewerContext, textMenu: menu, close },
      states,
    )
    const w = mount(TextContextMenu, {
      props: { menu, entries },
      global: { plugins: [createInterfaceI18n('en')] },
      attachTo: document.body,
    })
    mounted.push(w)
    expect(w.find('.context-menu-preview').text()).toBe(`"${'y'.repeat(50)}..."`)
    const items = w.findAll('.context-menu-item')
    expect(items.map((i) => i.text())).toEqual([
      'Edit',
      '¶Edit Whole Paragraph',
      'Comment',
      'Copy to Clipboard',
    ])
    // Icons of the interface's own set, not emoji that a machine without an
    // emoji font shows as empty boxes.
    expect(w.findAll('.context-menu-icon svg')).toHaveLength(3)
    expect(items.every((i) => i.attributes('disabled') === undefined)).toBe(true)
    expect(w.text()).toContain('When you save, the old words are taken out of the page')
    await items[0].trigger('click')
    await items[1].trigger('click')
    await items[2].trigger('click')
    expect(did).toEqual(['edit', 'editParagraph', 'comment'])
    // Each entry closes the menu as it acts.
    expect(close).toHaveBeenCalledTimes(3)
    await items[3].trigger('click')
    expect(w.emitted('copy')).toHaveLength(1)
    expect(w.emitted('close')).toBeUndefined()
    await w.find('.context-menu-overlay').trigger('click')
    expect(w.emitted('close')).toHaveLength(1)
  })
})
