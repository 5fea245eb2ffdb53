/**
 * Sticky notes and comments on text: the records they make, the note
 * editor's title and the place of its panel in the window. Points and boxes
 * are in page units of the unrotated frame.
 */
import type { AnnotationRecord, Point } from '../../document/records'
import type { Box } from '../../viewer/pageFrame'

export const NOTE_COLOR = '#FFF59D'
export const STICKY_SIZE = 24
/** The panel counts as this size (plus a margin of 8) when it is placed. */
export const PANEL = { width: 320, height: 260, margin: 8 }
export const QUOTE_LIMIT = 80

export interface NoteSelection extends Box {
  text: string
}

/** What the note editor works on: an existing comment, a selection or a sticky note's anchor. */
export type NoteTarget =
  | { kind: 'existing'; annotationId: string }
  | { kind: 'selection'; selection: NoteSelection }
  | { kind: 'anchor'; anchor: Point }

/** The window position of the panel, kept inside a window of `view` pixels. */
export function placePopup(x: number, y: number, view: { width: number; height: number }): Point {
  const m = PANEL.margin
  let px = x
  let py = y
  if (px + PANEL.width + m > view.width) px = view.width - PANEL.width - m
  if (py + PANEL.height + m > view.height) py = view.height - PANEL.height - m
  return { x: Math.max(m, px), y: Math.max(m, py) }
}

/** The catalogue key of the editor's title. */
export function noteTitleKey(target: NoteTarget): string {
  if (target.kind === 'existing') return 'viewer.editComment'
  return target.kind === 'selection' ? 'viewer.addComment' : 'viewer.addNote'
}

/** The selected text as shown in quotes: cut to 80 characters and "..." when longer. */
export function quotedSelection(text: string): string {
  return text.length > QUOTE_LIMIT ? `${text.slice(0, QUOTE_LIMIT)}...` : text
}

interface Made {
  pageNumber: number
  now?: Date
  newId?: () => string
}

function base(made: Made, fields: Partial<AnnotationRecord>): AnnotationRecord {
  const now = made.now ?? new Date()
  return {
    id: (made.newId ?? (() => crypto.randomUUID()))(),
    type: 'comment',
    pageNumber: made.pageNumber,
    x: 0,
    y: 0,
    width: 0,
    height: 0,
    color: NOTE_COLOR,
    opacity: 1,
    content: '',
    fontSize: 0,
    fontFamily: '',
    strokeWidth: 0,
    createdAt: now,
    updatedAt: now,
    ...fields,
  }
}

/**
 * The comment a saved note makes: a sticky note 24 × 24 at its anchor, or a
 * comment over the selected text holding that text. The note is kept as
 * typed, an empty one included.
 */
export function noteRecord(
  target: Exclude<NoteTarget, { kind: 'existing' }>,
  note: string,
  made: Made,
): AnnotationRecord {
  if (target.kind === 'anchor')
    return base(made, {
      x: target.anchor.x,
      y: target.anchor.y,
      width: STICKY_SIZE,
      height: STICKY_SIZE,
      comment: note,
    })
  const { text, ...box } = target.selection
  return base(made, { ...box, opacity: 0.5, content: text, comment: note })
}
