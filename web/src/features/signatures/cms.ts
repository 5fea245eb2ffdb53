/**
 * Reading and checking the detached PKCS#7 / CMS signatures of PDF files, and
 * reading certificate files. Plain TypeScript over node-forge; no PDF here.
 *
 * The signer certificate is the one the SignerInfo names (issuer and serial
 * number, or subject key identifier), never simply the first one carried.
 */
import forge from 'node-forge'
import { md5, sha1 } from '@noble/hashes/legacy.js'
import { sha256, sha384, sha512 } from '@noble/hashes/sha2.js'

const { asn1, pki } = forge

/** A failure whose `code` picks the catalogue text shown to the user. */
export class SignatureError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message)
    this.name = 'SignatureError'
  }
}

export type DigestName = 'md5' | 'sha1' | 'sha256' | 'sha384' | 'sha512'

const DIGEST_BY_OID: Record<string, DigestName> = {
  [pki.oids.md5]: 'md5',
  [pki.oids.sha1]: 'sha1',
  [pki.oids.sha256]: 'sha256',
  [pki.oids.sha384]: 'sha384',
  [pki.oids.sha512]: 'sha512',
}

export const DIGEST_OID: Record<DigestName, string> = {
  md5: pki.oids.md5,
  sha1: pki.oids.sha1,
  sha256: pki.oids.sha256,
  sha384: pki.oids.sha384,
  sha512: pki.oids.sha512,
}

export function createDigest(name: DigestName): forge.md.MessageDigest {
  switch (name) {
    case 'md5':
      return forge.md.md5.create()
    case 'sha1':
      return forge.md.sha1.create()
    case 'sha384':
      return forge.md.sha384.create()
    case 'sha512':
      return forge.md.sha512.create()
    default:
      return forge.md.sha256.create()
  }
}

const CHUNK = 1 << 16

/** Bytes as a forge binary string, built in chunks (no argument-count limit). */
export function toBinary(bytes: Uint8Array): string {
  let out = ''
  for (let i = 0; i < bytes.length; i += CHUNK)
    out += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK) as unknown as number[])
  return out
}

export function fromBinary(text: string): Uint8Array {
  const out = new Uint8Array(text.length)
  for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i) & 0xff
  return out
}

const RANGE_HASH = { md5, sha1, sha256, sha384, sha512 }

/**
 * Hashes the byte ranges in order, as a forge binary string. Each range is
 * read where it lies, a block at a time: the file is never copied or made
 * text.
 */
export function hashRanges(
  name: DigestName,
  bytes: Uint8Array,
  ranges: ReadonlyArray<readonly [number, number]>,
): string {
  const md = RANGE_HASH[name].create()
  for (const [start, length] of ranges) md.update(bytes.subarray(start, start + length))
  return toBinary(md.digest())
}

const WEB_DIGEST: Partial<Record<DigestName, string>> = {
  sha1: 'SHA-1',
  sha256: 'SHA-256',
  sha384: 'SHA-384',
  sha512: 'SHA-512',
}

/**
 * `hashRanges` by the engine's own digest (Web Crypto, native code) where it
 * has one for `name`, which for a large file is several times faster than
 * hashing here: the ranges are copied into one buffer, as the engine digests
 * a whole buffer only. Hashed here without Web Crypto, and for MD5.
 */
export async function digestRanges(
  name: DigestName,
  bytes: Uint8Array,
  ranges: ReadonlyArray<readonly [number, number]>,
): Promise<string> {
  const algorithm = WEB_DIGEST[name]
  const subtle = globalThis.crypto?.subtle
  if (!algorithm || !subtle) return hashRanges(name, bytes, ranges)
  const joined = new Uint8Array(ranges.reduce((n, [, length]) => n + length, 0))
  let at = 0
  for (const [start, length] of ranges) {
    joined.set(bytes.subarray(start, start + length), at)
    at += length
  }
  return toBinary(new Uint8Array(await subtle.digest(algorithm, joined)))
}

/**
 * The length of the DER value at the start of `bytes` (header included), read
 * from its declared length; null when the header is not a definite DER length
 * or the value runs past the bytes. Trailing padding is thus never part of it,
 * whatever its bytes.
 */
