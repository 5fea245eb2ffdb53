import { describe, expect, it } from 'vitest'
import * as names from './fileNames'

describe('names', () => {
  it.each([
    ['/home/me/a.pdf', 'a.pdf', 'a'],
    ['C:\\Users\\me\\report.final.pdf', 'report.final.pdf', 'report.final'],
    ['.hidden', '.hidden', '.hidden'],
    ['noext', 'noext', 'noext'],
    ['/trailing/', '/trailing/', '/trailing/'],
  ])('%s → %s, %s', (path, name, stem) => {
    expect(names.getFileName(path)).toBe(name)
    expect(names.getFileNameWithoutExtension(path)).toBe(stem)
  })

  it.each([
    ['report', ''],
    ['a.PDF', 'pdf'],
    ['archive.tar.GZ', 'gz'],
    ['.hidden', 'hidden'],
  ])('the extension of %s is "%s"', (name, ext) => expect(names.getExtension(name)).toBe(ext))

  it('tells PDFs and pictures by name', () => {
    expect(
      ['a.PDF', 'b.heif', 'c.JPeG', 'd.txt'].map((n) => [
        names.isPdfName(n),
        names.isPictureName(n),
      ]),
    ).toEqual([
      [true, false],
      [false, true],
      [false, true],
      [false, false],
    ])
  })
})

describe('freeDocumentName', () => {
  it.each([
    ['Untitled.pdf', [], 'Untitled.pdf'],
    ['Untitled.pdf', ['Untitled.pdf'], 'Untitled 2.pdf'],
    ['scan.pdf', ['SCAN.pdf', 'scan 2.pdf'], 'scan 3.pdf'],
    ['Images', ['Images'], 'Images 2'],
    ['a.pdf', ['b.pdf'], 'a.pdf'],
  ])('%s among %j is %s', (name, taken, expected) =>
    expect(names.freeDocumentName(name, taken)).toBe(expected),
  )
})
