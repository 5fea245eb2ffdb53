// ImageMagick standing in for the web view's picture decoder and canvas, in Node.
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import type { PictureRedrawer } from '../features/pages/pictures'
import { run, tempFolder } from './pdfTools'

/** Redraws a picture at the asked size as an 85 % JPEG, as the web view does. */
export const magickRedrawer: PictureRedrawer = async (bytes, size) => {
  const dir = tempFolder()
  writeFileSync(join(dir, 'in'), bytes)
  const [w, h] = run('identify', ['-format', '%w %h', join(dir, 'in')])
    .split(' ')
    .map(Number)
  const s = size(w, h)
  run('convert', [
    join(dir, 'in'),
    '-resize',
    `${s.width}x${s.height}!`,
    '-quality',
    '85',
    join(dir, 'out.jpg'),
  ])
  return { bytes: new Uint8Array(readFileSync(join(dir, 'out.jpg'))), type: 'jpeg', ...s }
}
