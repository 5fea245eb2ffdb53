/**
 * For tests: an annotation layer mounted in a page of its own, over a fresh
 * store, and the records it is given.
 */
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import type { AnnotationRecord, PageRecord } from '../../document/records'
import { createInterfaceI18n } from '../../i18n'
import { useAppStore } from '../../store/app'
import AnnotationLayer from './AnnotationLayer.vue'

export function record(over: Partial<AnnotationRecord>): AnnotationRecord {
  return {
    id: 'a',
    type: 'rectangle',
    pageNumber: 1,
    x: 100,
    y: 100,
    width: 100,
    height: 50,
    color: '#2196F3',
    opacity: 1,
    content: '',
    fontSize: 14,
    fontFamily: 'Arial',
    strokeWidth: 2,
    createdAt: new Date(),
    updatedAt: new Date(),
    ...over,
  } as AnnotationRecord
}

export function layer(annotations: AnnotationRecord[], over: Record<string, unknown> = {}) {
  const pinia = createPinia()
  setActivePinia(pinia)
  const store = useAppStore()
  const page = {
    pageNumber: 1,
    originalPageIndex: 0,
    width: 600,
    height: 800,
    rotation: 0,
    annotations,
    formFields: [],
  } as unknown as PageRecord
  const wrapper = mount(
    {
      template: '<div class="pdf-page-wrapper"><AnnotationLayer v-bind="$attrs" /></div>',
      components: { AnnotationLayer },
    },
    {
      attrs: {
        docId: 'd',
        page,
        width: 600,
        height: 800,
        zoom: 1,
        rotation: 0,
        tool: 'select',
        selectedId: null,
        markerPrefix: 'm',
        isFrozen: (a: AnnotationRecord) => a.locked === true || !!store.heldByOther('d', a.id),
        editingId: null,
        placeholder: '',
        ...over,
      },
      attachTo: document.body,
      global: { plugins: [pinia, createInterfaceI18n('en')] },
    },
  )
  return { wrapper, store, el: (id: string) => wrapper.find(`[data-annotation-id="${id}"]`) }
}