export function derLength(bytes: Uint8Array): number | null {
  if (bytes.length < 2) return null
  const first = bytes[1]
  let length: number
  let header: number
  if (first < 0x80) {
    length = first
    header = 2
  } else {
    const n = first & 0x7f
    if (n === 0 || n > 4 || bytes.length < 2 + n) return null
    length = 0
    for (let i = 0; i < n; i++) length = length * 256 + bytes[2 + i]
    header = 2 + n
  }
  const total = header + length
  return total <= bytes.length ? total : null
}

// ---------------------------------------------------------------- certificates

export interface CarriedCertificate {
  /** forge's reading; null for a key type forge cannot read (not RSA). */
  cert: forge.pki.Certificate | null
  issuerDer: string
  serial: string
  subjectKeyId: string | null
  subjectName: string
  issuerName: string
}

function nameText(
  attrs: Array<{ shortName?: string; name?: string; type?: string; value: unknown }>,
): string {
  const find = (...names: string[]) =>
    attrs.find(
      (a) =>
        names.includes(a.shortName ?? '') ||
        names.includes(a.name ?? '') ||
        names.includes(a.type ?? ''),
    )
  for (const pick of [
    ['CN', 'commonName'],
    ['O', 'organizationName'],
    ['E', 'emailAddress', pki.oids.emailAddress],
  ]) {
    const a = find(...pick)
    if (a && typeof a.value === 'string' && a.value !== '') return decodeUtf8(a.value)
  }
  return 'Unknown'
}

function decodeUtf8(binary: string): string {
  try {
    return forge.util.decodeUtf8(binary)
  } catch {
    return binary
  }
}

/** Display name of a raw X.501 Name: its CN, else O, else e-mail address, else "Unknown". */
function rawNameText(name: forge.asn1.Asn1): string {
  const attrs: Array<{ type: string; value: unknown }> = []
  for (const rdn of (name.value as forge.asn1.Asn1[]) ?? [])
    for (const atv of (rdn.value as forge.asn1.Asn1[]) ?? []) {
      const parts = atv.value as forge.asn1.Asn1[]
      if (!Array.isArray(parts) || parts.length < 2) continue
      const oid = asn1.derToOid(parts[0].value as string)
      const type = oid === '2.5.4.3' ? 'CN' : oid === '2.5.4.10' ? 'O' : oid
      let value = parts[1].value
      if (parts[1].type === asn1.Type.BMPSTRING && typeof value === 'string') {
        let s = ''
        for (let i = 0; i + 1 < value.length; i += 2)
          s += String.fromCharCode((value.charCodeAt(i) << 8) | value.charCodeAt(i + 1))
        return type === 'CN' || type === 'O' ? s : 'Unknown'
      }
      attrs.push({ type, value })
    }
  return nameText(attrs)
}

/** Reads one certificate's identifying parts from its ASN.1. */
export function readCarriedCertificate(node: forge.asn1.Asn1): CarriedCertificate {
  const tbs = (node.value as forge.asn1.Asn1[])[0]
  const parts = tbs.value as forge.asn1.Asn1[]
  let i = 0
  if (parts[0].tagClass === asn1.Class.CONTEXT_SPECIFIC && parts[0].type === 0) i = 1
  const serial = parts[i].value as string
  const issuer = parts[i + 2]
  const subject = parts[i + 4]
  let subjectKeyId: string | null = null
  for (const p of parts.slice(i + 6))
    if (p.tagClass === asn1.Class.CONTEXT_SPECIFIC && p.type === 3)
      for (const ext of ((p.value as forge.asn1.Asn1[])[0]?.value as forge.asn1.Asn1[]) ?? []) {
        const e = ext.value as forge.asn1.Asn1[]
        if (asn1.derToOid(e[0].value as string) !== '2.5.29.14') continue
        try {
          const inner = asn1.fromDer(e[e.length - 1].value as string)
          subjectKeyId = inner.value as string
        } catch {
          // A malformed extension identifies nothing.
        }
      }
  let cert: forge.pki.Certificate | null = null
  try {
    cert = pki.certificateFromAsn1(node)
  } catch {
    cert = null
  }
  return {
    cert,
    issuerDer: asn1.toDer(issuer).getBytes(),
    serial: stripZeros(serial),
    subjectKeyId,
    subjectName: rawNameText(subject),
    issuerName: rawNameText(issuer),
  }
}

