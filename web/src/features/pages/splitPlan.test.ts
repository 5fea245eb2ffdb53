import { describe, expect, it } from 'vitest'
import { partName, planSplit, splitProblem } from './splitPlan'
import { withoutPdfExtension } from '../../files/fileNames'
import { pageSize, pagesFromEntry } from './newDocument'
import { insertionIndex } from './placement'
import { mergedName } from './mergeName'

const names = (outputs: ReturnType<typeof planSplit>) =>
  outputs.map((o) => [o.suggestedName, o.pages])

describe('the split dialog’s plan', () => {
  const values = { from: 2, to: 4, every: 4, extract: '' }

  it.each([
    ['Report.pdf', 'Report'],
    ['Report.PDF', 'Report'],
    ['report.pdf.pdf', 'report.pdf'],
    ['notes', 'notes'],
    ['my.pdf notes.txt', 'my.pdf notes.txt'],
  ])('takes the stem of %s', (name, stem) => expect(withoutPdfExtension(name)).toBe(stem))

  it.each([
    ['range', values, 'Report.PDF', 5, [['Report_2-4.pdf', { start: 2, end: 4 }]]],
    [
      'extract',
      { ...values, extract: '3, x, 1,, 3, 9' },
      'a.pdf',
      5,
      [['a_extracted.pdf', [3, 1, 3]]],
    ],
    ['extract', { ...values, extract: '7-10, 2' }, 'a.pdf', 10, [['a_extracted.pdf', [7, 2]]]],
    ['extract', { ...values, extract: '0, 6' }, 'a.pdf', 5, []],
    [
      'every',
      values,
      'b.pdf',
      10,
      [
        ['b_part1.pdf', { start: 1, end: 4 }],
        ['b_part2.pdf', { start: 5, end: 8 }],
        ['b_part3.pdf', { start: 9, end: 10 }],
      ],
    ],
  ] as const)('%s %j of %s (%i pages)', (mode, v, name, count, expected) => {
    expect(names(planSplit(mode, v, name, count))).toEqual(expected)
  })

  it.each([
    ['range', { from: 4, to: 2, every: 1 }, 'split.fromAfterTo'],
    ['range', { from: 0, to: 2, every: 1 }, 'split.invalidPage'],
    ['range', { from: 1, to: 6, every: 1 }, 'split.invalidPage'],
    ['range', { from: 1.5, to: 2, every: 1 }, 'split.invalidPage'],
    ['range', { from: 2, to: 2, every: 0 }, null],
    ['every', { from: 1, to: 1, every: 0 }, 'split.invalidEvery'],
    ['every', { from: 1, to: 1, every: -2 }, 'split.invalidEvery'],
    ['every', { from: 1, to: 1, every: 2.5 }, 'split.invalidEvery'],
    // An emptied number entry reads as "" and must not loop for ever.
    ['every', { from: 1, to: 1, every: '' as unknown as number }, 'split.invalidEvery'],
    ['every', { from: 1, to: 1, every: 5 }, null],
    ['extract', { from: 9, to: 1, every: 0 }, null],
  ] as const)('%s with %j: %s', (mode, v, expected) => {
    expect(splitProblem(mode, v, 5)).toBe(expected)
  })
})

describe('new documents, placement and merged names', () => {
  it('makes landscape A4 841.89 × 595.28 points', () => {
    expect(pageSize('a4', 'landscape')).toEqual([841.89, 595.28])
    expect(pageSize('tabloid', 'portrait')).toEqual([792, 1224])
  })

  it.each([
    [250, 100],
    [2.7, 2],
    ['', 1],
    [0, 1],
    [-3, 1],
    ['abc', 1],
    [3, 3],
  ])('reads the page entry %j as %i', (entry, pages) => expect(pagesFromEntry(entry)).toBe(pages))

  it.each([
    ['end', 4, 5, 5],
    ['before', 4, 5, 3],
    ['after', 2, 5, 2],
    ['before', 99, 5, 4],
    ['after', 0, 5, 1],
    ['before', 1, 0, 0],
    ['after', 1, 0, 0],
  ] as const)('places %s page %i of %i at index %i', (mode, page, count, index) => {
    expect(insertionIndex(mode, page, count)).toBe(index)
  })

  it.each([
    [['Letter.docx'], 'Letter.pdf'],
    [['scan'], 'scan.pdf'],
    [['a.tar.gz'], 'a.tar.pdf'],
    [['Letter.docx', 'b.pdf'], 'Merged Document.pdf'],
  ])('names a merge of %j %s', (files, name) =>
    expect(mergedName(files, 'Merged Document.pdf')).toBe(name),
  )

  it.each([
    ['', 'Report_part2.pdf'],
    ['{n}', '2.pdf'],
    ['Chapter {n} (pages {start}-{end})', 'Chapter 2 (pages 4-6).pdf'],
    ['a/b {n}.PDF', 'a-b 2.pdf'],
    ['   ', 'Report_part2.pdf'],
  ])('names part 2 of "Report.pdf" by the pattern %j: %s', (pattern, name) =>
    expect(partName(pattern, 'Report.pdf', 2, { start: 4, end: 6 })).toBe(name),
  )
})
