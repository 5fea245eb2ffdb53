/**
 * The state the page tools of one viewer share: made for the viewer by the
 * first feature that asks (`viewerToolSession`), handed to its pages' tool
 * layers through `provide`/`inject`, gone with the viewer. Nothing here is
 * shared by two viewers.
 */
import { inject, ref, type InjectionKey, type Ref } from 'vue'
import type { ViewerContext } from '../../app/viewerContributions'
import type { SavedSignature } from '../../store/types'
import { pendingLinkSlot, type PendingLinkSlot } from '../links/pendingLink'
import { noteSlot, type NoteSlot } from '../notes/noteEditorState'

export interface ToolSession {
  /** The colour last chosen for a text stamp, kept while the viewer lives. */
  stampColor: Ref<string>
  /** The note open in the viewer's note editor. */
  note: NoteSlot
  /** A link made from a text selection, waiting for its address. */
  link: PendingLinkSlot
  /** The signature the window handed this viewer to place, and the word that it was placed. */
  signature: { pending(): SavedSignature | null; placed(): void }
}

const KEY: InjectionKey<ToolSession> = Symbol('page tools of a viewer')

export function createToolSession(): ToolSession {
  return {
    stampColor: ref('#2196F3'),
    note: noteSlot(),
    link: pendingLinkSlot(),
    signature: { pending: () => null, placed: () => {} },
  }
}

/**
 * The session of a viewer, made (and provided to its pages) the first time a
 * feature asks during the viewer's setup. The signature to place is the one
 * the window hands the viewer (`pendingSignature`); placing it is said by the
 * viewer's `signaturePlaced`.
 */
export function viewerToolSession(viewer: ViewerContext): ToolSession {
  return viewer.shared(KEY, () => {
    const session = createToolSession()
    session.signature = {
      pending: () => (viewer.given('pendingSignature') as SavedSignature | null) ?? null,
      placed: () => viewer.emit('signaturePlaced'),
    }
    return session
  })
}

/** For a component mounted alone (tests): `global.provide` of a given session. */
export const toolSessionProvision = (session: ToolSession) => ({ [KEY as symbol]: session })

/** The session of the viewer around the caller; a layer shown alone gets its own. */
export function useToolSession(): ToolSession {
  return inject(KEY, null) ?? createToolSession()
}
