// Signing and checking against real tools: certificate files from openssl,
// signatures by pdfsig (a throw-away NSS database) and by openssl cms, and
// pdfsig's and openssl's verdicts on ours. Nothing here reaches the network.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest'
import { execFileSync } from 'node:child_process'
import { createHash, randomBytes } from 'node:crypto'
import { readFileSync, statSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import forge from 'node-forge'
import { PDFArray, PDFDict, PDFDocument, PDFHexString, PDFName, PDFNumber, degrees } from 'pdf-lib'
import {
  ghostscriptPdf,
  pagesPdf,
  pdffonts,
  pdfinfo,
  removeTempFolders,
  tempFolder,
} from '../../testing/pdfTools'
import { shown, words } from '../bandTesting'
import { placedBox } from '../drawing/placing'
import {
  derLength,
  digestRanges,
  fromBinary,
  hashRanges,
  readSignedData,
  toBinary,
  useCertificateIssuer,
  type DigestName,
} from './cms'
import {
  placeholderPlaces,
  signPdf,
  validateSignatures,
  type RangeDigests,
  type SignatureStatus,
} from './pdfSign'

const PASS = 'secret'
let dir: string
const p12: Record<string, Uint8Array> = {}

function sh(program: string, args: string[], options: { cwd?: string } = {}): string {
  try {
    return execFileSync(program, args, { encoding: 'utf8', cwd: options.cwd ?? dir, stdio: 'pipe' })
  } catch (err) {
    const e = err as { stdout?: string; stderr?: string }
    // pdfsig answers a non-zero status for signatures it does not trust.
    if (program === 'pdfsig') return `${e.stdout ?? ''}${e.stderr ?? ''}`
    throw err
  }
}

function ssl(...args: string[]): void {
  sh('openssl', args)
}

function certificate(name: string, bits: number, issuer?: string): void {
  ssl(
    'req',
    '-newkey',
    `rsa:${bits}`,
    '-nodes',
    '-keyout',
    `${name}.key`,
    '-out',
    `${name}.csr`,
    '-subj',
    `/CN=${name} Ω/O=Vellumo Tests`,
    '-utf8',
  )
  const ext = join(dir, 'ext.cnf')
  writeFileSync(ext, 'basicConstraints=CA:TRUE\nsubjectKeyIdentifier=hash\n')
  if (issuer)
    ssl(
      'x509',
      '-req',
      '-in',
      `${name}.csr`,
      '-CA',
      `${issuer}.pem`,
      '-CAkey',
      `${issuer}.key`,
      '-CAcreateserial',
      '-days',
      '30',
      '-out',
      `${name}.pem`,
      '-extfile',
      ext,
    )
  else
    ssl(
      'x509',
      '-req',
      '-in',
      `${name}.csr`,
      '-signkey',
      `${name}.key`,
      '-days',
      '30',
      '-out',
      `${name}.pem`,
      '-extfile',
      ext,
    )
}

function pkcs12(name: string, key: string, certs: string[]): void {
  // forge writes the certificates in the order given, so a file can list its
  // authority first.
  const pk = forge.pki.privateKeyFromPem(readFileSync(join(dir, `${key}.key`), 'utf8'))
  const list = certs.map((c) =>
    forge.pki.certificateFromPem(readFileSync(join(dir, `${c}.pem`), 'utf8')),
  )
  const asn = forge.pkcs12.toPkcs12Asn1(pk, list, PASS, {
    algorithm: '3des',
    friendlyName: 'signer',
  })
  p12[name] = fromBinary(forge.asn1.toDer(asn).getBytes())
}

const file = (name: string, bytes?: Uint8Array): string => {
  const path = join(dir, name)
  if (bytes) writeFileSync(path, bytes)
  return path
}

function pdfsigVerdict(bytes: Uint8Array): string {
  const out = sh('pdfsig', ['-no-ocsp', '-nocert', file('check.pdf', bytes)])
  if (/Digest Mismatch/.test(out)) return 'modified'
  if (/Signature is Valid/.test(out)) return /Total document signed/.test(out) ? 'valid' : 'partial'
  return out
    .trim()
    .split('\n')
    .slice(-1)[0]
    .replace(/^.*Validation: /, '')
}

function byteRangeOf(bytes: Uint8Array): number[] {
  const text = new TextDecoder('latin1').decode(bytes)
  const all = [...text.matchAll(/\/ByteRange\s*\[\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*\]/g)]
  return all[all.length - 1].slice(1, 5).map(Number)
}

function signedRanges(bytes: Uint8Array): Uint8Array {
  const [a, b, c, d] = byteRangeOf(bytes)
  const out = new Uint8Array(b + d)
  out.set(bytes.subarray(a, a + b))
  out.set(bytes.subarray(c, c + d), b)
  return out
}

function contentsDer(bytes: Uint8Array): Uint8Array {
  const [, b, c] = byteRangeOf(bytes)
  const hex = new TextDecoder('latin1').decode(bytes.subarray(b + 1, c - 1))
  const all = Uint8Array.from(hex.match(/../g)!.map((h) => parseInt(h, 16)))
  return all.subarray(0, derLength(all)!)
}

/** Writes another container over the signature's reserved room. */
function withContainer(signed: Uint8Array, der: Uint8Array): Uint8Array {
  const [, b] = byteRangeOf(signed)
  const out = signed.slice()
  const hex = forge.util.bytesToHex(toBinary(der))
  out.set(new TextEncoder().encode(hex.padEnd(16384, '0')), b + 1)
  return out
}

function opensslSign(signed: Uint8Array, md: string): Uint8Array {
  file('ranges.bin', signedRanges(signed))
  ssl(
    'cms',
    '-sign',
    '-binary',
    '-md',
    md,
    '-outform',
    'DER',
    '-in',
    'ranges.bin',
    '-signer',
    'leaf.pem',
    '-inkey',
    'leaf.key',
    '-out',
    'cms.der',
  )
  return new Uint8Array(readFileSync(file('cms.der')))
}

let base: Uint8Array

beforeAll(() => {
  dir = tempFolder()
  certificate('root', 2048)
  certificate('mid', 2048, 'root')
  certificate('leaf', 2048, 'mid')
  certificate('big', 4096)
  ssl('ecparam', '-name', 'prime256v1', '-genkey', '-noout', '-out', 'ec.key')
  ssl(
    'req',
    '-new',
    '-x509',
    '-key',
    'ec.key',
    '-out',
    'ec.pem',
    '-subj',
    '/CN=EC signer',
    '-days',
    '30',
  )
  ssl(
    'pkcs12',
    '-export',
    '-inkey',
    'ec.key',
    '-in',
    'ec.pem',
    '-out',
    'ec.p12',
    '-passout',
    `pass:${PASS}`,
  )
  p12.ec = new Uint8Array(readFileSync(file('ec.p12')))
  ssl(
    'req',
    '-new',
    '-x509',
    '-key',
    'root.key',
    '-out',
    'cjk.pem',
    '-subj',
    '/CN=山田 太郎',
    '-utf8',
    '-days',
    '30',
  )
  ssl(
    'pkcs12',
    '-export',
    '-inkey',
    'root.key',
    '-in',
    'cjk.pem',
    '-out',
    'cjk.p12',
    '-passout',
    `pass:${PASS}`,
  )
  p12.cjk = new Uint8Array(readFileSync(file('cjk.p12')))
  pkcs12('rsa2048', 'root', ['root'])
  pkcs12('rsa4096', 'big', ['big'])
  pkcs12('caFirst', 'leaf', ['root', 'mid', 'leaf'])
  pkcs12('chain', 'leaf', ['leaf', 'mid', 'root'])
  ssl(
    'pkcs12',
    '-export',
    '-inkey',
    'leaf.key',
    '-in',
    'leaf.pem',
    '-certfile',
    'mid.pem',
    '-name',
    'signer',
    '-out',
    'nss.p12',
    '-passout',
    `pass:${PASS}`,
  )
  base = pagesPdf(2)
})

afterAll(removeTempFolders)

describe('signing', () => {
  it('describes the document as it was: only the modification date says it was signed', async () => {
    const source = ghostscriptPdf(
      '%!PS\n[ /Title (Plan) /Creator (Draughtsman 3) /DOCINFO pdfmark\nshowpage\n',
    )
    const before = pdfinfo(source)
    const after = pdfinfo(await signPdf(source, { p12Data: p12.rsa2048, password: PASS }))
    expect([after.Producer, after.Creator, after.Title, after.CreationDate]).toEqual([
      before.Producer,
      'Draughtsman 3',
      'Plan',
      before.CreationDate,
    ])
    expect(after.ModDate).toBeDefined()
  })

  it.each(['rsa2048', 'rsa4096', 'caFirst', 'chain'])(
    'a %s certificate file signs a copy that pdfsig and openssl cms verify',
    async (name) => {
      const signed = await signPdf(base, {
        p12Data: p12[name],
        password: PASS,
        reason: 'I approve (all)',
        visiblePage: 2,
      })
      const checks = await validateSignatures(signed)
      expect(checks).toHaveLength(1)
      expect(checks[0].error).toBeUndefined()
      expect(checks[0]).toMatchObject({
        status: 'intact',
        fieldName: 'Signature1',
        reason: 'I approve (all)',
        digestAlgorithm: 'SHA-256',
      })
      expect(checks[0].signerName).toMatch(
        name === 'rsa4096' ? /^big Ω$/ : name === 'rsa2048' ? /^root Ω$/ : /^leaf Ω$/,
      )
      expect(pdfsigVerdict(signed)).toBe('valid')
      file('ranges.bin', signedRanges(signed))
      file('sig.der', contentsDer(signed))
      ssl(
        'cms',
        '-verify',
        '-binary',
        '-inform',
        'DER',
        '-noverify',
        '-in',
        'sig.der',
        '-content',
        'ranges.bin',
        '-out',
        '/dev/null',
      )
      // The ByteRange keeps the placeholder's length, padded before "]".
      const text = new TextDecoder('latin1').decode(signed)
      const array = /\/ByteRange (\[[0-9 ]+\])/.exec(text)![1]
      expect(array.length).toBe('[ 0 9999999999 9999999999 9999999999 ]'.length)
      expect(array).toMatch(/\d {2,}\]$/)
    },
  )

  it('draws the stamp inside the view box of a cropped, offset page', async () => {
    const doc = await PDFDocument.load(base)
    doc.getPage(0).setCropBox(100, 200, 300, 300)
    const signed = await signPdf(await doc.save(), {
      p12Data: p12.rsa2048,
      password: PASS,
      visiblePage: 1,
    })
    const bbox = sh('pdftotext', ['-bbox', '-f', '1', '-l', '1', file('stamp.pdf', signed), '-'])
    const word =
      /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">Digitally/.exec(bbox)!
    const [x0, y0, x1, y1] = word.slice(1).map(Number)
    // pdftotext measures on the media box (612 x 792, y downward): the view
    // box runs from x 100 to 400 and from y 292 to 592.
    expect(x0).toBeGreaterThanOrEqual(100)
    expect(x1).toBeLessThanOrEqual(400)
    expect(y0).toBeGreaterThanOrEqual(292)
    expect(y1).toBeLessThanOrEqual(592)
  })

  it.each([0, 90, 270])(
    'draws the stamp upright in the lower right of a page turned %i°, a Japanese name in the fallback font',
    async (rotation) => {
      const doc = await PDFDocument.load(pagesPdf(1, [400, 600]))
      doc.getPage(0).setRotation(degrees(rotation))
      const signed = await signPdf(await doc.save(), {
        p12Data: p12.cjk,
        password: PASS,
        visiblePage: 1,
      })
      const found = words(signed).map((w) => shown(w, rotation))
      expect(found.map((w) => w.text)).toEqual(
        expect.arrayContaining(['Digitally', 'signed', 'by', '山田', '太郎']),
      )
      // The stamp: 200 × 44, 24 points in from the shown right and bottom edges.
      for (const w of found.filter((w) => ['Digitally', '太郎'].includes(w.text))) {
        expect(w.xMax - w.xMin).toBeGreaterThan(w.yMax - w.yMin)
        expect(w.xMin).toBeGreaterThan(w.width - 224)
        expect(w.xMax).toBeLessThan(w.width - 24)
        expect(w.yMin).toBeGreaterThan(w.height - 24 - 44)
        expect(w.yMax).toBeLessThan(w.height - 24)
      }
      expect(pdffonts(signed).find((f) => /DroidSansFallback/.test(f.name))).toMatchObject({
        embedded: true,
      })
    },
  )

  it.each([
    ['where pressed', { x: 130, y: 50 }, 0, { x: 30, y: 28 }],
    ['where pressed', { x: 130, y: 50 }, 90, { x: 30, y: 28 }],
    // Pressed at the lower right corner: kept inside the page as a picture is.
    ['inside the page', { x: 600, y: 400 }, 90, { x: 400, y: 356 }],
  ] as const)(
    'puts the placed stamp %s (press %o, page turned %i°), and the widget’s rectangle is the stamp’s',
    async (_, point, rotation, corner) => {
      const doc = await PDFDocument.load(pagesPdf(1, [400, 600]))
      doc.getPage(0).setRotation(degrees(rotation))
      const pageSize = { width: 400, height: 600 }
      const visibleBox = placedBox(200, 44, { pageNumber: 1, rotation, pageSize, point })
      const signed = await signPdf(await doc.save(), {
        p12Data: p12.rsa2048,
        password: PASS,
        visiblePage: 1,
        visibleBox,
      })
      const found = words(signed).map((w) => shown(w, rotation))
      const heading = found.find((w) => w.text === 'Digitally')!
      // The stamp's top left as shown is `corner`; its heading sits inside it.
      expect(heading.xMin).toBeGreaterThan(corner.x)
      expect(heading.xMin).toBeLessThan(corner.x + 20)
      expect(heading.yMin).toBeGreaterThan(corner.y)
      expect(heading.yMax).toBeLessThan(corner.y + 44)
      // The widget covers the stamp: 200 × 44 (44 × 200 in user space on a turned page), holding its words.
      const read = await PDFDocument.load(signed)
      const widget = read.getPage(0).node.lookup(PDFName.of('Annots'), PDFArray).lookup(0, PDFDict)
      const [llx, lly, urx, ury] = widget
        .lookup(PDFName.of('Rect'), PDFArray)
        .asArray()
        .map((n) => (n as PDFNumber).asNumber())
      expect([urx - llx, ury - lly].map(Math.round)).toEqual(rotation ? [44, 200] : [200, 44])
      // On the unturned page pdftotext's words (y downward) lie inside it.
      if (rotation === 0)
        for (const w of words(signed).filter((w) => ['Digitally', 'signed'].includes(w.text))) {
          const H = 600
          expect(w.xMin).toBeGreaterThanOrEqual(llx - 1)
          expect(w.xMax).toBeLessThanOrEqual(urx + 1)
          expect(H - w.yMax).toBeGreaterThanOrEqual(lly - 1)
          expect(H - w.yMin).toBeLessThanOrEqual(ury + 1)
        }
    },
  )

  it('names the field after the existing ones and skips the stamp past the last page', async () => {
    const once = await signPdf(base, { p12Data: p12.rsa2048, password: PASS, visiblePage: 9 })
    const twice = await signPdf(once, { p12Data: p12.rsa2048, password: PASS })
    const checks = await validateSignatures(twice)
    expect(checks.map((c) => c.fieldName)).toEqual(['Signature1', 'Signature2'])
    // The rewritten file breaks the first signature; the new one holds.
    expect(checks.map((c) => c.status)).toEqual(['modified', 'intact'])
    expect(checks[0].error).toBeUndefined()
    expect(sh('pdftotext', [file('t.pdf', once), '-'])).not.toContain('Digitally')
  })

  it.each([
    ['an EC key', () => p12.ec, PASS, 'rsaOnly'],
    ['a wrong password', () => p12.rsa2048, 'nope', 'password'],
    [
      'bytes that are not a certificate file',
      () => new Uint8Array([1, 2, 3]),
      PASS,
      'certificateFile',
    ],
  ])('refuses %s with a clear code', async (_, data, password, code) => {
    await expect(signPdf(base, { p12Data: data(), password })).rejects.toMatchObject({ code })
  })

  it('refuses an encrypted document', async () => {
    sh('qpdf', ['--encrypt', 'u', 'o', '256', '--', file('plain-e.pdf', base), 'enc.pdf'])
    const encrypted = new Uint8Array(readFileSync(file('enc.pdf')))
    await expect(signPdf(encrypted, { p12Data: p12.rsa2048, password: PASS })).rejects.toThrow(
      /encrypted/i,
    )
  })

  it('refuses a document that holds a copy of the placeholder (a decoy)', async () => {
    const doc = await PDFDocument.load(base)
    doc.catalog.set(PDFName.of('Decoy'), PDFHexString.of('0'.repeat(16384)))
    await expect(
      signPdf(await doc.save(), { p12Data: p12.rsa2048, password: PASS }),
    ).rejects.toMatchObject({ code: 'placeholder' })
  })

  it('refuses a container larger than the reserved room', async () => {
    // Many carried certificates make the container grow past 8192 bytes.
    const pk = forge.pki.privateKeyFromPem(readFileSync(join(dir, 'leaf.key'), 'utf8'))
    const certs = ['leaf', 'mid', 'root', 'big', 'mid', 'root', 'big', 'mid', 'root', 'big'].map(
      (c) => forge.pki.certificateFromPem(readFileSync(join(dir, `${c}.pem`), 'utf8')),
    )
    const data = fromBinary(
      forge.asn1
        .toDer(forge.pkcs12.toPkcs12Asn1(pk, certs, PASS, { algorithm: '3des' }))
        .getBytes(),
    )
    await expect(signPdf(base, { p12Data: data, password: PASS })).rejects.toMatchObject({
      code: 'tooLarge',
    })
  })
})

