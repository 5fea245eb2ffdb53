/**
 * The part of the document tools benchmark that runs in Node: one operation
 * on one file, from reading it to writing what it makes (the process is timed
 * as a whole by document_tools.mjs, which built it for Node); run as
 * `node entry.mjs OP IN [OUT] [P12 PASSWORD]`. OP `check-native` checks the
 * signatures with the digests of their signed ranges from the back end's
 * command (`vellumo-invoke digest_signed_ranges`, the file named as the
 * program's shelf names the document it holds), `check` with the digests
 * made here. Prints {ms, note} as JSON, ms being the work after the modules
 * loaded (a stage, not the figure).
 */
import { execFileSync } from 'node:child_process'
import { readFileSync, writeFileSync } from 'node:fs'
import type { RangeDigests } from '../web/src/features/signatures/pdfSign'

// Each operation loads only the modules it needs, as the program loads a
// tool's modules when it is first used: a check does not load the writer's fonts.
async function withFonts(): Promise<void> {
  const [{ readFontAsset }, { setFontFileLoader }] = await Promise.all([
    import('../web/fontAssets'),
    import('../web/src/document/index'),
  ])
  setFontFileLoader(async (file) => readFontAsset(file))
}

const [op, input, output, p12, password] = process.argv.slice(2)
if (op === 'bates' || op === 'sign') await withFonts()
const { applyBatesNumbers } =
  op === 'bates' ? await import('../web/src/features/bates/batesService') : ({} as never)
const { signPdf, validateSignatures } = await import('../web/src/features/signatures/pdfSign')
const start = performance.now()
const bytes = new Uint8Array(readFileSync(input))
const invoke = process.env.VELLUMO_INVOKE
const backEnd: RangeDigests = async (_bytes, digests) =>
  JSON.parse(
    execFileSync(invoke!, ['digest_signed_ranges', JSON.stringify({ digests: digests.map((d) => ({ algorithm: d.algorithm, ranges: d.ranges.flat() })) }), '--bytes', `data=${input}`], { encoding: 'utf8' }),
  )
let note = ''
if (op === 'bates') {
  const { bytes: out, lastNumber } = await applyBatesNumbers(bytes, {
    prefix: 'ACME-',
    suffix: '',
    start: 1,
    digits: 6,
    position: 'footer',
    align: 'right',
    fontSize: 10,
  })
  writeFileSync(output, out)
  note = `last ${lastNumber}`
} else if (op === 'check' || op === 'check-native') {
  const checks = await validateSignatures(bytes, op === 'check-native' ? backEnd : undefined)
  note = checks.map((c) => c.status).join(',')
} else if (op === 'sign') {
  writeFileSync(output, await signPdf(bytes, { p12Data: new Uint8Array(readFileSync(p12)), password }))
}
const ms = performance.now() - start
// The stage after the modules loaded, beside the whole process's figure.
note += `${note ? '; ' : ''}${ms.toFixed(0)} ms after the modules loaded`
console.log(JSON.stringify({ ms, note }))
// The operation is over once its output is written: what pdf.js or a library left
// pending (a timer of a fake worker) would keep the process, and its figure, alive.
process.exit(0)
