import { afterEach, describe, expect, it, onTestFinished, vi } from 'vitest'
import {
  KeptSelection,
  applyToKeptSelection,
  htmlToRichText,
  nodesToRuns,
  rgbToHex,
  richTextNodes,
  safeColor,
  safeFamily,
  wrapRangeInSize,
} from './richText'

const base = { color: '#000000', size: 14, family: 'Arial' }

describe('htmlToRichText', () => {
  afterEach(() => vi.restoreAllMocks())

  it.each([
    [
      'plain text',
      'hello',
      [{ text: 'hello', color: '#000000', fontSize: 14, fontFamily: 'Arial' }],
    ],
    [
      'emphasis and a line break',
      'a<b>b</b><br><i>c</i>',
      [
        { text: 'a', color: '#000000', fontSize: 14, fontFamily: 'Arial' },
        { text: 'b\n', color: '#000000', fontSize: 14, fontFamily: 'Arial', bold: true },
        { text: 'c', color: '#000000', fontSize: 14, fontFamily: 'Arial', italic: true },
      ],
    ],
    [
      'inline styles at zoom 2, rgb colours, font faces',
      '<span style="font-size:40px;color:rgb(255, 0, 0)">x</span><font face="\'Courier New\', monospace" color="#00ff00">y</font>',
      [
        { text: 'x', color: '#ff0000', fontSize: 20, fontFamily: 'Arial' },
        { text: 'y', color: '#00ff00', fontSize: 14, fontFamily: 'Courier New' },
      ],
    ],
    [
      'a pasted rgba colour, its opacity kept in the stored colour',
      '<span style="color:rgba(255, 0, 0, 0.5)">x</span><span style="color:rgba(0, 0, 255, 1)">y</span>',
      [
        { text: 'x', color: '#ff000080', fontSize: 14, fontFamily: 'Arial' },
        { text: 'y', color: '#0000ff', fontSize: 14, fontFamily: 'Arial' },
      ],
    ],
    [
      'divs as lines',
      '<div>one</div><div>two</div>',
      [{ text: 'one\ntwo', color: '#000000', fontSize: 14, fontFamily: 'Arial' }],
    ],
  ])('%s', (_, html, runs) => {
    expect(htmlToRichText(html, html.includes('40px') ? 2 : 1, base)).toEqual(runs)
  })

  it.each([
    ['a picture with a handler', '<img src="http://127.0.0.1:9/x.png" onerror="window.__hit=1">ok'],
    ['a script', '<script>window.__hit=1</script>ok'],
    [
      'a style sheet with a remote picture',
      '<style>*{background:url(http://127.0.0.1:9/y.png)}</style>ok',
    ],
    [
      'an inline url()',
      '<span style="background:url(http://127.0.0.1:9/z.png)" onmouseover="window.__hit=1">ok</span>',
    ],
    ['an svg handler', '<svg onload="window.__hit=1"><text>ok</text></svg>'],
  ])('keeps only text of %s, loading and running nothing', (_, html) => {
    const w = window as unknown as { __hit?: number }
    delete w.__hit
    const fetchSpy = vi.spyOn(globalThis, 'fetch')
    const before = document.body.innerHTML
    const runs = htmlToRichText(html, 1, base)
    expect(runs.map((r) => r.text).join('')).toBe('ok')
    expect(w.__hit).toBeUndefined()
    expect(fetchSpy).not.toHaveBeenCalled()
    expect(document.body.innerHTML).toBe(before)
    for (const r of runs)
      expect(Object.keys(r).sort()).toEqual(['color', 'fontFamily', 'fontSize', 'text'])
  })
})