describe('the digest of the signed ranges', () => {
  const bytes = new Uint8Array(randomBytes(3 * 65536 + 17))
  const node = (name: DigestName, ranges: [number, number][]) => {
    const h = createHash(name)
    for (const [start, length] of ranges) h.update(bytes.subarray(start, start + length))
    return h.digest('binary')
  }
  it.each<[DigestName, [number, number][]]>([
    [
      'sha256',
      [
        [0, 1000],
        [1200, bytes.length - 1200],
      ],
    ],
    [
      'sha1',
      [
        [0, 65536],
        [65540, 5],
      ],
    ],
    [
      'sha384',
      [
        [0, 0],
        [10, 0],
      ],
    ],
    ['sha512', [[0, bytes.length]]],
    [
      'md5',
      [
        [3, 70000],
        [80000, 1],
      ],
    ],
  ])('%s over %j, by the engine and by hand alike', async (name, ranges) => {
    const expected = node(name, ranges)
    expect(await digestRanges(name, bytes, ranges)).toBe(expected)
    expect(hashRanges(name, bytes, ranges)).toBe(expected)
  })

  it('is made by hand where the engine has no Web Crypto', async () => {
    vi.stubGlobal('crypto', undefined)
    try {
      expect(await digestRanges('sha256', bytes, [[5, 500]])).toBe(node('sha256', [[5, 500]]))
    } finally {
      vi.unstubAllGlobals()
    }
  })

  it("is the engine's own when a file is signed", async () => {
    const digest = vi.spyOn(globalThis.crypto.subtle, 'digest')
    try {
      const signed = await signPdf(base, { p12Data: p12.rsa2048, password: PASS })
      const calls = digest.mock.calls.filter(([algorithm]) => algorithm === 'SHA-256')
      expect(calls).toHaveLength(1)
      // Everything but the signature's hexadecimal digits and their brackets.
      expect((calls[0][1] as Uint8Array).byteLength).toBe(signed.length - 8192 * 2 - 2)
      expect((await validateSignatures(signed))[0].status).toBe('intact')
    } finally {
      digest.mockRestore()
    }
  })
})

