import { defineComponent, h, nextTick, ref, shallowRef, watch, type Component } from 'vue'

const loading = new Set<Promise<unknown>>()

/**
 * Resolves once every dialog being loaded has loaded and opened (the tests
 * wait on it after asking for a dialog).
 */
export async function dialogsLoaded(): Promise<void> {
  while (loading.size > 0) await Promise.allSettled([...loading])
  await nextTick()
  await nextTick()
}

/**
 * A dialog whose code is a chunk of its own, loaded the first time it opens:
 * the welcome screen carries none of the feature dialogs. Until then nothing
 * is drawn; once loaded the dialog stays mounted, as an eager one does. It is
 * first mounted closed and opened on the next tick, so that its own watchers
 * of `isOpen` see the opening exactly as they would in an eager dialog.
 *
 * The result has the dialog's own props and events for the templates using it.
 */
export function lazyDialog<T extends Component>(load: () => Promise<{ default: T }>): T {
  return defineComponent({
    name: 'LazyDialog',
    inheritAttrs: false,
    props: { isOpen: { type: Boolean, default: false } },
    setup(props, { attrs, slots }) {
      const dialog = shallowRef<Component | null>(null) as { value: Component | null }
      const ready = ref(false)
      let asked = false
      watch(
        () => props.isOpen,
        (open) => {
          if (!open || dialog.value || asked) return
          asked = true
          const loaded = load().then(
            (module) => {
              dialog.value = module.default
              void nextTick(() => (ready.value = true))
            },
            (err: unknown) => {
              asked = false
              console.error('Could not load a dialog:', err)
            },
          )
          loading.add(loaded)
          void loaded.finally(() => loading.delete(loaded))
        },
        { immediate: true },
      )
      return () =>
        dialog.value
          ? h(dialog.value, { ...attrs, isOpen: props.isOpen && ready.value }, slots)
          : null
    },
  }) as unknown as T
}
