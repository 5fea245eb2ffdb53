/**
 * How the store `app` is put together from its action groups: each group is
 * written with `defineActions`, whose `this` is the whole store, exactly as
 * in actions written inside `defineStore`. Each action states its return
 * type: the store's own type is made of the groups' types.
 */
import type { AppStore } from '../app'

/** The whole store, named through an interface so that the groups' types do not wait for it. */
export interface WholeAppStore extends AppStore {}

export function defineActions<A>(actions: A & ThisType<WholeAppStore>): A {
  return actions
}
