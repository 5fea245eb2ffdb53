import { describe, expect, it } from 'vitest'
import type { AnnotationRecord } from '../../../document/records'
import type { ToolContext } from '../tool'
import type { LineBox } from '../textMarks'
import { textMarkTool } from './textMarkTools'

/** One text line: top 100, 20 high, its baseline 15 below its top. */
const line: LineBox & { ascent: number } = { y: 100, height: 20, minX: 72, maxX: 300, ascent: 15 }

function context(added: AnnotationRecord[]): ToolContext {
  return {
    store: {
      toolSettings: { color: '#ff0000', opacity: 1 },
      addAnnotations: (_doc: string, records: AnnotationRecord[]) => added.push(...records),
    },
    docId: 'd',
    pageNumber: 1,
    rotation: 0,
    size: { width: 612, height: 792 },
    zoom: 1,
    lookup: {
      findLineAt: (y: number) => (y >= 90 && y <= 130 ? line : null),
      linesBetween: () => [],
    },
    toPage: (p: { x: number; y: number }) => p,
    records: () => [],
  } as unknown as ToolContext
}

describe('a strike-through dragged over a text line', () => {
  it('keeps the line’s ascent, so that its stroke crosses the letters in every reader', () => {
    const added: AnnotationRecord[] = []
    const tool = textMarkTool('strikethrough')(context(added))
    tool.press!({ point: { x: 80, y: 110 } } as never)
    tool.move!({ point: { x: 250, y: 110 } } as never)
    tool.release!({ point: { x: 250, y: 110 } } as never)
    expect(added).toHaveLength(1)
    expect(added[0]).toMatchObject({ type: 'strikethrough', y: 100, height: 20, textAscent: 15 })
  })
})