function stripZeros(serial: string): string {
  let i = 0
  while (i < serial.length - 1 && serial.charCodeAt(i) === 0) i++
  return serial.slice(i)
}

// ---------------------------------------------------------------- reading signatures

export interface SignedDataInfo {
  certificates: CarriedCertificate[]
  signer: CarriedCertificate | null
  digestOid: string
  digest: DigestName | null
  signedAttrs: forge.asn1.Asn1 | null
  messageDigest: string | null
  signature: string
}

function child(node: forge.asn1.Asn1, index: number): forge.asn1.Asn1 {
  const value = node.value
  if (!Array.isArray(value) || value.length <= index)
    throw new Error('Malformed signature container')
  return value[index]
}

/** Reads a DER ContentInfo holding SignedData (the first signer). */
export function readSignedData(der: Uint8Array): SignedDataInfo {
  // A definite length is read as declared; an indefinite one (BER, as NSS
  // writes) ends where its end-of-contents marker says. Either way whatever
  // follows, zero padding included, is never part of the value.
  const length = der[1] === 0x80 ? der.length : derLength(der)
  if (length === null) throw new Error('Malformed signature container')
  let root: forge.asn1.Asn1
  try {
    root = asn1.fromDer(forge.util.createBuffer(toBinary(der.subarray(0, length))), {
      strict: false,
      parseAllBytes: false,
    } as never)
  } catch {
    throw new Error('Malformed signature container')
  }
  if (asn1.derToOid(child(root, 0).value as string) !== pki.oids.signedData)
    throw new Error('Not a signed-data container')
  const signedData = child(child(root, 1), 0)
  const items = signedData.value as forge.asn1.Asn1[]
  const certificates: CarriedCertificate[] = []
  let signerInfos: forge.asn1.Asn1 | null = null
  for (const item of items.slice(3)) {
    if (item.tagClass === asn1.Class.CONTEXT_SPECIFIC && item.type === 0)
      for (const c of item.value as forge.asn1.Asn1[]) {
        if (c.tagClass !== asn1.Class.UNIVERSAL || c.type !== asn1.Type.SEQUENCE) continue
        certificates.push(readCarriedCertificate(c))
      }
    else if (item.tagClass === asn1.Class.UNIVERSAL && item.type === asn1.Type.SET)
      signerInfos = item
  }
  if (!signerInfos || !(signerInfos.value as forge.asn1.Asn1[]).length)
    throw new Error('No signer in the signature container')
  const si = child(signerInfos, 0).value as forge.asn1.Asn1[]
  const sid = si[1]
  let signer: CarriedCertificate | null = null
  if (sid.tagClass === asn1.Class.CONTEXT_SPECIFIC && sid.type === 0) {
    const keyId =
      typeof sid.value === 'string'
        ? sid.value
        : ((sid.value as forge.asn1.Asn1[])[0]?.value as string)
    signer = certificates.find((c) => c.subjectKeyId !== null && c.subjectKeyId === keyId) ?? null
  } else {
    const issuerDer = asn1.toDer(child(sid, 0)).getBytes()
    const serial = stripZeros(child(sid, 1).value as string)
    signer = certificates.find((c) => c.issuerDer === issuerDer && c.serial === serial) ?? null
  }
  const digestOid = asn1.derToOid(child(si[2], 0).value as string)
  let k = 3
  let signedAttrs: forge.asn1.Asn1 | null = null
  if (si[k]?.tagClass === asn1.Class.CONTEXT_SPECIFIC && si[k].type === 0) signedAttrs = si[k++]
  k++ // signature algorithm
  const signature = si[k]?.value
  if (typeof signature !== 'string') throw new Error('No signature value')
  let messageDigest: string | null = null
  if (signedAttrs)
    for (const attr of signedAttrs.value as forge.asn1.Asn1[]) {
      const [type, values] = attr.value as forge.asn1.Asn1[]
      if (asn1.derToOid(type.value as string) === pki.oids.messageDigest)
        messageDigest = ((values.value as forge.asn1.Asn1[])[0]?.value as string) ?? null
    }
  return {
    certificates,
    signer,
    digestOid,
    digest: DIGEST_BY_OID[digestOid] ?? null,
    signedAttrs,
    messageDigest,
    signature,
  }
}

