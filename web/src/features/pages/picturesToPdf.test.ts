import { afterAll, afterEach, describe, expect, it } from 'vitest'
import { readFileSync, readdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { jpegOrientation, readJpegHeader } from '../../document'
import { pdftoppm, removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import {
  buildPdfFromPictures,
  compareNames,
  layoutPicturePage,
  NoPicturesError,
  picturesDocumentName,
  setPictureReencoder,
  DEFAULT_PICTURE_OPTIONS as DEFAULTS,
} from './picturesToPdf'

afterAll(removeTempFolders)
afterEach(() => setPictureReencoder(null))

/** A picture made by ImageMagick from its arguments, e.g. ['-size', '40x30', 'xc:red']. */
function magick(args: string[], ext: string, orientation?: number): Uint8Array {
  const out = join(tempFolder(), `p.${ext}`)
  run('convert', [...args, out])
  if (orientation)
    run('exiftool', ['-q', '-overwrite_original', `-Orientation#=${orientation}`, out])
  return new Uint8Array(readFileSync(out))
}

function pdfFile(bytes: Uint8Array): string {
  const path = join(tempFolder(), 'out.pdf')
  writeFileSync(path, bytes)
  return path
}

function pageSizes(bytes: Uint8Array): number[][] {
  const out = run('pdfinfo', ['-f', '1', '-l', '999', pdfFile(bytes)])
  return [...out.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)/g)].map((m) => [
    Number(m[1]),
    Number(m[2]),
  ])
}

// ImageMagick as the decoder in Node: it does not apply the orientation.
function magickReencoder() {
  setPictureReencoder(async (bytes, limit, quality) => {
    const dir = tempFolder()
    writeFileSync(join(dir, 'in'), bytes)
    const [w] = run('identify', ['-format', '%w %h\n', join(dir, 'in')])
      .split(/\s/)
      .map(Number)
    run('convert', [
      join(dir, 'in'),
      '-background',
      'white',
      '-flatten',
      '-resize',
      `${limit}x${limit}>`,
      '-quality',
      String(Math.round(quality * 100)),
      join(dir, 'out.jpg'),
    ])
    const out = new Uint8Array(readFileSync(join(dir, 'out.jpg')))
    const frame = readJpegHeader(out)!
    return { bytes: out, width: frame.width, height: frame.height, decodedWidth: w }
  })
}

describe('reading JPEG markers', () => {
  it.each([1, 3, 6, 8])('reads orientation %i as exiftool wrote it', (n) => {
    const jpeg = magick(['-size', '30x20', 'xc:blue'], 'jpg', n)
    expect(jpegOrientation(jpeg)).toBe(n)
    expect(readJpegHeader(jpeg)).toEqual({ width: 30, height: 20, components: 3 })
  })

  it.each([
    ['empty', new Uint8Array()],
    ['a PNG', new Uint8Array([137, 80, 78, 71, 0, 0, 0, 0])],
    ['a cut JPEG', new Uint8Array([0xff, 0xd8, 0xff, 0xe1, 0xff, 0xff, 0x45])],
    ['a segment of length 0', new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 0, 0, 0, 0, 0])],
  ])('answers nothing for %s', (_, bytes) => {
    expect(readJpegHeader(bytes)).toBeUndefined()
    expect(jpegOrientation(bytes)).toBe(1)
  })
})

describe('laying out picture pages', () => {
  it.each([
    ['a 3,000 × 4,000 upright photo, own shape', 3000, 4000, DEFAULTS, [594, 792, 0, 0, 594, 792]],
    [
      'it on Letter, normal margin',
      3000,
      4000,
      { ...DEFAULTS, pageSize: 'letter', margin: 'normal' },
      [612, 792, 36, 36, 540, 720],
    ],
    ['a 1,200 × 800 PNG on A4', 1200, 800, { ...DEFAULTS, pageSize: 'a4' }, [841.89, 595.28]],
    [
      'a 400 × 300 screenshot, small margin',
      400,
      300,
      { ...DEFAULTS, margin: 'small' },
      [336, 261, 18, 18, 300, 225],
    ],
    ['a square on A4 stays portrait', 500, 500, { ...DEFAULTS, pageSize: 'a4' }, [595.28, 841.89]],
  ] as const)('%s', (_, w, h, options, expected) => {
    const l = layoutPicturePage(w, h, options)
    const got = [l.pageWidth, l.pageHeight, l.x, l.y, l.width, l.height].slice(0, expected.length)
    got.forEach((v, i) => expect(v).toBeCloseTo(expected[i], 2))
  })

  it('sorts names naturally and names the document after the first picture', () => {
    expect(['page10.jpg', 'page2.jpg', 'Page1.jpg'].sort(compareNames)).toEqual([
      'Page1.jpg',
      'page2.jpg',
      'page10.jpg',
    ])
    expect(picturesDocumentName('scan.final.jpg', 'Images.pdf')).toBe('scan.final.pdf')
    expect(picturesDocumentName('.jpg', 'Images.pdf')).toBe('Images.pdf')
    expect(picturesDocumentName(undefined, 'Images.pdf')).toBe('Images.pdf')
  })
})

