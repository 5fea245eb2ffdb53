import { onBeforeUnmount, ref } from 'vue'

/** How long a passing notice stays. */
export const PASSING_MS = 4000

/**
 * A text that shows for `PASSING_MS`: each new one replaces the one on show
 * and starts the time again. For use inside a component's setup.
 */
export function usePassingText() {
  const text = ref<string | null>(null)
  let timer: ReturnType<typeof setTimeout> | null = null
  function show(value: string): void {
    text.value = value
    if (timer) clearTimeout(timer)
    timer = setTimeout(() => {
      text.value = null
      timer = null
    }, PASSING_MS)
  }
  onBeforeUnmount(() => {
    if (timer) clearTimeout(timer)
  })
  return { text, show }
}
