/**
 * The state the page tools of one viewer share: made by the viewer, handed
 * to its pages' tool layers through `provide`/`inject`, gone with the viewer.
 * Nothing here is shared by two viewers.
 */
import { inject, provide, ref, type InjectionKey, type Ref } from 'vue'

export interface ToolSession {
  /** The colour last chosen for a text stamp, kept while the viewer lives. */
  stampColor: Ref<string>
}

const KEY: InjectionKey<ToolSession> = Symbol('page tools of a viewer')

export function createToolSession(): ToolSession {
  return { stampColor: ref('#2196F3') }
}

/** Makes the session of the viewer being set up, for its pages to inject. */
export function provideToolSession(): ToolSession {
  const session = createToolSession()
  provide(KEY, session)
  return session
}

/** The session of the viewer around the caller; a layer shown alone gets its own. */
export function useToolSession(): ToolSession {
  return inject(KEY, null) ?? createToolSession()
}
