/**
 * The object-editing tool ("edit-object") of one viewer: the current page's
 * marks read through the mark-editing client, the selection (one page, a
 * set of positions in its list), dragging selected marks, deleting and
 * duplicating them, and the tool's keys. The marks layer of each page and
 * the tool's bar read this state through `provide`/`inject`.
 */
import { computed, inject, provide, ref, watch, type InjectionKey } from 'vue'
import type { DocumentRecord } from '../../document/records'
import type { PageViewport } from '../../viewer/viewCache'
import { isTypingTarget } from '../../components/typingTarget'
import type { MarkClient, PageEdit, PageMark } from './markClient'
import {
  canDeleteMark,
  canMoveMark,
  copyEdit,
  deleteEdit,
  groupByStream,
  moveEdit,
  type MarkFrame,
} from './markGeometry'

export const OBJECT_TOOL = 'edit-object'
const DUPLICATE_SHIFT = 12
const CLICK_PIXELS = 2

export interface ObjectToolHost {
  client: MarkClient
  document(): DocumentRecord
  tool(): string
  viewport(originalPageIndex: number): PageViewport | undefined
}

export function useObjectTool(host: ObjectToolHost) {
  const { client } = host
  const selectedPage = ref<number | null>(null)
  const selected = ref(new Set<number>())
  /** The drag under way: its page and the distance moved (overlay pixels). */
  const drag = ref<{ page: number; dx: number; dy: number } | null>(null)
  const active = computed(() => host.tool() === OBJECT_TOOL)

  function frameOf(index: number): MarkFrame | null {
    const vp = host.viewport(index)
    const page = host.document().pages.find((p) => p.originalPageIndex === index)
    if (!vp || !page) return null
    const rotation = (((page.rotation ?? 0) % 360) + 360) % 360
    const zoom = host.document().zoom
    const sideways = rotation % 180 !== 0
    return {
      width: (sideways ? vp.height : vp.width) / zoom,
      height: (sideways ? vp.width : vp.height) / zoom,
      rotation,
      zoom,
      offsetX: vp.offsetX ?? 0,
      offsetY: vp.offsetY ?? 0,
    }
  }

  function marksOf(index: number): PageMark[] {
    return client.pageMarks.value.get(index)?.objects ?? []
  }

  const selectedMarks = computed(() => {
    const page = selectedPage.value
    if (page === null) return []
    const list = marksOf(page)
    return [...selected.value].sort((a, b) => a - b).flatMap((i) => (list[i] ? [list[i]] : []))
  })

  function clearSelection(): void {
    selected.value = new Set()
  }

  function selectMarks(page: number, positions: number[], adding: boolean): void {
    if (!adding || selectedPage.value !== page) {
      selectedPage.value = page
      selected.value = new Set(positions)
      return
    }
    const next = new Set(selected.value)
    for (const p of positions)
      if (next.has(p)) next.delete(p)
      else next.add(p)
    selected.value = next
  }

  function readCurrentPage(): void {
    const d = host.document()
    const page = d.pages[d.currentPage - 1]
    if (page) void client.loadPageMarks(page.originalPageIndex)
  }

  watch(
    [active, () => host.document().currentPage],
    ([on]) => {
      if (on) readCurrentPage()
    },
    { immediate: true },
  )
  watch(active, (on) => {
    if (on) return
    clearSelection()
    selectedPage.value = null
    drag.value = null
    client.dropMarkSession()
    client.pageMarks.value = new Map()
  })
  // New marks after an edit, an undo or another feature: the old positions mean nothing.
  watch(client.pageMarks, () => clearSelection())

  async function applyEdits(items: Array<{ mark: PageMark; edit: PageEdit }>): Promise<void> {
    const page = selectedPage.value
    if (page === null || items.length === 0) return
    const groups = groupByStream(items)
    await client.runSessionEdit(
      groups.map((g) => (session: string) => client.invokeEdit(session, page, g.edits, g.streamId)),
    )
  }

  function editsOf(build: (m: PageMark) => PageEdit | null) {
    return selectedMarks.value.flatMap((mark) => {
      const edit = build(mark)
      return edit ? [{ mark, edit }] : []
    })
  }

  const deleteSelected = () => applyEdits(editsOf(deleteEdit))

  function duplicateSelected(): Promise<void> {
    const f = selectedPage.value === null ? null : frameOf(selectedPage.value)
    if (!f) return Promise.resolve()
    return applyEdits(editsOf((m) => copyEdit(m, DUPLICATE_SHIFT, DUPLICATE_SHIFT, f)))
  }

  /** A press on a mark: selects it (Shift/Ctrl toggles) and starts a drag of the selection. */
  function pressMark(page: number, position: number, event: MouseEvent): void {
    event.preventDefault()
    event.stopPropagation()
    if (event.shiftKey || event.ctrlKey || event.metaKey) {
      selectMarks(page, [position], true)
      return
    }
    if (selectedPage.value !== page || !selected.value.has(position))
      selectMarks(page, [position], false)
    if (client.marksBusy.value || !selectedMarks.value.some(canMoveMark)) return
    const start = { x: event.clientX, y: event.clientY }
    drag.value = { page, dx: 0, dy: 0 }
    const move = (e: MouseEvent) => {
      if (drag.value) drag.value = { page, dx: e.clientX - start.x, dy: e.clientY - start.y }
    }
    const release = (e: MouseEvent) => {
      window.removeEventListener('mousemove', move)
      window.removeEventListener('mouseup', release)
      const dx = e.clientX - start.x
      const dy = e.clientY - start.y
      drag.value = null
      const f = frameOf(page)
      if (!f || (Math.abs(dx) < CLICK_PIXELS && Math.abs(dy) < CLICK_PIXELS)) return
      void applyEdits(editsOf((m) => moveEdit(m, dx, dy, f)))
    }
    window.addEventListener('mousemove', move)
    window.addEventListener('mouseup', release)
  }

  /** A press on the page outside every mark clears the selection. */
  function pressEmpty(event: MouseEvent): void {
    if (!(event.shiftKey || event.ctrlKey || event.metaKey)) clearSelection()
  }

  /** The tool's keys, tried before the viewer's others; true when taken. */
  function onKey(event: KeyboardEvent): boolean {
    if (!active.value || isTypingTarget(event.target)) return false
    const ctrl = event.ctrlKey || event.metaKey
    const key = event.key
    if ((key === 'Delete' || key === 'Backspace') && selectedMarks.value.some(canDeleteMark)) {
      event.preventDefault()
      void deleteSelected()
      return true
    }
    if (ctrl && key.toLowerCase() === 'd' && selectedMarks.value.some(canMoveMark)) {
      event.preventDefault()
      void duplicateSelected()
      return true
    }
    if (ctrl && key.toLowerCase() === 'a') {
      event.preventDefault()
      const d = host.document()
      const page = d.pages[d.currentPage - 1]
      const list = page ? marksOf(page.originalPageIndex) : []
      if (page && list.length)
        selectMarks(
          page.originalPageIndex,
          list.map((_, i) => i),
          false,
        )
      return true
    }
    if (key === 'Escape') clearSelection()
    return false
  }

  const state = {
    active,
    client,
    selectedPage,
    selected,
    selectedMarks,
    drag,
    frameOf,
    marksOf,
    pressMark,
    pressEmpty,
    deleteSelected,
    duplicateSelected,
    onKey,
  }
  provide(OBJECT_TOOL_KEY, state)
  return state
}

export type ObjectTool = ReturnType<typeof useObjectTool>
export const OBJECT_TOOL_KEY: InjectionKey<ObjectTool> = Symbol('object tool')

/** The viewer's object tool, for its pages' marks layers (none outside a viewer). */
export function injectObjectTool(): ObjectTool | null {
  return inject(OBJECT_TOOL_KEY, null)
}
