/**
 * Word documents as picture pages, drawn by the web view: docx-preview lays
 * the document out in an off-screen frame that runs no script (sandboxed, same
 * origin only) and inherits the page's content security policy, so nothing
 * is fetched from outside; `javascript:` links are dropped. Each rendered page
 * becomes one PDF page.
 */
import { PDFDocument } from 'pdf-lib'
import { LIMITS, tooLarge } from './builtinConverter'
import { PageWorkError } from './errors'

const notRendered = () => new PageWorkError('word', 'Could not render the Word document')

export async function renderWordToPdf(bytes: Uint8Array): Promise<Uint8Array> {
  const [{ renderAsync }, { default: html2canvas }] = await Promise.all([
    import('docx-preview'),
    import('html2canvas'),
  ])
  const frame = document.createElement('iframe')
  frame.setAttribute('sandbox', 'allow-same-origin')
  frame.style.cssText =
    'position:fixed;left:-100000px;top:0;width:1000px;height:1000px;background:#fff;border:0'
  // The frame's own document once it has loaded (not the blank one before it).
  const loaded = new Promise<void>((resolve) =>
    frame.addEventListener('load', () => resolve(), { once: true }),
  )
  frame.srcdoc =
    '<!doctype html><html><head></head><body style="margin:0;background:#fff"></body></html>'
  document.body.appendChild(frame)
  try {
    let body: HTMLElement | null = null
    let ready = false
    void loaded.then(() => (ready = true))
    for (let i = 0; i < 50 && !body; i++) {
      await new Promise((r) => setTimeout(r, 10))
      const d = frame.contentDocument
      if (ready && d?.body && d.defaultView) body = d.body
    }
    if (!body) throw new PageWorkError('renderer', 'Could not prepare the document renderer')
    const head = frame.contentDocument!.head
    await renderAsync(bytes, body, head, {
      inWrapper: true,
      breakPages: true,
      ignoreLastRenderedPageBreak: false,
      useBase64URL: true,
    })
    for (const link of body.querySelectorAll('a[href]'))
      if (/^\s*javascript:/i.test(link.getAttribute('href') ?? '')) link.removeAttribute('href')
    // Nothing that could run or load goes over to the window's document.
    for (const root of [head, body]) {
      for (const el of root.querySelectorAll('script, iframe, object, embed, link, meta, base'))
        el.remove()
      for (const el of root.querySelectorAll('*'))
        for (const attr of [...el.attributes])
          if (/^on/i.test(attr.name)) el.removeAttribute(attr.name)
    }
    // The renderer that pictures the pages runs in the window's own document
    // (it needs script in the document it draws): the laid-out pages and
    // their styles move to an off-screen block there, links already made inert.
    const stage = document.createElement('div')
    stage.style.cssText = 'position:fixed;left:-100000px;top:0;width:1000px;background:#fff'
    for (const node of [...head.childNodes, ...body.childNodes])
      stage.appendChild(document.importNode(node, true))
    document.body.appendChild(stage)
    try {
      const sections = [...stage.querySelectorAll<HTMLElement>('section.docx')]
      if (sections.length === 0) throw notRendered()
      if (sections.length > LIMITS.pages) throw tooLarge('pages', sections.length, LIMITS.pages)
      const doc = await PDFDocument.create()
      for (const section of sections) {
        const canvas = await html2canvas(section, {
          scale: 2,
          backgroundColor: '#ffffff',
          logging: false,
        })
        const blob = await new Promise<Blob | null>((r) => canvas.toBlob(r, 'image/jpeg', 0.92))
        if (!blob) throw notRendered()
        const image = await doc.embedJpg(new Uint8Array(await blob.arrayBuffer()))
        const w = (section.offsetWidth * 72) / 96
        const h = (section.offsetHeight * 72) / 96
        doc.addPage([w, h]).drawImage(image, { x: 0, y: 0, width: w, height: h })
      }
      return await doc.save()
    } finally {
      stage.remove()
    }
  } finally {
    frame.remove()
  }
}
