/**
 * Paragraphs and colours of pages LibreOffice wrote, against poppler and
 * ImageMagick: the paragraphs of a two-column justified page against the
 * blocks of `pdftotext -bbox-layout`; justified paragraphs without space
 * between them against the text they were written from; the colours of a
 * rendered crop against ImageMagick's histogram of the same crop.
 */
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { closePdfJs, openPdfJs, type PdfJsDocument } from '../../pdfjs'
import { textItemsOf } from '../../viewer/viewCache'
import { removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import { detectParagraphs } from './layout'
import { dominantColors } from './colors'

const WORDS =
  'lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore et dolore magna aliqua enim ad minim veniam quis nostrud exercitation ullamco laboris nisi aliquip ex ea commodo consequat'.split(
    ' ',
  )

/** Paragraphs of 40 to 90 words, the same in every run. */
function paragraphs(count: number, seed: number): string[] {
  let s = seed
  const next = () => (s = (s * 1103515245 + 12345) % 2147483648) / 2147483648
  return Array.from({ length: count }, (_, i) => {
    const n = 40 + Math.floor(next() * 50)
    const words = Array.from({ length: n }, () => WORDS[Math.floor(next() * WORDS.length)])
    return `P${i} ${words.join(' ')}.`
  })
}

function fodt(texts: string[], columns: number, spaceBelow: string, colour = false): string {
  const body = texts
    .map((t, i) => `<text:p text:style-name="${colour && i === 0 ? 'C' : 'J'}">${t}</text:p>`)
    .join('\n')
  return `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="J" style:family="paragraph"><style:paragraph-properties fo:text-align="justify" fo:margin-bottom="${spaceBelow}"/><style:text-properties fo:font-size="10pt"/></style:style>
<style:style style:name="C" style:family="paragraph" style:parent-style-name="J"><style:paragraph-properties fo:background-color="#fff2cc"/><style:text-properties fo:color="#1f4e79"/></style:style>
<style:style style:name="S" style:family="section"><style:section-properties><style:columns fo:column-count="${columns}" fo:column-gap="0.8cm"/></style:section-properties></style:style>
</office:automatic-styles>
<office:body><office:text><text:section text:style-name="S" text:name="Cols">
${body}
</text:section></office:text></office:body></office:document>`
}

const words = (s: string) => s.split(/\s+/).filter(Boolean).join(' ')

let dir = ''
const docs: PdfJsDocument[] = []
const SPACED = paragraphs(8, 3)
const TIGHT = paragraphs(5, 11)

beforeAll(() => {
  dir = tempFolder()
  writeFileSync(join(dir, 'columns.fodt'), fodt(SPACED, 2, '0.3cm', true))
  writeFileSync(join(dir, 'tight.fodt'), fodt(TIGHT, 1, '0cm'))
  run('soffice', [
    `-env:UserInstallation=file://${join(dir, 'profile')}`,
    '--headless',
    '--convert-to',
    'pdf',
    '--outdir',
    dir,
    join(dir, 'columns.fodt'),
    join(dir, 'tight.fodt'),
  ])
})

afterAll(async () => {
  for (const d of docs) await closePdfJs(d)
  removeTempFolders()
})

async function pageItems(name: string) {
  const pdf = await openPdfJs(new Uint8Array(readFileSync(join(dir, name))))
  docs.push(pdf)
  const page = await pdf.getPage(1)
  return textItemsOf((await page.getTextContent()).items)
}

/** Poppler's blocks of page 1, each as its words. */
function popplerBlocks(name: string): string[] {
  const html = run('pdftotext', ['-f', '1', '-l', '1', '-bbox-layout', join(dir, name), '-'])
  return [...html.matchAll(/<block [^>]*>([\s\S]*?)<\/block>/g)].map((b) =>
    [...b[1].matchAll(/>([^<]+)<\/word>/g)].map((w) => w[1]).join(' '),
  )
}

describe('paragraphs of LibreOffice pages', () => {
  it('finds the blocks pdftotext finds on a two-column justified page, column by column', async () => {
    const found = detectParagraphs(await pageItems('columns.pdf')).map((p) => words(p.text))
    const blocks = popplerBlocks('columns.pdf')
    expect(blocks.length).toBeGreaterThanOrEqual(SPACED.length)
    expect(found).toEqual(blocks)
  })

  it('parts justified paragraphs with no space between them where they were written apart', async () => {
    const found = detectParagraphs(await pageItems('tight.pdf')).map((p) => words(p.text))
    expect(found).toEqual(TIGHT.map(words))
  })

  it('samples the colours of a crop as ImageMagick counts them', () => {
    // The coloured first paragraph's top left, at 216 dpi (as the viewer samples).
    const html = run('pdftotext', [
      '-f',
      '1',
      '-l',
      '1',
      '-bbox-layout',
      join(dir, 'columns.pdf'),
      '-',
    ])
    const [x0, y0, x1] = /<block xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)"/
      .exec(html)!
      .slice(1)
      .map(Number)
    const px = (v: number) => String(Math.round(3 * v))
    const crop = ['-x', px(x0), '-y', px(y0), '-W', px(x1 - x0), '-H', px(30)]
    const ppm = join(dir, 'crop')
    run('pdftoppm', ['-r', '216', ...crop, '-singlefile', join(dir, 'columns.pdf'), ppm])
    const rgba = run('convert', [`${ppm}.ppm`, '-format', '%w %h', 'info:'])
      .split(' ')
      .map(Number)
    const raw = readFileSync(
      (run('convert', [`${ppm}.ppm`, '-depth', '8', `rgba:${ppm}.rgba`]), `${ppm}.rgba`),
    )
    const colours = dominantColors(raw, rgba[0], rgba[1])!
    const histogram = run('convert', [`${ppm}.ppm`, '-format', '%c', 'histogram:info:-'])
    const top = [...histogram.matchAll(/^\s*(\d+):.*(#[0-9A-F]{6})/gm)].sort(
      (a, b) => Number(b[1]) - Number(a[1]),
    )[0][2]
    expect(colours.background).toBe(top)
    expect(colours.background).toBe('#FFF2CC')
    const ink = [1, 3, 5].map((i) => parseInt(colours.foreground.slice(i, i + 2), 16))
    const want = [0x1f, 0x4e, 0x79]
    expect(ink.reduce((d, v, i) => d + Math.abs(v - want[i]), 0)).toBeLessThan(40)
  })
})
