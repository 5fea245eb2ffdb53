import { describe, expect, it } from 'vitest'
import { makeInert } from './wordRendering'

// What a hostile Word document could make docx-preview write into the window's
// document, and what is left of it once made inert.
describe('a rendered Word document made inert', () => {
  it.each([
    ['<script>window.bad = 1</script><p>a</p>', '<p>a</p>'],
    ['<p onclick="x()" onmouseover="y()">a</p>', '<p>a</p>'],
    ['<iframe srcdoc="<p>x</p>"></iframe><object data="/x"></object><embed src="/x">', ''],
    [
      '<link rel="stylesheet" href="/x.css"><meta http-equiv="refresh" content="0"><base href="/x/">',
      '',
    ],
    ['<a href="javascript:alert(1)">a</a>', '<a>a</a>'],
    [
      '<a href=" JavaScript:alert(1)">a</a><a href="https://example.org/">b</a>',
      '<a>a</a><a href="https://example.org/">b</a>',
    ],
    [
      '<p style="background: url(https://example.org/t.png); color: red">a</p>',
      '<p style="background: none; color: red">a</p>',
    ],
    [
      '<p style="background:url(data:image/png;base64,AAAA)">a</p>',
      '<p style="background:url(data:image/png;base64,AAAA)">a</p>',
    ],
    [
      '<style>p{background:url("/__ipc/x")} q{background:url( \'data:image/png;base64,AA\')}</style>',
      "<style>p{background:none} q{background:url( 'data:image/png;base64,AA')}</style>",
    ],
  ])('%s', (html, left) => {
    const root = document.createElement('div')
    root.innerHTML = html
    makeInert(root)
    expect(root.innerHTML).toBe(left)
  })

  it('reaches into a shadow root', () => {
    const host = document.createElement('div')
    const shadow = host.attachShadow({ mode: 'open' })
    const p = document.createElement('p')
    p.setAttribute('onclick', 'x()')
    shadow.append(p, document.createElement('script'))
    makeInert(shadow)
    expect(shadow.childNodes.length).toBe(1)
    expect(p.attributes.length).toBe(0)
  })
})