function digestInfo(oid: string, hash: string, withNull: boolean): string {
  const alg = [
    asn1.create(asn1.Class.UNIVERSAL, asn1.Type.OID, false, asn1.oidToDer(oid).getBytes()),
  ]
  if (withNull) alg.push(asn1.create(asn1.Class.UNIVERSAL, asn1.Type.NULL, false, ''))
  return asn1
    .toDer(
      asn1.create(asn1.Class.UNIVERSAL, asn1.Type.SEQUENCE, true, [
        asn1.create(asn1.Class.UNIVERSAL, asn1.Type.SEQUENCE, true, alg),
        asn1.create(asn1.Class.UNIVERSAL, asn1.Type.OCTETSTRING, false, hash),
      ]),
    )
    .getBytes()
}

/**
 * RSA PKCS#1 v1.5 verification of `signature` over `hash`: the public
 * operation must give exactly 00 01 FF…FF 00 DigestInfo (the algorithm
 * identifier with or without its NULL), with at least eight FF bytes.
 */
export function verifyRsa(
  key: forge.pki.rsa.PublicKey,
  digestOid: string,
  hash: string,
  signature: string,
): boolean {
  const k = Math.ceil(key.n.bitLength() / 8)
  const expected = [true, false]
    .map((withNull) => digestInfo(digestOid, hash, withNull))
    .filter((info) => k - info.length - 3 >= 8)
    .map((info) => '\x00\x01' + '\xff'.repeat(k - info.length - 3) + '\x00' + info)
  try {
    return key.verify(hash, signature, {
      verify: (_digest: string, block: string) => expected.includes(block),
    } as never)
  } catch {
    return false
  }
}

/**
 * forge writes the signer's issuer re-encoded from its parsed names, and
 * encodes UTF-8 names twice; the issuer and serial must be the certificate's
 * own bytes or no verifier finds the signer. The signature does not cover
 * this part, so it is put right after signing.
 */
export function useCertificateIssuer(
  container: forge.asn1.Asn1,
  cert: forge.pki.Certificate,
): void {
  const carried = readCarriedCertificate(forge.pki.certificateToAsn1(cert))
  const signedData = (container.value as forge.asn1.Asn1[])[1].value as forge.asn1.Asn1[]
  const items = signedData[0].value as forge.asn1.Asn1[]
  const signerInfo = (items[items.length - 1].value as forge.asn1.Asn1[])[0]
  const sid = (signerInfo.value as forge.asn1.Asn1[])[1]
  ;(sid.value as forge.asn1.Asn1[])[0] = asn1.fromDer(carried.issuerDer)
}

/**
 * The digest of signed attributes (the [0] of a SignerInfo) as they are
 * signed: encoded as a SET, not with their own tag.
 */
export function attributesDigest(attrs: forge.asn1.Asn1, name: DigestName): forge.md.MessageDigest {
  const set = asn1.create(
    asn1.Class.UNIVERSAL,
    asn1.Type.SET,
    true,
    attrs.value as forge.asn1.Asn1[],
  )
  const md = createDigest(name)
  md.update(asn1.toDer(set).getBytes())
  return md
}

/**
 * A detached PKCS#7 signature (SHA-256, RSA) whose signed attributes carry
 * `hash`, the digest of the signed bytes computed by the caller: forge would
 * otherwise want those bytes whole, as one string. Forge builds the container
 * over no content; the message digest is then set to `hash` and the
 * attributes signed again. Answers the DER as a binary string.
 */
