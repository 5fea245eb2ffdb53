/**
 * Word documents as picture pages, drawn by the web view: docx-preview lays
 * the document out off-screen in a shadow root of the window's document (its
 * styles reach nothing else; the window opens no frames), inert and hidden
 * from assistive technology. What it made is treated as untrusted: anything
 * that could run or load is removed, and each rendered page becomes one PDF
 * page.
 */
import { createPdf } from '../../document/pdfLib'
import { LIMITS, tooLarge } from './builtinConverter'
import { PageWorkError } from './errors'
import { OFF_SCREEN, withPictureCopy } from '../../components/picture'

const notRendered = () => new PageWorkError('word', 'Could not render the Word document')

/** A url(...) in a style that names anything but inline data. */
const OUTSIDE_URL = /url\((?!\s*['"]?\s*data:)[^)]*\)/gi

/**
 * Takes out of `root` what could run or load: scripts and embedded content,
 * event attributes, `javascript:` links (others stay inert text on a
 * picture), and url(...) references in styles other than inline data.
 */
export function makeInert(root: ParentNode): void {
  for (const el of root.querySelectorAll('script, iframe, frame, object, embed, link, meta, base'))
    el.remove()
  for (const el of root.querySelectorAll('*')) {
    for (const attr of [...el.attributes]) {
      const name = attr.name.toLowerCase()
      if (name.startsWith('on')) el.removeAttribute(attr.name)
      else if (
        (name === 'href' || name === 'xlink:href' || name === 'src') &&
        /^\s*javascript:/i.test(attr.value)
      )
        el.removeAttribute(attr.name)
      else if (name === 'style' && OUTSIDE_URL.test(attr.value))
        el.setAttribute('style', attr.value.replace(OUTSIDE_URL, 'none'))
      OUTSIDE_URL.lastIndex = 0
    }
    if (el.tagName === 'STYLE' && el.textContent && OUTSIDE_URL.test(el.textContent))
      el.textContent = el.textContent.replace(OUTSIDE_URL, 'none')
    OUTSIDE_URL.lastIndex = 0
  }
}

export async function renderWordToPdf(bytes: Uint8Array): Promise<Uint8Array> {
  const { renderAsync } = await import('docx-preview')
  const host = document.createElement('div')
  host.setAttribute('inert', '')
  host.setAttribute('aria-hidden', 'true')
  host.style.cssText = OFF_SCREEN + ';width:1000px'
  const shadow = host.attachShadow({ mode: 'open' })
  const styles = document.createElement('div')
  const body = document.createElement('div')
  shadow.append(styles, body)
  document.body.appendChild(host)
  try {
    await renderAsync(bytes, body, styles, {
      inWrapper: true,
      breakPages: true,
      ignoreLastRenderedPageBreak: false,
      useBase64URL: true,
    })
    makeInert(shadow)
    return await withPictureCopy(host, async (copy) => {
      const sections = [...copy.root.querySelectorAll<HTMLElement>('section.docx')]
      if (sections.length === 0) throw notRendered()
      if (sections.length > LIMITS.pages) throw tooLarge('pages', sections.length, LIMITS.pages)
      const doc = await createPdf()
      for (const section of sections) {
        const canvas = await copy.draw(section, 2)
        const blob = await new Promise<Blob | null>((r) => canvas.toBlob(r, 'image/jpeg', 0.92))
        if (!blob) throw notRendered()
        const image = await doc.embedJpg(new Uint8Array(await blob.arrayBuffer()))
        const w = (section.offsetWidth * 72) / 96
        const h = (section.offsetHeight * 72) / 96
        doc.addPage([w, h]).drawImage(image, { x: 0, y: 0, width: w, height: h })
      }
      return await doc.save()
    })
  } finally {
    host.remove()
  }
}
