/**
 * Adding and removing repeatable sections of the active XFA form: each change
 * is one undo step; typed values are taken from the viewer when it has them.
 * The module does the XML work and is loaded on first use.
 */
import { reactive } from 'vue'
import type { ToolContext } from '../context'
import type { XfaPackets, XfaSection } from './xfaSections'

export interface XfaViewer {
  saveFilledXfa?(documentId: string): Promise<Uint8Array | null | undefined>
}

export function createXfaFlow(ctx: ToolContext, viewer: () => XfaViewer | null = () => null) {
  const state = reactive({ open: false, busy: false, error: '', sections: [] as XfaSection[] })

  const errorText = (err: unknown) => {
    const code = (err as { code?: unknown })?.code
    const key = typeof code === 'string' ? `xfaSections.errors.${code}` : ''
    return key && ctx.t(key) !== key ? ctx.t(key) : ctx.t('xfaSections.noData')
  }

  async function refresh(bytes: Uint8Array): Promise<void> {
    const mod = await import('./xfaSections')
    const packets = await mod.readXfaPackets(bytes)
    state.sections = packets ? mod.listSections(packets.template, packets.datasets) : []
  }

  async function open(): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc?.data) return
    state.error = ''
    try {
      await refresh(doc.data)
      state.open = true
    } catch (err) {
      console.warn('Could not read the form sections:', err)
    }
  }

  async function edit(
    change: (mod: typeof import('./xfaSections'), p: XfaPackets) => string,
  ): Promise<void> {
    const doc = ctx.store.activeDocument
    if (!doc?.data || state.busy) return
    const snapshot = ctx.store.snapshotDocument(doc.id)
    state.busy = true
    state.error = ''
    try {
      const mod = await import('./xfaSections')
      const bytes = (await viewer()?.saveFilledXfa?.(doc.id)) ?? doc.data
      const packets = await mod.readXfaPackets(bytes)
      if (!packets) throw Object.assign(new Error('no data'), { code: 'noData' })
      const next = await mod.writeXfaDatasets(bytes, change(mod, packets))
      ctx.store.updateDocument(doc.id, { data: next, isModified: true })
      ctx.store.recordContentChange(doc.id, snapshot, { key: 'history.xfaSections' })
      await refresh(next)
    } catch (err) {
      console.error('Changing the form sections failed:', err)
      state.error = errorText(err)
    } finally {
      state.busy = false
    }
  }

  return {
    state,
    open: () => void open(),
    add: (id: string) => edit((m, p) => m.addInstance(p.template, p.datasets, id)),
    remove: (id: string, index: number) =>
      edit((m, p) => m.removeInstance(p.template, p.datasets, id, index)),
    close: () => (state.open = false),
  }
}
