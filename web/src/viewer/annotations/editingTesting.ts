/** For tests: a text box record, and a store with one open page holding records, with its editing. */
import { createPinia, setActivePinia } from 'pinia'
import type { AnnotationRecord, DocumentRecord } from '../../document/records'
import { useAppStore } from '../../store/app'
import { useAnnotationEditing } from './editing'

export function record(over: Partial<AnnotationRecord>): AnnotationRecord {
  return {
    id: 'a',
    type: 'text',
    pageNumber: 1,
    x: 10,
    y: 10,
    width: 100,
    height: 30,
    color: '#000000',
    opacity: 1,
    content: 'Old text',
    fontSize: 14,
    fontFamily: 'Arial',
    strokeWidth: 2,
    createdAt: new Date(),
    updatedAt: new Date(),
    ...over,
  }
}

export function setUp(annotations: AnnotationRecord[]) {
  setActivePinia(createPinia())
  const store = useAppStore()
  const doc = {
    id: 'd',
    name: 'a.pdf',
    path: null,
    data: new Uint8Array([1]),
    pageCount: 1,
    currentPage: 1,
    zoom: 1,
    rotation: 0,
    isModified: false,
    pages: [
      {
        pageNumber: 1,
        originalPageIndex: 0,
        width: 612,
        height: 792,
        rotation: 0,
        annotations,
        formFields: [],
      },
    ],
    outline: [],
    isXfa: false,
  } as unknown as DocumentRecord
  store.openDocument(doc)
  const editing = useAnnotationEditing(store, () => store.activeDocument!)
  return { store, editing, annotations: () => store.activeDocument!.pages[0].annotations }
}
