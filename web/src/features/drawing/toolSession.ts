/**
 * The state the page tools of one viewer share: made by the viewer, handed
 * to its pages' tool layers through `provide`/`inject`, gone with the viewer.
 * Nothing here is shared by two viewers.
 */
import { inject, provide, ref, type InjectionKey, type Ref } from 'vue'
import type { SavedSignature } from '../../store/types'
import { createCropMode, type CropMode } from '../crop/cropMode'
import { pendingLinkSlot, type PendingLinkSlot } from '../links/pendingLink'
import { noteSlot, type NoteSlot } from '../notes/noteEditorState'

export interface ToolSession {
  /** The colour last chosen for a text stamp, kept while the viewer lives. */
  stampColor: Ref<string>
  /** The note open in the viewer's note editor. */
  note: NoteSlot
  /** A link made from a text selection, waiting for its address. */
  link: PendingLinkSlot
  /** The crop box shown on one of the viewer's pages. */
  crop: CropMode
  /** The signature the window handed this viewer to place, and the word that it was placed. */
  signature: { pending(): SavedSignature | null; placed(): void }
}

const KEY: InjectionKey<ToolSession> = Symbol('page tools of a viewer')

export function createToolSession(): ToolSession {
  return {
    stampColor: ref('#2196F3'),
    note: noteSlot(),
    link: pendingLinkSlot(),
    crop: createCropMode(),
    signature: { pending: () => null, placed: () => {} },
  }
}

/** Makes the session of the viewer being set up, for its pages to inject. */
export function provideToolSession(signature?: ToolSession['signature']): ToolSession {
  const session = createToolSession()
  if (signature) session.signature = signature
  provide(KEY, session)
  return session
}

/** For a component mounted alone (tests): `global.provide` of a given session. */
export const toolSessionProvision = (session: ToolSession) => ({ [KEY as symbol]: session })

/** The session of the viewer around the caller; a layer shown alone gets its own. */
export function useToolSession(): ToolSession {
  return inject(KEY, null) ?? createToolSession()
}
