/**
 * Pictures of a block of the window's own document, drawn by html2canvas's
 * renderer without a frame. html2canvas's entry point lays its copy out in a
 * frame of the page's origin; the window opens no frames at all (a frame of
 * its origin could use the window's own functions), so its parts are used
 * here directly: the block is copied with the content of its ::before and
 * ::after parts turned into elements (list numbers and bullets), the copy is
 * laid out off-screen in a shadow root of the window's document (its styles
 * reach nothing else there), and each element asked for is drawn from it.
 */
import { CacheStorage } from 'html2canvas/dist/lib/core/cache-storage'
import { Context } from 'html2canvas/dist/lib/core/context'
import { Bounds, parseBounds } from 'html2canvas/dist/lib/css/layout/bounds'
import { DocumentCloner } from 'html2canvas/dist/lib/dom/document-cloner'
import { parseTree } from 'html2canvas/dist/lib/dom/node-parser'
import { CanvasRenderer } from 'html2canvas/dist/lib/render/canvas/canvas-renderer'

const WHITE = 0xffffffff
const TRANSPARENT = 0

/** The off-screen place of a block being pictured. */
export const OFF_SCREEN = 'position:fixed;left:-100000px;top:0;background:#fff'

CacheStorage.setContext(window)

function newContext(): Context {
  const view = new Bounds(
    window.pageXOffset,
    window.pageYOffset,
    window.innerWidth,
    window.innerHeight,
  )
  return new Context(
    { logging: false, imageTimeout: 15000, useCORS: false, allowTaint: false },
    view,
  )
}

function imagesLoaded(root: ParentNode): Promise<unknown> {
  return Promise.all(
    [...root.querySelectorAll('img')].map((img) =>
      img.complete
        ? null
        : new Promise((done) => {
            img.addEventListener('load', done, { once: true })
            img.addEventListener('error', done, { once: true })
          }),
    ),
  )
}

export interface PictureCopy {
  /** The copy of the block. */
  readonly root: HTMLElement
  /** Draws one element of the copy (white behind it) at `scale` canvas pixels per CSS pixel. */
  draw(element: HTMLElement, scale: number): Promise<HTMLCanvasElement>
}

/**
 * Copies `block` (placed in the window's document; its content may sit in its
 * own open shadow root), hands the copy to `use`, and takes the copy away
 * again whatever `use` does.
 */
export async function withPictureCopy<T>(
  block: HTMLElement,
  use: (copy: PictureCopy) => Promise<T>,
): Promise<T> {
  const own = block.shadowRoot
  const cloner = new DocumentCloner(newContext(), block, {
    // Only the block and the elements around it: nothing else of the window is copied.
    ignoreElements: (el: Element) =>
      !(el.contains(block) || block.contains(el) || (own !== null && el.getRootNode() === own)),
    inlineImages: false,
    copyStyles: false,
    allowTaint: false,
  })
  const root = cloner.clonedReferenceElement
  let body: HTMLElement | null = root ?? null
  while (body && body.tagName !== 'BODY') body = body.parentElement
  if (!root || !body) throw new Error('The block could not be copied')
  // The copied body holds the copy and the rule that hides the ::before and
  // ::after parts now drawn as elements.
  const host = document.createElement('div')
  host.setAttribute('inert', '')
  host.setAttribute('aria-hidden', 'true')
  host.style.cssText = OFF_SCREEN
  const shadow = host.attachShadow({ mode: 'open' })
  shadow.append(...body.childNodes)
  document.body.appendChild(host)
  try {
    await document.fonts?.ready
    await imagesLoaded(shadow)
    return await use({
      root,
      async draw(element, scale) {
        const context = newContext()
        const bounds = parseBounds(context, element)
        const tree = parseTree(context, element)
        const styles = tree.styles as { backgroundColor: number }
        if (styles.backgroundColor === WHITE) styles.backgroundColor = TRANSPARENT
        const renderer = new CanvasRenderer(context, {
          scale,
          backgroundColor: WHITE,
          x: bounds.left,
          y: bounds.top,
          width: Math.ceil(bounds.width),
          height: Math.ceil(bounds.height),
        })
        return renderer.render(tree)
      },
    })
  } finally {
    host.remove()
  }
}
