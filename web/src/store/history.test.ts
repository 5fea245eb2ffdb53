import { describe, expect, it } from 'vitest'
import { createInterfaceI18n } from '../i18n'
import { emptyHistory, labelText, MAX_UNDO_BYTES, pushStep } from './history'
import type { UndoStep } from './types'

const MiB = 1024 * 1024
const step = (bytes?: number, name = ''): UndoStep => ({
  type: bytes === undefined ? 'annotation' : 'content',
  bytes,
  label: { key: name },
  undo: () => {},
  redo: () => {},
})

describe('undo stack limits', () => {
  it('the 51st step drops the oldest', () => {
    const h = emptyHistory()
    for (let i = 0; i < 51; i++) pushStep(h, step(undefined, `s${i}`))
    expect(h.undoStack).toHaveLength(50)
    expect(h.undoStack[0].label?.key).toBe('s1')
  })

  it('content steps are held within 256 MiB, but the newest always stays', () => {
    const h = emptyHistory()
    pushStep(h, step(200 * MiB, 'first'))
    pushStep(h, step(200 * MiB, 'second'))
    expect(h.undoStack.map((s) => s.label?.key)).toEqual(['second'])
    pushStep(h, step(200 * MiB, 'third'))
    expect(h.undoStack.map((s) => s.label?.key)).toEqual(['third'])
    const alone = emptyHistory()
    pushStep(alone, step(300 * MiB, 'big'))
    expect(alone.undoStack).toHaveLength(1)
    const mixed = emptyHistory()
    pushStep(mixed, step(MAX_UNDO_BYTES - 10))
    pushStep(mixed, step(undefined))
    expect(mixed.undoStack).toHaveLength(2)
  })

  it('recording empties the redo stack', () => {
    const h = emptyHistory()
    h.redoStack.push(step())
    pushStep(h, step())
    expect(h.redoStack).toEqual([])
  })
})

describe('step names', () => {
  const { global } = createInterfaceI18n('en')
  const i18n = { t: global.t as (k: string, p?: Record<string, unknown>) => string, te: global.te }

  it.each([
    [null, 'Step'],
    [{ key: 'history.nothing' }, 'Step'],
    [{ key: 'history.add', annotation: 'highlight' }, 'Add Highlight'],
    [{ key: 'history.add', annotation: 'redaction' }, 'Add Redaction mark'],
    [{ key: 'history.add', annotation: 'polygon' }, 'Add Mark'],
    [{ key: 'history.addMany', params: { count: 3 }, annotation: 'stamp' }, 'Add Stamp (3)'],
    [{ key: 'history.deletePage', params: { page: 4 } }, 'Delete page 4'],
    [{ key: 'history.rotate', params: { count: 2 } }, 'Rotate pages (2)'],
    [{ key: 'history.repair' }, 'Repair document'],
  ])('%o is "%s"', (label, text) => {
    expect(labelText(label, i18n)).toBe(text)
  })
})
