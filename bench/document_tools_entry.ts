/**
 * The part of the document tools benchmark that runs in Node: one operation
 * on one file, timed, with the process's peak resident size. Built for Node
 * by document_tools.mjs; run as `node entry.mjs OP IN [OUT] [P12 PASSWORD]`.
 */
import { readFileSync, writeFileSync } from 'node:fs'
import { readFontAsset } from '../web/fontAssets'
import { setFontFileLoader } from '../web/src/document/index'
import { applyBatesNumbers } from '../web/src/features/bates/batesService'
import { signPdf, validateSignatures } from '../web/src/features/signatures/pdfSign'

setFontFileLoader(async (file) => readFontAsset(file))

const [op, input, output, p12, password] = process.argv.slice(2)
const bytes = new Uint8Array(readFileSync(input))
const start = performance.now()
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
} else if (op === 'check') {
  const checks = await validateSignatures(bytes)
  note = checks.map((c) => c.status).join(',')
} else if (op === 'sign') {
  writeFileSync(output, await signPdf(bytes, { p12Data: new Uint8Array(readFileSync(p12)), password }))
}
const ms = performance.now() - start
console.log(JSON.stringify({ ms, note, maxRssKb: process.resourceUsage().maxRSS }))
