/**
 * What pdftotext -bbox finds on drawn pages, and a document of awkward pages
 * (turned, cropped inside an offset media box), for the stamping tests.
 */
import { PDFDocument, degrees } from 'pdf-lib'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { pagesPdf, run, tempFolder } from '../testing/pdfTools'

export interface Word {
  page: number
  text: string
  xMin: number
  yMin: number
  xMax: number
  yMax: number
  width: number
  height: number
}

/** Every word pdftotext finds, with its page's size, in the page's shown frame. */
export function words(bytes: Uint8Array): Word[] {
  const dir = tempFolder()
  writeFileSync(join(dir, 'in.pdf'), bytes)
  const html = run('pdftotext', ['-bbox', join(dir, 'in.pdf'), '-'])
  const out: Word[] = []
  let page = 0
  let size = [0, 0]
  for (const line of html.split('\n')) {
    const p = /<page width="([\d.]+)" height="([\d.]+)"/.exec(line)
    if (p) {
      page++
      size = [Number(p[1]), Number(p[2])]
    }
    const w =
      /<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</.exec(
        line,
      )
    if (w)
      out.push({
        page,
        text: w[5],
        xMin: +w[1],
        yMin: +w[2],
        xMax: +w[3],
        yMax: +w[4],
        width: size[0],
        height: size[1],
      })
  }
  return out
}

/**
 * A word on the page as shown: pdftotext measures turned pages in their
 * shown frame but reports the unturned size, swapped here.
 */
export function shown(w: Word, rotation: number): Word {
  return rotation === 90 || rotation === 270 ? { ...w, width: w.height, height: w.width } : w
}

/** Four pages: plain, turned 90, turned 270, and cropped inside an offset media box. */
export async function awkwardPages(): Promise<Uint8Array> {
  const doc = await PDFDocument.load(pagesPdf(4, [400, 600]))
  doc.getPage(1).setRotation(degrees(90))
  doc.getPage(2).setRotation(degrees(270))
  const cropped = doc.getPage(3)
  cropped.setMediaBox(100, 100, 400, 600)
  cropped.setCropBox(150, 200, 250, 300)
  return doc.save()
}
