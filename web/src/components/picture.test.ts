import { afterEach, describe, expect, it, vi } from 'vitest'
import { withPictureCopy } from './picture'

afterEach(() => {
  vi.restoreAllMocks()
  document.body.replaceChildren()
})

describe('the copy a picture is drawn from', () => {
  it('holds the block only, sits in a shadow root, opens no frame and goes away', async () => {
    const app = document.createElement('main')
    app.textContent = 'the window'
    const block = document.createElement('div')
    block.innerHTML = '<p>one</p><p>two</p>'
    document.body.append(app, block)
    const made = vi.spyOn(document, 'createElement')
    let seen = ''
    const result = await withPictureCopy(block, async (copy) => {
      expect(copy.root).not.toBe(block)
      expect(copy.root.getRootNode()).toBeInstanceOf(ShadowRoot)
      seen = copy.root.textContent ?? ''
      const host = (copy.root.getRootNode() as ShadowRoot).host
      expect(host.hasAttribute('inert')).toBe(true)
      expect(host.textContent).toBe('')
      return 'drawn'
    })
    expect(result).toBe('drawn')
    expect(seen).toBe('onetwo')
    expect(made.mock.calls.some(([tag]) => /i?frame/i.test(tag))).toBe(false)
    expect(document.body.children).toHaveLength(2)
  })

  it('copies what sits in the block\u2019s own shadow root, and is taken away on failure', async () => {
    const block = document.createElement('div')
    block.attachShadow({ mode: 'open' }).innerHTML = '<section class="docx">page</section>'
    document.body.append(block)
    await expect(
      withPictureCopy(block, async (copy) => {
        expect(copy.root.querySelectorAll('section.docx')).toHaveLength(1)
        throw new Error('failed')
      }),
    ).rejects.toThrow('failed')
    expect(document.body.children).toHaveLength(1)
  })
})
