/**
 * Burning redacted pages in Node, where there is no canvas: poppler's
 * pdftoppm renders the page unrotated at 300 dpi and ImageMagick fills the
 * areas black and encodes the JPEG.
 */
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import type { PageBurnerFactory } from '../features/redaction/applyRedactions'
import { qpdfRotate, run, tempFolder } from './pdfTools'

export function popplerPageBurner(burnt: number[] = []): PageBurnerFactory {
  return async (source) => {
    const unrotated = qpdfRotate(source, '0')
    return {
      async burn(index, areas) {
        const dir = tempFolder()
        writeFileSync(join(dir, 'in.pdf'), unrotated)
        const n = String(index + 1)
        run('pdftoppm', ['-png', '-cropbox', '-r', '300', '-f', n, '-l', n, '-singlefile'].concat([
          join(dir, 'in.pdf'),
          join(dir, 'p'),
        ]))
        const k = 300 / 72
        const draws = areas.flatMap((a) => [
          '-draw',
          `rectangle ${a.x * k},${a.y * k} ${(a.x + a.width) * k},${(a.y + a.height) * k}`,
        ])
        run('convert', [join(dir, 'p.png'), '-fill', 'black', ...draws, '-quality', '92', join(dir, 'p.jpg')])
        const [w, h] = run('identify', ['-format', '%w %h', join(dir, 'p.jpg')])
          .split(' ')
          .map(Number)
        burnt.push(index)
        return { jpeg: new Uint8Array(readFileSync(join(dir, 'p.jpg'))), width: w / k, height: h / k }
      },
      close: async () => {},
    }
  }
}