describe('the editor content', () => {
  it('is built from nodes: text stays text, styles pass the checks', () => {
    const [span] = richTextNodes(
      [
        {
          text: '<b>x</b>\ny',
          color: 'red;background:url(x)',
          fontFamily: 'Evil"; x:url(y)',
          fontSize: 5000,
        },
      ],
      base,
      2,
    ) as HTMLElement[]
    expect(span.querySelector('b')).toBeNull()
    expect(span.textContent).toBe('<b>x</b>y')
    expect(span.querySelectorAll('br')).toHaveLength(1)
    expect(span.style.color).not.toContain('url')
    expect(span.style.fontSize).toBe('1998px')
    // What is left after the checks is a harmless name.
    expect(span.style.fontFamily.replace(/"/g, '')).toBe('Evil xurly')
  })

  it.each([
    ['#abc', '#abc'],
    ['rgb(1,2,3)', 'rgb1,2,3'],
    ['red', 'red'],
    ['url(x)', 'urlx'],
    ['#12', '#000000'],
  ])('safeColor(%s) = %s', (input, out) => {
    expect(safeColor(input)).toBe(out)
  })

  it('checks families and turns rgb into hex', () => {
    expect(safeFamily('Times New Roman')).toBe('Times New Roman')
    expect(safeFamily('a;b')).toBe('ab')
    expect(safeFamily('x/y')).toBe('Arial')
    expect(rgbToHex('rgb(255, 8, 0)')).toBe('#ff0800')
    expect(rgbToHex('rgba(1, 2, 3, 0.5)')).toBe('#01020380')
    expect(rgbToHex('rgba(1, 2, 3, 1)')).toBe('#010203')
    expect(rgbToHex('red')).toBe('red')
  })
})

describe('sizes wrapping the selection', () => {
  afterEach(() => {
    document.body.innerHTML = ''
    vi.restoreAllMocks()
  })

  /** An editor holding runs at `zoom`, attached to the page. */
  function editor(runs: Parameters<typeof richTextNodes>[0], zoom = 1): HTMLElement {
    const host = document.createElement('div')
    host.dataset.annotationId = 'a'
    const el = document.createElement('div')
    el.className = 'text-annotation-editor rich-text-editor'
    el.contentEditable = 'true'
    el.replaceChildren(...richTextNodes(runs, base, zoom))
    host.appendChild(el)
    document.body.appendChild(host)
    return el
  }

  /** A range from offset `from` of the `a`-th text node to `to` of the `b`-th. */
  function rangeIn(el: HTMLElement, a: number, from: number, b: number, to: number): Range {
    const texts: Text[] = []
    const walk = document.createTreeWalker(el, NodeFilter.SHOW_TEXT)
    while (walk.nextNode()) texts.push(walk.currentNode as Text)
    const r = document.createRange()
    r.setStart(texts[a], from)
    r.setEnd(texts[b], to)
    return r
  }

  it.each([
    // runs, selection [text node, offset] to [text node, offset], size, zoom, runs after
    [
      'a word inside one run',
      [{ text: 'one two three', fontSize: 12 }],
      [0, 4, 0, 7],
      24,
      1,
      [
        { text: 'one ', fontSize: 12 },
        { text: 'two', fontSize: 24 },
        { text: ' three', fontSize: 12 },
      ],
    ],
    [
      'across two runs of other sizes, at zoom 1.5',
      [
        { text: 'ab', fontSize: 10 },
        { text: 'cd', fontSize: 30 },
      ],
      [0, 1, 1, 1],
      18,
      1.5,
      [
        { text: 'a', fontSize: 10 },
        { text: 'bc', fontSize: 18 },
        { text: 'd', fontSize: 30 },
      ],
    ],
  ])('%s', (_, runs, [a, from, b, to], size, zoom, after) => {
    const el = editor(runs, zoom)
    const wrapped = wrapRangeInSize(rangeIn(el, a, from, b, to), size * zoom)!
    expect(wrapped.toString()).toBe(after.find((r) => r.fontSize === size)!.text)
    const read = nodesToRuns(el, zoom, base).map((r) => ({ text: r.text, fontSize: r.fontSize }))
    expect(read).toEqual(after)
    // The same size again over the result changes nothing.
    wrapRangeInSize(wrapped, size * zoom)
    expect(
      nodesToRuns(el, zoom, base).map((r) => ({ text: r.text, fontSize: r.fontSize })),
    ).toEqual(after)
  })

  it('leaves an empty selection alone', () => {
    const el = editor([{ text: 'abc' }])
    const r = rangeIn(el, 0, 1, 0, 1)
    expect(wrapRangeInSize(r, 30)).toBeNull()
    expect(el.textContent).toBe('abc')
  })

  it('puts the kept selection back after the focus went to a list, applies the choice and keeps it selected', () => {
    const el = editor([{ text: 'keep this word', fontSize: 14 }])
    const kept = new KeptSelection()
    const sel = document.getSelection()!
    sel.removeAllRanges()
    sel.addRange(rangeIn(el, 0, 5, 0, 9))
    kept.note()
    // The size list takes the focus; the document's selection moves away.
    const list = document.createElement('select')
    document.body.appendChild(list)
    list.focus()
    sel.removeAllRanges()
    sel.addRange(document.createRange())
    kept.note() // a selection outside every editor is not kept
    // The test page has no editing commands: a stand-in records them.
    const exec = vi.fn(() => true)
    Object.defineProperty(document, 'execCommand', { value: exec, configurable: true })
    onTestFinished(() => {
      delete (document as unknown as Record<string, unknown>).execCommand
    })
    expect(applyToKeptSelection(kept, el, { px: 20, family: 'Liberation Sans' })).toBe(true)
    expect(document.activeElement).toBe(el)
    expect(exec).toHaveBeenCalledWith('fontName', false, 'Liberation Sans')
    expect(sel.toString()).toBe('this')
    expect(nodesToRuns(el, 1, base).map((r) => [r.text, r.fontSize])).toEqual([
      ['keep ', 14],
      ['this', 20],
      [' word', 14],
    ])
    // The kept range is the result: a second choice acts on the same text.
    sel.removeAllRanges()
    expect(applyToKeptSelection(kept, el, { px: 10 })).toBe(true)
    expect(sel.toString()).toBe('this')
    // Another editor (the box was closed and another opened) has nothing kept.
    const other = editor([{ text: 'x' }])
    expect(applyToKeptSelection(kept, other, { px: 10 })).toBe(false)
  })
})
