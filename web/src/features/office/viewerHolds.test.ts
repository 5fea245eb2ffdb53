import { describe, expect, it } from 'vitest'
import { effectScope } from 'vue'
import { flushPromises } from '@vue/test-utils'
import { useAnnotationEditing } from '../../viewer/annotations/editing'
import { record, setUp } from '../../viewer/annotations/editingTesting'
import { canonicalJson } from './liveMarkup'
import { windowLiveMarkup } from './liveSession'
import { useShareStore } from './shareStore'

describe('held annotations', () => {
  it('are held while selected in a live shared document; a refused hold drops the selection', async () => {
    const { store, editing } = setUp([
      record({ id: 'box', type: 'rectangle' }),
      record({ id: 'other', type: 'rectangle' }),
    ])
    const doc = store.activeDocument!
    doc.shared = { docId: 'o7', version: 1, office: 'Office', folder: '', checkedOut: false }
    const share = useShareStore()
    const items = doc.pages[0].annotations.map((a) => ({
      id: a.id,
      version: 1,
      value: JSON.parse(canonicalJson(a)),
    }))
    share.markup = async () =>
      ({ rev: 1, seeded: true, full: true, items, deleted: [], holds: [] }) as never
    await windowLiveMarkup().startLiveMarkup(doc.id)
    expect(store.liveMarkup[doc.id]).toBe(true)
    const sent: string[] = []
    share.holdMarkup = async (id: string, item: string) => {
      sent.push(`hold ${id} ${item}`)
      if (item === 'other')
        throw {
          key: 'share.markup.busy',
          message: 'Bo is editing this right now.',
          params: { name: 'Bo' },
        }
    }
    share.releaseMarkup = async (id: string, item: string) =>
      void sent.push(`release ${id} ${item}`)
    editing.select('box')
    await flushPromises()
    expect(editing.selectedId.value).toBe('box')
    editing.select('other')
    await flushPromises()
    expect(editing.selectedId.value).toBeNull()
    expect(share.toast?.key).toBe('share.markup.busy')
    expect(sent).toEqual(['hold o7 box', 'release o7 box', 'hold o7 other'])
    // A viewer that goes releases what its selection held.
    const scope = effectScope()
    const viewer = scope.run(() => useAnnotationEditing(store, () => store.activeDocument!))!
    viewer.select('box')
    await flushPromises()
    scope.stop()
    await flushPromises()
    expect(sent.slice(3)).toEqual(['hold o7 box', 'release o7 box'])
  })
})
