/**
 * Mounting the document tools as the hub does, with a document open, and
 * opening their dialogs through the hub's own action dispatcher. The IPC
 * layer must be mocked by the test file (vi.mock of '../../ipc').
 */
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createActionDispatcher } from '../app/actions'
import type { DocumentFlows } from '../app/flows'
import { loadPDFDocument } from '../document'
import { createInterfaceI18n } from '../i18n'
import { useAppStore } from '../store/app'
import { dialogsLoaded } from '../components/lazyDialog'
import DocumentTools from './DocumentTools.vue'

let mounted: { unmount(): void } | null = null

export async function mountTools(bytes: Uint8Array, name = 'report.pdf') {
  // One hub at a time: the last test's tools go, with their listeners.
  mounted?.unmount()
  mounted = null
  const pinia = createPinia()
  setActivePinia(pinia)
  const store = useAppStore()
  const doc = await loadPDFDocument(bytes, name, `/home/user/${name}`)
  store.openDocument(doc)
  const flushed: number[] = []
  const wrapper = mount(DocumentTools, {
    attachTo: document.body,
    props: { flushTextEditing: () => void flushed.push(Date.now()) },
    global: { plugins: [pinia, createInterfaceI18n('en')] },
  })
  mounted = wrapper
  const i18n = createInterfaceI18n('en').global
  const actions = createActionDispatcher({
    store,
    flows: {} as DocumentFlows,
    t: (key, params, plural) =>
      plural !== undefined
        ? i18n.t(key, params ?? {}, plural)
        : params
          ? i18n.t(key, params)
          : i18n.t(key),
    quit: () => {},
    openUndoHistory: () => {},
    editMetadata: () => {},
    repairDocument: () => {},
  })
  const dispatch = async (action: string) => {
    const known = actions.dispatch(action)
    await flushPromises()
    // A dialog opened for the first time loads its code first.
    await dialogsLoaded()
    await flushPromises()
    return known
  }
  return { wrapper, store, dispatch, flushed, doc: () => store.activeDocument! }
}

/** Waits until `check` holds (work done in pdf.js and pdf-lib takes turns). */
export async function until(check: () => boolean, ms = 300_000): Promise<void> {
  const end = Date.now() + ms
  while (!check()) {
    if (Date.now() > end) throw new Error('timed out waiting')
    await flushPromises()
    await new Promise((r) => setTimeout(r, 20))
  }
}

/** The dialog's element in the page (dialogs are teleported to the body). */
export function inBody(selector: string): HTMLElement | null {
  return document.body.querySelector<HTMLElement>(selector)
}