describe('building a PDF from pictures', () => {
  // Files read through the back end arrive as views into one larger reply.
  const inReply = (bytes: Uint8Array) => {
    const reply = new Uint8Array(bytes.length + 64)
    reply.set(bytes, 48)
    return reply.subarray(48, 48 + bytes.length)
  }
  it.each([
    ['with buffers of their own', (b: Uint8Array) => b],
    ['as views into a larger reply', inReply],
  ])('embeds JPEGs byte for byte (pdfimages -j), as img2pdf does, %s', async (_, given) => {
    const photos = [
      magick(['-size', '400x300', 'gradient:red-blue'], 'jpg'),
      magick(['-size', '300x500', 'plasma:'], 'jpg', 6),
    ]
    const { data, skipped } = await buildPdfFromPictures(
      photos.map((d, i) => ({ name: `${i}.jpg`, data: given(d), rotation: 0 })),
      DEFAULTS,
    )
    expect(skipped).toEqual([])
    const dir = tempFolder()
    run('pdfimages', ['-j', pdfFile(data), join(dir, 'img')])
    const files = readdirSync(dir)
      .filter((f) => f.endsWith('.jpg'))
      .sort()
    expect(
      files.map((f) =>
        Buffer.compare(readFileSync(join(dir, f)), Buffer.from(photos[files.indexOf(f)])),
      ),
    ).toEqual([0, 0])
    // Orientation 6 turns the 300 × 500 photo to 500 × 300 upright.
    expect(pageSizes(data)).toEqual([
      [300, 225],
      [375, 225],
    ])
  })

  it.each([1, 3, 6, 8])('shows a photo of orientation %i upright', async (n) => {
    // Upright: a black band along the top. Stored turned so that orientation n turns it back.
    const undo: Record<number, string[]> = {
      1: [],
      3: ['-rotate', '180'],
      6: ['-rotate', '-90'],
      8: ['-rotate', '90'],
    }
    const photo = magick(
      [
        '-size',
        '120x80',
        'xc:white',
        '-fill',
        'black',
        '-draw',
        'rectangle 0,0 119,15',
        ...undo[n],
      ],
      'jpg',
      n,
    )
    const { data } = await buildPdfFromPictures(
      [{ name: 'p.jpg', data: photo, rotation: 0 }],
      DEFAULTS,
    )
    const page = pdftoppm(data, 1, 96)
    expect([page.width, page.height]).toEqual([120, 80])
    const row = (y: number) => page.pixels.subarray(y * page.width, (y + 1) * page.width)
    const mean = (a: Uint8Array) => a.reduce((s, v) => s + v, 0) / a.length
    expect(mean(row(5))).toBeLessThan(60)
    expect(mean(row(70))).toBeGreaterThan(200)
  })

  it('compact reduces a 6,000 × 4,000 JPEG to 2,000 × 1,333 at quality 0.8', async () => {
    magickReencoder()
    const big = magick(['-size', '6000x4000', 'xc:gray'], 'jpg')
    const { data } = await buildPdfFromPictures([{ name: 'big.jpg', data: big, rotation: 0 }], {
      ...DEFAULTS,
      quality: 'compact',
    })
    expect(run('pdfimages', ['-list', pdfFile(data)])).toMatch(/\s2000\s+1333\s/)
  })

  it('leaves out a damaged picture, a HEIC and a TIFF, and names them', async () => {
    magickReencoder()
    const heic = new Uint8Array([0, 0, 0, 24, ...new TextEncoder().encode('ftypheic'), 0, 0, 0, 0])
    const { data, skipped } = await buildPdfFromPictures(
      [
        { name: 'a.png', data: magick(['-size', '40x30', 'xc:red'], 'png'), rotation: 90 },
        { name: 'broken.jpg', data: new Uint8Array([0xff, 0xd8, 1, 2, 3]), rotation: 0 },
        { name: 'b.heic', data: heic, rotation: 0 },
        { name: 'c.tif', data: magick(['-size', '10x10', 'xc:red'], 'tif'), rotation: 0 },
        { name: 'd.gif', data: magick(['-size', '20x10', 'xc:green'], 'gif'), rotation: 0 },
      ],
      DEFAULTS,
    )
    expect(skipped).toEqual([
      { name: 'broken.jpg', heic: false, tiff: false },
      { name: 'b.heic', heic: true, tiff: false },
      { name: 'c.tif', heic: false, tiff: true },
    ])
    // The PNG turned by the user's 90°: 30 × 40 upright.
    expect(pageSizes(data)).toEqual([
      [22.5, 30],
      [15, 7.5],
    ])
  })

  it('fails with "None of the pictures could be read" when none is', async () => {
    magickReencoder()
    const failure = buildPdfFromPictures(
      [{ name: 'x.jpg', data: new Uint8Array([1]), rotation: 0 }],
      DEFAULTS,
    )
    await expect(failure).rejects.toThrow('None of the pictures could be read')
    await expect(failure).rejects.toBeInstanceOf(NoPicturesError)
  })
})
