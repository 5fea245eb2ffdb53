import { afterEach, describe, expect, it, vi } from 'vitest'
import { htmlToRichText, rgbToHex, richTextNodes, safeColor, safeFamily } from './richText'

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
    expect(rgbToHex('rgba(1, 2, 3, 0.5)')).toBe('rgba(1, 2, 3, 0.5)')
  })
})
