import { describe, expect, it } from 'vitest'
import { effectScope, nextTick, reactive } from 'vue'
import type { DocumentRecord } from '../../document/records'
import { ReadCancelled } from './pageText'
import { usePageSearch, type PageReading } from './pageSearch'

interface Hit {
  pageNumber: number
  id: string
  blocked?: boolean
}

function doc(id: string): DocumentRecord {
  return { id, data: new Uint8Array([1]), pageCount: 3, pages: [] } as unknown as DocumentRecord
}

/** A dialog's search over a document, with a work that answers when told to. */
function dialog() {
  const props = reactive({ isOpen: true, document: doc('a') as DocumentRecord | null })
  const scope = effectScope()
  const search = scope.run(() =>
    usePageSearch<Hit[], Hit>({
      isOpen: () => props.isOpen,
      document: () => props.document,
      hitsOf: (hits) => hits,
      keyOf: (hit) => hit.id,
      tickable: (hit) => !hit.blocked,
      failed: (error) => `failed: ${error}`,
    }),
  )!
  let answer: (hits: Hit[]) => void = () => {}
  let fail: (err: unknown) => void = () => {}
  let reading: PageReading | null = null
  const start = () =>
    search.run(
      (_doc, _bytes, r) =>
        new Promise<Hit[]>((resolve, reject) => {
          reading = r
          answer = resolve
          fail = reject
        }),
    )
  const settle = async () => {
    for (let i = 0; i < 5; i++) await nextTick()
  }
  return {
    props,
    search,
    start,
    answer: (hits: Hit[]) => answer(hits),
    fail: (err: unknown) => fail(err),
    reading: () => reading!,
    settle,
  }
}

const HITS: Hit[] = [
  { pageNumber: 2, id: 'b' },
  { pageNumber: 1, id: 'a' },
  { pageNumber: 2, id: 'c', blocked: true },
]

describe('a page search in a dialog', () => {
  it('shows the page it reached, then the hits by page with the tickable ones ticked', async () => {
    const d = dialog()
    const run = d.start()
    await d.settle()
    expect(d.search.progress.value).toEqual({ page: 0, pages: 3 })
    d.reading().onPage(2, 3)
    expect(d.search.progress.value).toEqual({ page: 2, pages: 3 })
    d.answer(HITS)
    await run
    expect(d.search.searching.value).toBe(false)
    expect(d.search.groups.value.map(([page, list]) => [page, list.map((h) => h.id)])).toEqual([
      [1, ['a']],
      [2, ['b', 'c']],
    ])
    expect(d.search.chosen.value.map((h) => h.id)).toEqual(['b', 'a'])
    d.search.toggle('a', false)
    d.search.tickAll(true)
    expect([...d.search.ticked.value].sort()).toEqual(['a', 'b'])
    d.search.tickAll(false)
    expect(d.search.chosen.value).toEqual([])
  })

  it.each([
    ['the document changes', (d: ReturnType<typeof dialog>) => (d.props.document = doc('b'))],
    ['the dialog closes', (d: ReturnType<typeof dialog>) => (d.props.isOpen = false)],
    ['Cancel is pressed', (d: ReturnType<typeof dialog>) => d.search.stop()],
  ])('is dropped when %s while it runs: its read is cancelled', async (_, interrupt) => {
    const d = dialog()
    const run = d.start()
    await d.settle()
    interrupt(d)
    await d.settle()
    expect(d.reading().signal.aborted).toBe(true)
    expect(d.search.progress.value).toBeNull()
    d.answer(HITS)
    await run
    expect(d.search.result.value).toBeNull()
    expect(d.search.failure.value).toBe('')
  })

  it('says what failed, but nothing for a read it cancelled itself', async () => {
    const d = dialog()
    let run = d.start()
    await d.settle()
    d.fail(new ReadCancelled())
    await run
    expect(d.search.failure.value).toBe('')
    run = d.start()
    await d.settle()
    d.fail(new Error('no text'))
    await run
    expect(d.search.failure.value).toBe('failed: no text')
    expect(d.search.searching.value).toBe(false)
  })
})