describe('the placeholder search', () => {
  // Every "<", then exactly n zeros, then ">"; as a plain text search finds them.
  const n = 8
  const z = (k: number) => '0'.repeat(k)
  it.each([
    ['one at the start of a stride', `${z(7)}<${z(n)}>x`],
    ['one across two strides', `ab<${z(n)}>cd${z(20)}`],
    ['two side by side', `x<${z(n)}><${z(n)}>`],
    ['one at the very end', `${'y'.repeat(21)}<${z(n)}>`],
    ['one too long, one too short', `x<${z(n + 1)}>y<${z(n - 1)}>z<${z(2 * n)}>`],
    ['zeros without brackets', `(${z(n)})${z(3 * n)}<${z(n)}`],
    ['nothing', ''],
  ])('%s', (_, text) => {
    const expected: number[] = []
    const needle = `<${z(n)}>`
    for (let i = text.indexOf(needle); i >= 0; i = text.indexOf(needle, i + 1)) expected.push(i)
    expect(placeholderPlaces(new TextEncoder().encode(text), n)).toEqual(expected)
  })
})

describe('checking', () => {
  let ours: Uint8Array
  // Signed over a few megabytes: the ranges are hashed a block at a time.
  let large: Uint8Array
  const cases: Array<[string, () => Uint8Array, SignatureStatus, string]> = []
  beforeAll(async () => {
    ours = await signPdf(base, { p12Data: p12.chain, password: PASS })
    sh('certutil', ['-N', '-d', `sql:${dir}`, '--empty-password'])
    sh('pk12util', ['-i', 'nss.p12', '-d', `sql:${dir}`, '-W', PASS])
    // pdfsig signs with SHA-256 only; SHA-1 comes from openssl cms below.
    sh('pdfsig', [
      '-nssdir',
      `sql:${dir}`,
      '-add-signature',
      '-nick',
      'signer',
      '-digest',
      'SHA256',
      file('plain.pdf', base),
      'pdfsig-SHA256.pdf',
    ])
    const noise = randomBytes(3 * 1048576 + 11)
    sh('qpdf', [file('plain.pdf'), '--add-attachment', file('noise.bin', noise), '--', 'att.pdf'])
    expect(statSync(file('att.pdf')).size).toBeGreaterThan(3 * 1048576)
    large = await signPdf(new Uint8Array(readFileSync(file('att.pdf'))), {
      p12Data: p12.chain,
      password: PASS,
    })
  })

  const changed = () => {
    const out = ours.slice()
    out[200] ^= 1
    return out
  }
  const changedDeep = () => {
    const out = large.slice()
    const [, firstEnd] = byteRangeOf(large)
    out[Math.floor(firstEnd * 0.7)] ^= 1
    return out
  }
  const appended = () => {
    const tail = new TextEncoder().encode('\n% a later update\n')
    const out = new Uint8Array(ours.length + tail.length)
    out.set(ours)
    out.set(tail, ours.length)
    return out
  }
  const shifted = () => {
    const [a, b, c, d] = byteRangeOf(ours)
    const text = new TextDecoder('latin1').decode(ours)
    const old = `[${a} ${b} ${c} ${d}`
    const moved = `[${a} ${b + 2} ${c} ${d}`
    const at = text.indexOf(old)
    const out = ours.slice()
    out.set(new TextEncoder().encode(moved.padEnd(old.length, ' ')), at)
    return out
  }
  cases.push(
    ['ours', () => ours, 'intact', 'valid'],
    [
      'pdfsig SHA-256',
      () => new Uint8Array(readFileSync(file('pdfsig-SHA256.pdf'))),
      'intact',
      'valid',
    ],
    [
      'openssl cms SHA-1',
      () => withContainer(ours, opensslSign(ours, 'sha1')),
      'weakDigest',
      'valid',
    ],
    // NSS refuses MD5 too, as a digest mismatch.
    [
      'openssl cms MD5',
      () => withContainer(ours, opensslSign(ours, 'md5')),
      'refusedDigest',
      'modified',
    ],
    [
      'openssl cms SHA-512',
      () => withContainer(ours, opensslSign(ours, 'sha512')),
      'intact',
      'valid',
    ],
    ['a changed byte', changed, 'modified', 'modified'],
    ['a large file', () => large, 'intact', 'valid'],
    ['a large file changed deep in its first range', changedDeep, 'modified', 'modified'],
    ['an appended update', appended, 'partial', 'partial'],
    ['a shifted ByteRange', shifted, 'modified', 'modified'],
  )

  it.each(cases)('%s reads %s (pdfsig: %s)', async (_, make, status, pdfsig) => {
    const bytes = make()
    const [check] = await validateSignatures(bytes)
    expect(check.status).toBe(status)
    expect(pdfsigVerdict(bytes)).toBe(pdfsig)
  })

  it('finds the signer by issuer and serial when another certificate is carried first', async () => {
    const key = forge.pki.privateKeyFromPem(readFileSync(join(dir, 'leaf.key'), 'utf8'))
    const cert = (c: string) =>
      forge.pki.certificateFromPem(readFileSync(join(dir, `${c}.pem`), 'utf8'))
    const p7 = forge.pkcs7.createSignedData()
    p7.content = forge.util.createBuffer(toBinary(signedRanges(ours)))
    p7.addCertificate(cert('root'))
    p7.addCertificate(cert('mid'))
    p7.addCertificate(cert('leaf'))
    p7.addSigner({
      key: key as never,
      certificate: cert('leaf'),
      digestAlgorithm: forge.pki.oids.sha256,
      authenticatedAttributes: [
        { type: forge.pki.oids.contentType, value: forge.pki.oids.data },
        { type: forge.pki.oids.messageDigest },
      ],
    })
    p7.sign({ detached: true })
    const container = p7.toAsn1()
    useCertificateIssuer(container, cert('leaf'))
    const der = fromBinary(forge.asn1.toDer(container).getBytes())
    const [check] = await validateSignatures(withContainer(ours, der))
    expect(check).toMatchObject({ status: 'intact', signerName: 'leaf Ω', issuer: 'mid Ω' })
  })

  it('reads the container by its declared length whatever its last byte', () => {
    const der = contentsDer(ours)
    // An OCTET STRING ending in 0x00, then padding: the zero stays.
    const value = new Uint8Array([0x04, 0x03, 0x01, 0x02, 0x00, 0, 0, 0])
    expect(derLength(value)).toBe(5)
    expect(derLength(new Uint8Array([0x30, 0x82, 0x01]))).toBeNull()
    expect(readSignedData(new Uint8Array([...der, 0, 0, 0])).signer?.subjectName).toBe('leaf Ω')
  })

  it.each([['[1 10 20 30]'], ['[0 -1 20 30]'], ['[0 10 5 30]'], ['[0 10 20 99999999]']])(
    'a ByteRange %s is invalid',
    async (range) => {
      const text = new TextDecoder('latin1').decode(ours)
      const at = text.indexOf('/ByteRange [') + '/ByteRange '.length
      const end = text.indexOf(']', at) + 1
      const out = ours.slice()
      out.set(new TextEncoder().encode(range.slice(0, -1).padEnd(end - at - 1, ' ') + ']'), at)
      const [check] = await validateSignatures(out)
      expect(check).toMatchObject({ status: 'error', errorCode: 'byteRange' })
    },
  )

  // The back end's digests (rangeDigests.ts): asked once for every signature,
  // used when they have the digest's form, and computed here where they do not.
  it('takes the digests of the signed ranges from the back end, or hashes them itself', async () => {
    // Signed again by pdfsig, after what ours signed: two signatures to check.
    sh('pdfsig', [
      '-nssdir',
      `sql:${dir}`,
      '-add-signature',
      '-nick',
      'signer',
      file('ours-once.pdf', ours),
      'ours-twice.pdf',
    ])
    const twice = new Uint8Array(readFileSync(file('ours-twice.pdf')))
    const hex = (algorithm: string, ranges: [number, number][]) => {
      const h = createHash(algorithm)
      for (const [start, length] of ranges) h.update(twice.subarray(start, start + length))
      return h.digest('hex')
    }
    const asked: unknown[] = []
    const native: RangeDigests = async (bytes, digests) => {
      asked.push(digests)
      expect(bytes).toBe(twice)
      return digests.map((d) => hex(d.algorithm, d.ranges))
    }
    const statuses = async (digests?: RangeDigests) =>
      (await validateSignatures(twice, digests)).map((c) => c.status)
    const unaided = await statuses()
    expect(unaided).toEqual(['partial', 'intact'])
    expect(await statuses(native)).toEqual(unaided)
    expect(asked).toHaveLength(1)
    expect(asked[0]).toEqual([
      { algorithm: 'sha256', ranges: expect.any(Array) },
      { algorithm: 'sha256', ranges: expect.any(Array) },
    ])
    // A digest the signature does not carry: the answer is the one used.
    expect(await statuses(async (_, d) => d.map(() => '00'.repeat(32)))).toEqual([
      'modified',
      'modified',
    ])
    // No answer, or one not of the digest's form: hashed here.
    for (const wrong of [
      async () => {
        throw new Error('no back end')
      },
      async () => null,
      async (_: Uint8Array, d: unknown[]) => d.map(() => null),
      async (_: Uint8Array, d: { algorithm: string; ranges: [number, number][] }[]) =>
        d.map((x) => hex(x.algorithm, x.ranges).toUpperCase().replace(/./, 'Z')),
      async (_: Uint8Array, d: unknown[]) => d.map(() => '00'.repeat(20)),
    ] as RangeDigests[])
      expect(await statuses(wrong)).toEqual(unaided)
  })

  it('lists unnamed fields by position and leaves out unsigned ones', async () => {
    const doc = await PDFDocument.load(ours)
    const form = doc.catalog.lookup(PDFName.of('AcroForm')) as never as {
      lookup(n: PDFName): { asArray(): unknown[]; insert(i: number, v: unknown): void }
    }
    const fields = form.lookup(PDFName.of('Fields'))
    fields.insert(
      0,
      doc.context.register(doc.context.obj({ FT: 'Sig', T: PDFHexString.fromText('Empty') })),
    )
    const field = doc.context.lookup(fields.asArray()[1] as never) as never as {
      delete(n: PDFName): void
    }
    field.delete(PDFName.of('T'))
    const checks = await validateSignatures(await doc.save({ useObjectStreams: false }))
    expect(checks.map((c) => c.fieldName)).toEqual(['Signature 2'])
    expect(await validateSignatures(new Uint8Array([1, 2, 3]))).toEqual([])
  })
})
