/**
 * The one interface of the page tools. The tool layer of a page makes one
 * tool object for the tool chosen and hands it the layer's pointer and key
 * events; everything a tool knows of a gesture lives in that object, so a
 * gesture belongs to the page (and the viewer) where it started. Choosing
 * another tool cancels the gesture in progress.
 *
 * Points are those of the page as shown, in page units (the zoom divided out);
 * records go to the store in the unrotated frame.
 */
import type { Component } from 'vue'
import type { AnnotationRecord, Point } from '../../document/records'
import type { AppStore } from '../../store/app'
import type { Box, PageSize } from '../../viewer/pageFrame'
import type { DrawPlace } from './shapes'
import type { LineLookup } from './textMarks'
import type { ToolSession } from './toolSession'

/** One pointer event as a tool sees it. */
export interface ToolPointer {
  /** Where the pointer is on this page as shown (page units). */
  point: Point
  /** Whether the pointer is over this page (moves come from the whole window). */
  onPage: boolean
  shiftKey: boolean
  /** The click count of a press (2 for the second press of a double click). */
  detail: number
  /** The pointer in the window, in pixels (where a popup opens). */
  client: Point
}

/** What the page and the viewer give a tool. Read anew at every use: zoom and turn change. */
export interface ToolContext {
  readonly store: AppStore
  readonly docId: string
  readonly pageNumber: number
  readonly rotation: number
  /** The unrotated page, in page units. */
  readonly size: PageSize
  readonly zoom: number
  /** The page's text lines in the unrotated frame, when it has text. */
  readonly lookup: LineLookup | null
  /** The state this viewer's tools share (see `toolSession.ts`). */
  readonly session: ToolSession
  t(key: string): string
  /** Where records of a drawing on this page go. */
  place(): DrawPlace
  /** A point of the page as shown in the unrotated frame. */
  toPage(p: Point): Point
  /** The page's records as plain objects. */
  records(): AnnotationRecord[]
  isFrozen(a: AnnotationRecord): boolean
  /** Hands a text box on for editing (new, or pressed on). */
  editText(a: AnnotationRecord): void
}

/** A box or a text row drawn while a gesture is in progress. */
export interface PreviewBox {
  box: Box
  /** The look: the tool's name ("highlight", "rectangle", "redact", ...). */
  kind: string
  color?: string
}

/** What a tool draws while in progress, in the page as shown (page units). */
export interface ToolPreview {
  boxes?: PreviewBox[]
  /** The frame of a text box being dragged. */
  frame?: Box
  line?: { a: Point; b: Point; color: string; width: number; dash?: string }
  path?: { points: Point[]; color: string; width: number }
  outline?: { points: Point[]; closed: boolean }
  /** A value beside the pointer, its corner in pixels of the page as shown. */
  label?: { text: string; left: number; top: number }
  /** Rows marked while something is asked about them (a link's address). */
  marks?: Box[]
}

/**
 * A picker or an entry a tool asks with. The layer mounts it outside its
 * pointer surface, so a press on it never reaches a tool. `props` carries
 * its listeners too (`onConfirm`, ...).
 */
export interface ToolPanel {
  component: Component
  props: Record<string, unknown>
}

export interface PageTool {
  press(at: ToolPointer): void
  move(at: ToolPointer): void
  release(at: ToolPointer): void
  /** A key pressed anywhere in the window; true when the tool took it. */
  key(event: KeyboardEvent): boolean
  /** Drops the gesture in progress (an eraser gesture keeps what it did, as one undo step). */
  cancel(): void
  /** What is drawn while in progress; read reactively. */
  readonly preview: ToolPreview | null
  /** The panel open now, if any; read reactively. */
  readonly panel?: ToolPanel | null
}

export type ToolFactory = (ctx: ToolContext) => PageTool

const factories = new Map<string, ToolFactory>()

/**
 * Registers the page tools `names` made by `factory`: the tool layer makes
 * one of them per page while the tool is chosen. (The window offers a tool
 * once its feature adds it to the hub's `viewerTools`.)
 */
export function registerPageTool(names: string | readonly string[], factory: ToolFactory): void {
  for (const name of typeof names === 'string' ? [names] : names) factories.set(name, factory)
}

/** The factory of a registered page tool. */
export function pageToolFactory(name: string): ToolFactory | undefined {
  return factories.get(name)
}

/** A tool that does nothing (a name nobody registered). */
export const idleTool: PageTool = {
  press() {},
  move() {},
  release() {},
  key: () => false,
  cancel() {},
  preview: null,
}
