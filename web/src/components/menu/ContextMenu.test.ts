import { afterEach, describe, expect, it } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import { mount, type VueWrapper } from '@vue/test-utils'
import ContextMenu from './ContextMenu.vue'
import ContextMenuItem from './ContextMenuItem.vue'
import ContextSubmenu from './ContextSubmenu.vue'

const mounted: VueWrapper[] = []
afterEach(() => mounted.splice(0).forEach((w) => w.unmount()))

/** A menu of: One, Two (disabled), More ▶ [Red, Blue], Last. */
function menu(x = 10, y = 10) {
  const chosen: string[] = []
  const open = ref(false)
  const Harness = defineComponent({
    emits: ['close'],
    setup(_, { emit }) {
      const item = (label: string, disabled = false) =>
        h(ContextMenuItem, {
          label,
          action: label.toLowerCase(),
          disabled,
          reason: disabled ? 'Locked' : undefined,
          onSelect: () => chosen.push(label),
        })
      return () =>
        h(ContextMenu, { x, y, onClose: () => emit('close') }, () => [
          item('One'),
          item('Two', true),
          h(
            ContextSubmenu,
            {
              label: 'More',
              action: 'more',
              open: open.value,
              'onUpdate:open': (v: boolean) => (open.value = v),
            },
            () => [item('Red'), item('Blue')],
          ),
          item('Last'),
        ])
    },
  })
  const w = mount(Harness, { attachTo: document.body })
  mounted.push(w)
  return { w, chosen, open }
}

const focusedAction = () => (document.activeElement as HTMLElement | null)?.dataset.action

async function press(w: VueWrapper, key: string) {
  document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
  await nextTick()
  await nextTick()
  void w
}

describe('the context menu frame', () => {
  it('focuses the first entry and moves with Up, Down, Home and End, over disabled entries', async () => {
    const { w } = menu()
    await nextTick()
    await nextTick()
    expect(focusedAction()).toBe('one')
    const seen: Array<string | undefined> = []
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp', 'Home', 'End']) {
      await press(w, key)
      seen.push(focusedAction())
    }
    expect(seen).toEqual(['more', 'last', 'one', 'last', 'one', 'last'])
  })

  it('enters a submenu with Right, moves inside it, and leaves it with Left', async () => {
    const { w, open } = menu()
    await nextTick()
    await nextTick()
    await press(w, 'ArrowDown')
    await press(w, 'ArrowRight')
    expect(open.value).toBe(true)
    expect(focusedAction()).toBe('red')
    await press(w, 'ArrowDown')
    expect(focusedAction()).toBe('blue')
    await press(w, 'ArrowDown')
    expect(focusedAction()).toBe('red')
    await press(w, 'ArrowLeft')
    expect(open.value).toBe(false)
    expect(focusedAction()).toBe('more')
  })

  it('closes with Escape and with a press outside; a disabled entry says why', async () => {
    const { w } = menu()
    await nextTick()
    await nextTick()
    const two = w.find('[data-action=two]')
    expect(two.attributes('title')).toBe('Locked')
    expect(two.attributes('aria-disabled')).toBe('true')
    await press(w, 'Escape')
    await w.find('.context-menu-overlay').trigger('click')
    expect(w.emitted('close')).toHaveLength(2)
  })
})

describe('a submenu without room on its side', () => {
  it.each([
    // The owner's box, the submenu's width as laid out first (on the right), and the side it takes.
    ['opens on the left when the right has no room', 500, 260, 'left'],
    ['stays on the right when it fits there', 100, 260, null],
  ] as const)('%s', async (_, ownerLeft, width, side) => {
    const rect = (left: number, w: number) =>
      ({ left, top: 40, right: left + w, bottom: 100, width: w, height: 60 }) as DOMRect
    const original = HTMLElement.prototype.getBoundingClientRect
    const shownWidth = window.innerWidth
    HTMLElement.prototype.getBoundingClientRect = function (this: HTMLElement) {
      if (this.classList.contains('context-submenu')) return rect(ownerLeft + 180, width)
      if (this.classList.contains('has-submenu')) return rect(ownerLeft, 180)
      return original.call(this)
    }
    try {
      Object.defineProperty(window, 'innerWidth', { configurable: true, value: 800 })
      const { w, open } = menu()
      await nextTick()
      open.value = true
      await nextTick()
      await nextTick()
      await nextTick()
      const style = w.find('.context-submenu').attributes('style') ?? ''
      if (side === 'left') expect(style).toContain('right: 100%')
      else expect(style).not.toContain('right: 100%')
    } finally {
      HTMLElement.prototype.getBoundingClientRect = original
      Object.defineProperty(window, 'innerWidth', { configurable: true, value: shownWidth })
    }
  })
})
