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
import { openImageFile } from '../../files/fileService'
import {
  decodePicture,
  TEXT_WIDTHS_UNKNOWN,
  type MarkClient,
  type PageEdit,
  type PageMark,
} from './markClient'
import {
  canDeleteMark,
  canMoveMark,
  canResizeMark,
  copyEdit,
  deleteEdit,
  groupByStream,
  marksInMarquee,
  moveEdit,
  predictedBox,
  reselectedPosition,
  type Marquee,
  type Reselection,
  resizeBox,
  resizeEdit,
  type Handle,
  type MarkFrame,
} from './markGeometry'

export const OBJECT_TOOL = 'edit-object'
const DUPLICATE_SHIFT = 12
const CLICK_PIXELS = 2
/** A marquee smaller than this in both directions is a plain click. */
const MARQUEE_PIXELS = 3

export interface ObjectToolHost {
  client: MarkClient
  document(): DocumentRecord
  tool(): string
  viewport(originalPageIndex: number): PageViewport | undefined
  /** A catalogue text. */
  t(key: string): string
}

export function useObjectTool(host: ObjectToolHost) {
  const { client } = host
  const selectedPage = ref<number | null>(null)
  const selected = ref(new Set<number>())
  /** The drag under way: its page and the distance moved (overlay pixels). */
  const drag = ref<{ page: number; dx: number; dy: number } | null>(null)
  /** The corner drag under way: its handle, the distance moved and Shift. */
  const resize = ref<{ handle: Handle; dx: number; dy: number; free: boolean } | null>(null)
  /** The marquee being dragged out, if any. */
  const marquee = ref<Marquee | null>(null)
  let reselection: Reselection | null = null
  /** The copy prompt's page number while it is open. */
  const copyTarget = ref<number | null>(null)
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
  // New marks after an edit, an undo or another feature: the old positions
  // mean nothing, except that a single moved or resized mark is found again.
  watch(client.pageMarks, (pages) => {
    clearSelection()
    const guess = reselection
    const marks = guess && pages.get(guess.page)
    if (!guess || !marks) return
    reselection = null
    const found = reselectedPosition(marks.objects, guess)
    if (found !== null) selectMarks(guess.page, [found], false)
  })

  /** The single selected mark, when it alone is selected. */
  const singleMark = computed(() =>
    selectedMarks.value.length === 1 ? selectedMarks.value[0] : null,
  )
  /** Whether the corner handles show: one resizable mark, nothing under way. */
  const handlesShown = computed(
    () =>
      !!singleMark.value &&
      canResizeMark(singleMark.value) &&
      !client.marksBusy.value &&
      !drag.value &&
      !resize.value,
  )

  /** A press on a corner handle: a resize of the single selected mark until release. */
  function pressHandle(handle: Handle, event: MouseEvent): void {
    event.preventDefault()
    event.stopPropagation()
    const page = selectedPage.value
    const mark = singleMark.value
    if (page === null || !mark) return
    const start = { x: event.clientX, y: event.clientY }
    resize.value = { handle, dx: 0, dy: 0, free: event.shiftKey }
    const move = (e: MouseEvent) => {
      resize.value = { handle, dx: e.clientX - start.x, dy: e.clientY - start.y, free: e.shiftKey }
    }
    const release = () => {
      window.removeEventListener('mousemove', move)
      window.removeEventListener('mouseup', release)
      const r = resize.value
      resize.value = null
      const f = frameOf(page)
      if (!r || !f || (Math.abs(r.dx) < CLICK_PIXELS && Math.abs(r.dy) < CLICK_PIXELS)) return
      const edit = resizeEdit(mark, handle, r.dx, r.dy, f, !r.free)
      if (edit) void applyEdits([{ mark, edit }])
    }
    window.addEventListener('mousemove', move)
    window.addEventListener('mouseup', release)
  }

  /** The preview of a resize under way, as a CSS transform in overlay pixels. */
  const resizePreview = computed(() => {
    const r = resize.value
    const mark = singleMark.value
    const page = selectedPage.value
    const f = page === null ? null : frameOf(page)
    if (!r || !mark || !f) return undefined
    const box = resizeBox(mark, r.handle, r.dx, r.dy, f, !r.free)
    if (!box) return undefined
    const { x, y } = box.anchor
    return `translate(${x}px, ${y}px) scale(${box.sx}, ${box.sy}) translate(${-x}px, ${-y}px)`
  })

  function openCopyPrompt(): void {
    const d = host.document()
    copyTarget.value = Math.min(d.currentPage + 1, d.pages.length)
  }

  /** Copies the selection to the page at `pageNumber` (as shown), keeping its place. */
  async function copySelectionToPage(pageNumber: number): Promise<void> {
    const page = selectedPage.value
    const marks = selectedMarks.value
    if (client.marksBusy.value || page === null || marks.length === 0) return
    const target = host.document().pages[pageNumber - 1]
    if (!target || target.originalPageIndex === page) {
      client.markProblem.value = host.t('objectEdit.samePage')
      return
    }
    if (groupByStream(marks.map((mark) => ({ mark, edit: { kind: 'copy' } }))).length > 1) {
      client.markProblem.value = host.t('objectEdit.mixedStreams')
      return
    }
    if (await client.copyMarksToPage(page, marks, target.originalPageIndex)) copyTarget.value = null
  }

  /** Swaps the single selected picture for one chosen from a file, keeping its place. */
  async function replaceSelectedPicture(): Promise<void> {
    const page = selectedPage.value
    const mark = singleMark.value
    if (page === null || !mark || mark.kind !== 'image' || !mark.xobject || client.marksBusy.value)
      return
    const file = await openImageFile()
    if (!file) return
    let picture
    try {
      picture = await decodePicture(file.data)
    } catch (err) {
      console.error('Could not read the picture:', err)
      client.markProblem.value = host.t('objectEdit.imageReadFailed')
      return
    }
    await client.replacePageImage(page, mark, picture, true)
  }

  async function applyEdits(items: Array<{ mark: PageMark; edit: PageEdit }>): Promise<void> {
    const page = selectedPage.value
    if (page === null || items.length === 0) return
    const groups = groupByStream(items)
    const only = items.length === 1 ? items[0] : null
    const guess: Reselection | null =
      only && only.edit.kind === 'transform' && Array.isArray(only.edit.matrix)
        ? { page, kind: only.mark.kind, box: predictedBox(only.mark, only.edit.matrix as number[]) }
        : null
    if (client.marksBusy.value) return
    reselection = guess
    const done = await client.runSessionEdit(
      groups.map((g) => (session: string) => client.invokeEdit(session, page, g.edits, g.streamId)),
    )
    if (!done && reselection === guess) reselection = null
    // The back end's one refusal a person can meet on an ordinary page, in their words.
    if (!done && client.markProblem.value === TEXT_WIDTHS_UNKNOWN)
      client.markProblem.value = host.t('objectEdit.textWidthsUnknown')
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

  /**
   * A press on the page outside every mark: without Shift, Ctrl or Cmd the
   * selection is cleared; a drag from there selects the marks whose boxes
   * the rectangle meets (toggling them with one of those keys).
   */
  function pressEmpty(page: number, event: MouseEvent): void {
    if (event.button !== 0) return
    event.preventDefault()
    const adding = event.shiftKey || event.ctrlKey || event.metaKey
    if (!adding) clearSelection()
    const layer = (event.currentTarget as Element).getBoundingClientRect()
    const at = (e: MouseEvent) => ({ x: e.clientX - layer.left, y: e.clientY - layer.top })
    const start = at(event)
    marquee.value = { page, x0: start.x, y0: start.y, x1: start.x, y1: start.y, adding }
    const move = (e: MouseEvent) => {
      const m = marquee.value
      if (!m) return
      const p = at(e)
      marquee.value = { ...m, x1: p.x, y1: p.y }
    }
    const release = (e: MouseEvent) => {
      window.removeEventListener('mousemove', move)
      window.removeEventListener('mouseup', release)
      const m = marquee.value
      marquee.value = null
      if (!m) return
      const p = at(e)
      const done = { ...m, x1: p.x, y1: p.y }
      if (
        Math.abs(done.x1 - done.x0) < MARQUEE_PIXELS &&
        Math.abs(done.y1 - done.y0) < MARQUEE_PIXELS
      )
        return
      const f = frameOf(page)
      const hit = f ? marksInMarquee(marksOf(page), done, f) : []
      if (hit.length) selectMarks(page, hit, done.adding)
    }
    window.addEventListener('mousemove', move)
    window.addEventListener('mouseup', release)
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
    marquee,
    resize,
    resizePreview,
    handlesShown,
    singleMark,
    copyTarget,
    pressHandle,
    openCopyPrompt,
    copySelectionToPage,
    replaceSelectedPicture,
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
