import { describe, expect, it } from 'vitest'
import { ref } from 'vue'
import { mount } from '@vue/test-utils'
import { createInterfaceI18n } from '../../i18n'
import en from '../../i18n/locales/objects/en'
import ObjectBar from './ObjectBar.vue'
import type { PageMark, PageMarks } from './markClient'
import type { ObjectTool } from './useObjectTool'

const mark = (fields: Partial<PageMark>): PageMark => ({
  kind: 'path',
  bbox: [100, 600, 200, 700],
  op_start: 2,
  op_end: 5,
  stream_id: null,
  shared: false,
  filled: false,
  outline: [],
  text_matrix: null,
  ctm: [1, 0, 0, 1, 0, 0],
  xobject: null,
  ...fields,
})

/** A bar over a fixed selection; the tool's actions are not reached here. */
function mountBar(selected: PageMark[], pageCount = 2) {
  const tool = {
    client: {
      marksBusy: ref(false),
      markProblem: ref<string | null>(null),
      pageMarks: ref(new Map<number, PageMarks>()),
    },
    selectedMarks: ref(selected),
    singleMark: ref(selected.length === 1 ? selected[0] : null),
    copyTarget: ref<number | null>(null),
  } as unknown as ObjectTool
  return mount(ObjectBar, {
    props: { tool, canUndo: false, pageIndex: 0, pageCount },
    global: { plugins: [createInterfaceI18n('en')] },
  })
}

const texts = en.objectEdit
const enabled = (w: ReturnType<typeof mountBar>, action: string) =>
  !(w.get(`[data-action="${action}"]`).element as HTMLButtonElement).disabled

describe('the object bar', () => {
  it('tells a shading apart from pinned text, and offers only copying for it', () => {
    const shading = mountBar([mark({ kind: 'shading' })])
    expect(shading.get('.mark-hint').text()).toBe(texts.fixedElement)
    expect(enabled(shading, 'delete-marks')).toBe(false)
    expect(enabled(shading, 'duplicate-marks')).toBe(false)
    expect(enabled(shading, 'copy-to-page')).toBe(true)

    const pinned = mountBar([mark({ kind: 'text' })])
    expect(pinned.get('.mark-hint').text()).toBe(texts.pinnedText)
    expect(enabled(pinned, 'delete-marks')).toBe(true)
  })

  it('says a path or picture can be resized, and text only dragged', () => {
    expect(
      mountBar([mark({ kind: 'image', xobject: 'Im1' })])
        .get('.mark-hint')
        .text(),
    ).toBe(texts.resizeHint)
    const text = mountBar([mark({ kind: 'text', text_matrix: [1, 0, 0, 1, 72, 700] })])
    expect(text.get('.mark-hint').text()).toBe(texts.dragHint)
  })
})
