/**
 * Test helpers: pdf.js in Node (its parser on the test's own thread) and real
 * PDF files made by Ghostscript and qpdf.
 */
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { setPdfjsDataBase } from '../pdfjs'

const g = globalThis as { pdfjsWorker?: unknown }
g.pdfjsWorker ??= await import('pdfjs-dist/legacy/build/pdf.worker.mjs')
// pdf.js reads its data files (standard fonts, character maps) from the package.
setPdfjsDataBase(join(process.cwd(), 'node_modules', 'pdfjs-dist') + '/')

/**
 * A PDF of the given pages, each `width` x `height` points with its number
 * written on it, made by Ghostscript from PostScript.
 */
export function makePdf(
  pages: Array<{ width: number; height: number; text?: string }>,
): Uint8Array {
  const dir = mkdtempSync(join(tmpdir(), 'vellumo-test-'))
  try {
    const ps = pages
      .map(
        (p, i) =>
          `<< /PageSize [${p.width} ${p.height}] >> setpagedevice ` +
          `/Helvetica findfont 24 scalefont setfont 36 ${p.height - 60} moveto (${p.text ?? `Page ${i + 1}`}) show showpage`,
      )
      .join('\n')
    writeFileSync(join(dir, 'in.ps'), ps)
    execFileSync('gs', [
      '-q',
      '-dNOPAUSE',
      '-dBATCH',
      '-dSAFER',
      '-sDEVICE=pdfwrite',
      `-sOutputFile=${join(dir, 'out.pdf')}`,
      join(dir, 'in.ps'),
    ])
    return new Uint8Array(readFileSync(join(dir, 'out.pdf')))
  } finally {
    rmSync(dir, { recursive: true, force: true })
  }
}

/** Runs qpdf over the bytes with the given arguments between input and output. */
export function qpdf(bytes: Uint8Array, args: string[]): Uint8Array {
  const dir = mkdtempSync(join(tmpdir(), 'vellumo-test-'))
  try {
    writeFileSync(join(dir, 'in.pdf'), bytes)
    try {
      execFileSync('qpdf', [...args, join(dir, 'in.pdf'), join(dir, 'out.pdf')], { stdio: 'pipe' })
    } catch (err) {
      // qpdf ends with 3 for warnings and still writes its output.
      if ((err as { status?: number }).status !== 3) throw err
    }
    return new Uint8Array(readFileSync(join(dir, 'out.pdf')))
  } finally {
    rmSync(dir, { recursive: true, force: true })
  }
}