export function signDetached(identity: SigningIdentity, hash: string, signingTime: Date): string {
  const signerCert = identity.certificates[0]
  const p7 = forge.pkcs7.createSignedData()
  p7.content = forge.util.createBuffer('')
  for (const cert of identity.certificates) p7.addCertificate(cert)
  p7.addSigner({
    key: identity.key as never,
    certificate: signerCert,
    digestAlgorithm: DIGEST_OID.sha256,
    authenticatedAttributes: [
      { type: pki.oids.contentType, value: pki.oids.data },
      { type: pki.oids.messageDigest },
      { type: pki.oids.signingTime, value: signingTime as never },
    ],
  })
  p7.sign({ detached: true })
  const container = p7.toAsn1()
  useCertificateIssuer(container, signerCert)
  const signedData = (container.value as forge.asn1.Asn1[])[1].value as forge.asn1.Asn1[]
  const items = signedData[0].value as forge.asn1.Asn1[]
  const signerInfo = (items[items.length - 1].value as forge.asn1.Asn1[])[0]
  const parts = signerInfo.value as forge.asn1.Asn1[]
  const attrs = parts[3]
  const digestAttr = (attrs.value as forge.asn1.Asn1[]).find(
    (attr) =>
      asn1.derToOid((attr.value as forge.asn1.Asn1[])[0].value as string) ===
      pki.oids.messageDigest,
  )
  if (!digestAttr) throw new SignatureError('internal', 'No message digest attribute')
  const values = (digestAttr.value as forge.asn1.Asn1[])[1]
  ;(values.value as forge.asn1.Asn1[])[0].value = hash
  const md = attributesDigest(attrs, 'sha256')
  parts[parts.length - 1].value = identity.key.sign(md, 'RSASSA-PKCS1-V1_5')
  return asn1.toDer(container).getBytes()
}

// ---------------------------------------------------------------- certificate files

export interface SigningIdentity {
  key: forge.pki.rsa.PrivateKey
  /** The signing certificate first, then the others in the file's order. */
  certificates: forge.pki.Certificate[]
  signerName: string
}

const NON_RSA = /not RSA|Unknown OID|Cannot read (private|public) key/i

/**
 * Reads a PKCS#12 file with its password. The signing certificate is the
 * first one whose modulus is the key's (else the first one); it is put
 * first. Keys other than RSA are refused with code `rsaOnly`.
 */
export function readCertificateFile(bytes: Uint8Array, password: string): SigningIdentity {
  let p12: forge.pkcs12.Pkcs12Pfx
  try {
    const der = asn1.fromDer(toBinary(bytes), { strict: false } as never)
    p12 = forge.pkcs12.pkcs12FromAsn1(der, false, password)
  } catch (err) {
    const text = err instanceof Error ? err.message : String(err)
    if (NON_RSA.test(text)) throw new SignatureError('rsaOnly', 'Only RSA certificates can sign')
    if (/password|MAC/i.test(text)) throw new SignatureError('password', text)
    throw new SignatureError('certificateFile', text)
  }
  let key: forge.pki.rsa.PrivateKey | null = null
  const certificates: forge.pki.Certificate[] = []
  for (const safe of p12.safeContents)
    for (const bag of safe.safeBags) {
      if ((bag.type === pki.oids.pkcs8ShroudedKeyBag || bag.type === pki.oids.keyBag) && bag.key)
        key = bag.key as forge.pki.rsa.PrivateKey
      else if (bag.type === pki.oids.certBag && bag.cert) certificates.push(bag.cert)
      else if (bag.type === pki.oids.pkcs8ShroudedKeyBag || bag.type === pki.oids.keyBag)
        throw new SignatureError('rsaOnly', 'Only RSA certificates can sign')
    }
  if (!key) throw new SignatureError('noKey', 'No private key found in the certificate file')
  if (!certificates.length)
    throw new SignatureError('noCertificate', 'No certificate found in the certificate file')
  const index = certificates.findIndex((c) => {
    const pub = c.publicKey as forge.pki.rsa.PublicKey
    return !!pub?.n && pub.n.equals(key!.n)
  })
  if (index > 0) certificates.unshift(...certificates.splice(index, 1))
  const signer = certificates[0]
  return { key, certificates, signerName: nameText(signer.subject.attributes as never) }
}

export function certificateNames(cert: forge.pki.Certificate): { subject: string; issuer: string } {
  return {
    subject: nameText(cert.subject.attributes as never),
    issuer: nameText(cert.issuer.attributes as never),
  }
}
