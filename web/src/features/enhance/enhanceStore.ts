/**
 * The enhancement in force per open document, and the last settings used.
 * Lives while the program runs; a closed document's entry goes with it.
 */
import { defineStore } from 'pinia'
import { loadLastEnhancement, storeLastEnhancement, type EnhancementSettings } from './enhancement'

export const useEnhanceStore = defineStore('enhance', {
  state: () => ({
    pageEnhance: {} as Record<string, EnhancementSettings>,
    lastEnhancement: loadLastEnhancement(),
  }),
  actions: {
    /** Gives the document settings (remembered as the last used), or removes its entry. */
    setPageEnhance(id: string, settings: EnhancementSettings | null): void {
      const next = { ...this.pageEnhance }
      if (settings) {
        next[id] = { ...settings }
        this.lastEnhancement = { ...settings }
        storeLastEnhancement(settings)
      } else delete next[id]
      this.pageEnhance = next
    },
    /** Drops the entries of documents no longer open. */
    keepOnly(ids: readonly string[]): void {
      const open = new Set(ids)
      if (Object.keys(this.pageEnhance).every((id) => open.has(id))) return
      this.pageEnhance = Object.fromEntries(
        Object.entries(this.pageEnhance).filter(([id]) => open.has(id)),
      )
    },
  },
})
