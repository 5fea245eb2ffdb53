/**
 * The real PDF tools the document tests make files with and check them
 * against: Ghostscript, qpdf, poppler (pdftoppm, pdfinfo, pdffonts), MuPDF
 * (mutool), pdftk and ExifTool. Each runs on files in a private temporary
 * folder; a tool that fails fails the test with its own message.
 */
import { execFileSync, spawnSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync, readdirSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

const folders: string[] = []

export function tempFolder(): string {
  const dir = mkdtempSync(join(tmpdir(), 'vellumo-doc-test-'))
  folders.push(dir)
  return dir
}

/** Removes every folder made by `tempFolder` (call in afterAll). */
export function removeTempFolders(): void {
  for (const dir of folders.splice(0)) rmSync(dir, { recursive: true, force: true })
}

export function run(program: string, args: string[], options: { input?: string } = {}): string {
  return execFileSync(program, args, {
    encoding: 'utf8',
    input: options.input,
    maxBuffer: 256 * 1024 * 1024,
    stdio: ['pipe', 'pipe', 'pipe'],
  })
}

function withFile<T>(bytes: Uint8Array, work: (path: string, dir: string) => T): T {
  const dir = tempFolder()
  const path = join(dir, 'in.pdf')
  writeFileSync(path, bytes)
  return work(path, dir)
}

/** A PDF made by Ghostscript from PostScript text; `options` go to Ghostscript (-dCompatibilityLevel=1.4, say). */
export function ghostscriptPdf(postscript: string, options: string[] = []): Uint8Array {
  const dir = tempFolder()
  writeFileSync(join(dir, 'in.ps'), postscript)
  run('gs', [
    '-q',
    '-dNOPAUSE',
    '-dBATCH',
    '-dSAFER',
    '-sDEVICE=pdfwrite',
    ...options,
    `-sOutputFile=${join(dir, 'out.pdf')}`,
    join(dir, 'in.ps'),
  ])
  return new Uint8Array(readFileSync(join(dir, 'out.pdf')))
}

/**
 * A PDF of `pages` pages by Ghostscript, each page showing its number, of the
 * given size in points; `extra` is PostScript run before the first page (pdfmarks).
 */
export function pagesPdf(
  pages: number,
  size: [number, number] = [612, 792],
  extra = '',
): Uint8Array {
  return ghostscriptPdf(
    `%!PS\n<< /PageSize [${size[0]} ${size[1]}] >> setpagedevice\n${extra}\n` +
      `/Helvetica findfont 24 scalefont setfont\n` +
      `1 1 ${pages} { 72 ${size[1] - 100} moveto (Page ) show 3 string cvs show showpage } for\n`,
  )
}

/** qpdf's JSON view of a document (version 2). */
export function qpdfJson(bytes: Uint8Array, { warnings = false } = {}): QpdfJson {
  if (!warnings) return withFile(bytes, (path) => JSON.parse(run('qpdf', ['--json=2', path])))
  // qpdf ends with 3 when it warns (a loop in the field tree) and still answers.
  return withFile(bytes, (path) => {
    const out = spawnSync('qpdf', ['--json=2', path], {
      encoding: 'utf8',
      maxBuffer: 256 * 1024 * 1024,
    })
    if (out.status !== 0 && out.status !== 3) throw new Error(`qpdf failed: ${out.stderr}`)
    return JSON.parse(out.stdout)
  })
}

export interface QpdfJson {
  qpdf: Array<Record<string, { value?: unknown; stream?: { dict: Record<string, unknown> } }>>
  pages: Array<{ object: string; pageposfrom1: number; annotations?: Array<{ object: string }> }>
  acroform: { fields: Array<Record<string, unknown>>; hasacroform: boolean }
  outlines: Array<{ title: string; destpageposfrom1: number | null; kids: unknown[] }>
  attachments: Record<
    string,
    { filespec: string; preferredname: string; streams: Record<string, unknown> }
  >
}

/** The value of one object of qpdf's JSON ("12 0 R" or "obj:12 0 R"); a direct value as it is. */
export function qpdfObject(json: QpdfJson, ref: unknown): Record<string, unknown> {
  if (typeof ref !== 'string') return ref as Record<string, unknown>
  const key = ref.startsWith('obj:') ? ref : `obj:${ref}`
  for (const part of json.qpdf) {
    const entry = (part as Record<string, { value?: unknown; stream?: { dict: unknown } }>)[key]
    if (entry) return (entry.value ?? entry.stream?.dict) as Record<string, unknown>
  }
  throw new Error(`No object ${ref}`)
}

/** The field dictionary of a field by its full name (the widget's parent when the widget is apart). */
export function qpdfField(
  json: QpdfJson,
  fullName: string,
): Record<string, unknown> & { $ref: string } {
  const entry = json.acroform.fields.find((f) => f.fullname === fullName)
  if (!entry) throw new Error(`No field ${fullName}`)
  let ref = entry.object as string
  let dict = qpdfObject(json, ref)
  if (!('/T' in dict) && typeof dict['/Parent'] === 'string') {
    ref = dict['/Parent'] as string
    dict = qpdfObject(json, ref)
  }
  return { ...dict, $ref: ref }
}

/** qpdf --check; throws with its report unless the file is clean (qpdf exits 2 on errors, 3 on warnings). */
export function qpdfCheck(bytes: Uint8Array): string {
  return withFile(bytes, (path) => {
    try {
      return run('qpdf', ['--check', path])
    } catch (err) {
      const e = err as { stdout?: string; stderr?: string }
      throw new Error(`qpdf --check failed:\n${e.stdout ?? ''}${e.stderr ?? ''}`)
    }
  })
}

/** A page rendered to greyscale pixels by pdftoppm or mutool. */
export interface Raster {
  width: number
  height: number
  /** One byte per pixel, 0 black to 255 white. */
  pixels: Uint8Array
}

function readPgm(bytes: Buffer): Raster {
  // Binary PGM: "P5", width, height, maxval, one whitespace, then the pixels.
  let pos = 0
  const tokens: string[] = []
  while (tokens.length < 4) {
    while (/\s/.test(String.fromCharCode(bytes[pos]))) pos++
    if (bytes[pos] === 0x23) {
      while (bytes[pos] !== 0x0a) pos++
      continue
    }
    let token = ''
    while (!/\s/.test(String.fromCharCode(bytes[pos]))) token += String.fromCharCode(bytes[pos++])
    tokens.push(token)
  }
  pos++
  if (tokens[0] !== 'P5') throw new Error(`Not a PGM picture: ${tokens[0]}`)
  const width = Number(tokens[1])
  const height = Number(tokens[2])
  return { width, height, pixels: new Uint8Array(bytes.subarray(pos, pos + width * height)) }
}

/** Page `page` (1-based) by poppler's pdftoppm at `dpi`, in grey, its visible (crop) box. */
export function pdftoppm(bytes: Uint8Array, page = 1, dpi = 72): Raster {
  return withFile(bytes, (path, dir) => {
    run('pdftoppm', [
      '-gray',
      '-cropbox',
      '-r',
      String(dpi),
      '-f',
      String(page),
      '-l',
      String(page),
      path,
      join(dir, 'p'),
    ])
    const file = readdirSync(dir).find((f) => f.startsWith('p') && f.endsWith('.pgm'))!
    return readPgm(readFileSync(join(dir, file)))
  })
}

/** Page `page` (1-based) by MuPDF's mutool draw at `dpi`, in grey. */
export function mutoolDraw(bytes: Uint8Array, page = 1, dpi = 72): Raster {
  return withFile(bytes, (path, dir) => {
    const out = join(dir, 'page.pgm')
    run('mutool', ['draw', '-q', '-r', String(dpi), '-c', 'gray', '-o', out, path, String(page)])
    return readPgm(readFileSync(out))
  })
}

/** The share of dark pixels (below 128) inside a box given in points at 72 dpi, top-left origin. */
export function darkShare(
  raster: Raster,
  box: { x: number; y: number; width: number; height: number },
  dpi = 72,
): number {
  const k = dpi / 72
  const x0 = Math.max(0, Math.floor(box.x * k))
  const y0 = Math.max(0, Math.floor(box.y * k))
  const x1 = Math.min(raster.width, Math.ceil((box.x + box.width) * k))
  const y1 = Math.min(raster.height, Math.ceil((box.y + box.height) * k))
  let dark = 0
  let all = 0
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) {
      all++
      if (raster.pixels[y * raster.width + x] < 128) dark++
    }
  return all ? dark / all : 0
}

/** The share of pixels that differ from white by more than `threshold` inside a box. */
export function inkShare(
  raster: Raster,
  box: { x: number; y: number; width: number; height: number },
  dpi = 72,
  threshold = 16,
): number {
  const k = dpi / 72
  const x0 = Math.max(0, Math.floor(box.x * k))
  const y0 = Math.max(0, Math.floor(box.y * k))
  const x1 = Math.min(raster.width, Math.ceil((box.x + box.width) * k))
  const y1 = Math.min(raster.height, Math.ceil((box.y + box.height) * k))
  let ink = 0
  let all = 0
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) {
      all++
      if (raster.pixels[y * raster.width + x] < 255 - threshold) ink++
    }
  return all ? ink / all : 0
}

/** pdftk's field report, one record per field. */
export function pdftkFields(bytes: Uint8Array): Array<Record<string, string | string[]>> {
  return withFile(bytes, (path) => {
    const out = run('pdftk', [path, 'dump_data_fields_utf8'])
    return out
      .split(/^---$/m)
      .map((block) => block.trim())
      .filter(Boolean)
      .map((block) => {
        const record: Record<string, string | string[]> = {}
        for (const line of block.split('\n')) {
          const colon = line.indexOf(': ')
          if (colon < 0) continue
          const key = line.slice(0, colon)
          const value = line.slice(colon + 2)
          const old = record[key]
          record[key] =
            old === undefined ? value : Array.isArray(old) ? [...old, value] : [old, value]
        }
        return record
      })
  })
}

/** pdfinfo's "Key: value" lines. */
export function pdfinfo(bytes: Uint8Array): Record<string, string> {
  return withFile(bytes, (path) => {
    const info: Record<string, string> = {}
    for (const line of run('pdfinfo', ['-enc', 'UTF-8', '-isodates', path]).split('\n')) {
      const m = /^([^:]+):\s*(.*)$/.exec(line)
      if (m) info[m[1].trim()] = m[2].trim()
    }
    return info
  })
}

/** ExifTool's view of the document's PDF tags. */
export function exiftool(bytes: Uint8Array): Record<string, unknown> {
  return withFile(
    bytes,
    (path) => JSON.parse(run('exiftool', ['-j', '-PDF:all', '-charset', 'utf8', path]))[0],
  )
}

/** pdffonts' table: one entry per font (name and type). */
export function pdffonts(
  bytes: Uint8Array,
): Array<{ name: string; type: string; embedded: boolean; subset: boolean }> {
  return withFile(bytes, (path) => {
    const lines = run('pdffonts', [path]).split('\n').slice(2).filter(Boolean)
    return lines.map((line) => {
      const parts = line.trim().split(/\s+/)
      // name, type (one or two words), encoding, emb, sub, uni, object ID
      const tail = parts.slice(-6)
      const head = parts.slice(0, -6)
      const name = head[0]
      return {
        name,
        type: head.slice(1).join(' '),
        embedded: tail[1] === 'yes',
        subset: tail[2] === 'yes',
      }
    })
  })
}

/** A picture file made by ImageMagick (`convert`), e.g. ("xc:red", 20, 10, "gif"). */
export function magickPicture(
  source: string,
  width: number,
  height: number,
  format: string,
): Uint8Array {
  const dir = tempFolder()
  const out = join(dir, `picture.${format}`)
  run('convert', ['-size', `${width}x${height}`, source, out])
  return new Uint8Array(readFileSync(out))
}

/** The annotation dictionaries of page `index` (0-based) in qpdf's JSON. */
export function pageAnnotations(json: QpdfJson, index: number): Array<Record<string, unknown>> {
  const page = qpdfObject(json, json.pages[index].object)
  const annots = page['/Annots']
  const list =
    typeof annots === 'string'
      ? (qpdfObject(json, annots) as unknown as string[])
      : ((annots ?? []) as string[])
  return list.map((ref) => ({ ...qpdfObject(json, ref), $ref: ref }))
}

/** The document's Info dictionary in qpdf's JSON. */
export function infoOf(json: QpdfJson): Record<string, unknown> {
  for (const part of json.qpdf) {
    const trailer = (part as Record<string, { value?: Record<string, unknown> }>).trailer
    if (trailer?.value?.['/Info']) return qpdfObject(json, trailer.value['/Info'] as string)
  }
  throw new Error('No Info dictionary')
}

/** The document catalog in qpdf's JSON. */
export function catalogOf(json: QpdfJson): Record<string, unknown> {
  for (const part of json.qpdf) {
    const trailer = (part as Record<string, { value?: Record<string, unknown> }>).trailer
    if (trailer?.value?.['/Root']) return qpdfObject(json, trailer.value['/Root'] as string)
  }
  throw new Error('No catalog')
}

/** A text value of qpdf's JSON ("u:text" or "b:hex") as text. */
export function qpdfText(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined
  if (value.startsWith('u:')) return value.slice(2)
  if (value.startsWith('b:')) {
    const bytes = Buffer.from(value.slice(2), 'hex')
    if (bytes[0] === 0xfe && bytes[1] === 0xff)
      return bytes.subarray(2).swap16().toString('utf16le')
    return bytes.toString('latin1')
  }
  return undefined
}

/**
 * The file after qpdf applied a change to its objects: `patch` receives the
 * document's JSON and answers the objects to replace ({"obj:4 0 R": {value}}).
 */
export function qpdfUpdate(
  bytes: Uint8Array,
  patch: (json: QpdfJson) => Record<string, unknown>,
): Uint8Array {
  return withFile(bytes, (path, dir) => {
    const update = {
      qpdf: [
        {
          jsonversion: 2,
          pushedinheritedpageresources: false,
          calledgetallpages: false,
          maxobjectid: 0,
        },
        patch(qpdfJson(bytes)),
      ],
    }
    writeFileSync(join(dir, 'patch.json'), JSON.stringify(update))
    const out = join(dir, 'out.pdf')
    run('qpdf', [path, out, `--update-from-json=${join(dir, 'patch.json')}`])
    return new Uint8Array(readFileSync(out))
  })
}

/** The file after `qpdf --rotate=<spec>` (e.g. "+90:1"). */
export function qpdfRotate(bytes: Uint8Array, spec: string): Uint8Array {
  return withFile(bytes, (path, dir) => {
    const out = join(dir, 'rotated.pdf')
    run('qpdf', [path, out, `--rotate=${spec}`])
    return new Uint8Array(readFileSync(out))
  })
}

/** The pages of a file in a new one made by qpdf (no Info dictionary, no catalog entries). */
export function qpdfEmpty(bytes: Uint8Array): Uint8Array {
  return withFile(bytes, (path, dir) => {
    const out = join(dir, 'pages.pdf')
    run('qpdf', ['--empty', '--pages', path, '--', out])
    return new Uint8Array(readFileSync(out))
  })
}

/** The decoded data of a stream object ("12 0 R") as text, by qpdf. */
export function qpdfStreamText(bytes: Uint8Array, ref: string): string {
  return withFile(bytes, (path) =>
    run('qpdf', [`--show-object=${ref.split(' ')[0]}`, '--filtered-stream-data', path]),
  )
}

/** The text poppler's pdftotext extracts from page `page` (1-based). */
export function pdftotext(bytes: Uint8Array, page = 1): string {
  return withFile(bytes, (path) =>
    run('pdftotext', ['-enc', 'UTF-8', '-f', String(page), '-l', String(page), path, '-']),
  )
}

/**
 * A PDF of the given pages by Ghostscript, each `width` x `height` points with
 * its number (or `text`) written on it.
 */
export function makePdf(
  pages: Array<{ width: number; height: number; text?: string }>,
): Uint8Array {
  return ghostscriptPdf(
    pages
      .map(
        (p, i) =>
          `<< /PageSize [${p.width} ${p.height}] >> setpagedevice ` +
          `/Helvetica findfont 24 scalefont setfont 36 ${p.height - 60} moveto (${p.text ?? `Page ${i + 1}`}) show showpage`,
      )
      .join('\n'),
  )
}

/** Runs qpdf over the bytes with the given arguments between input and output. */
export function qpdf(bytes: Uint8Array, args: string[]): Uint8Array {
  return withFile(bytes, (path, dir) => {
    const out = join(dir, 'out.pdf')
    try {
      run('qpdf', [...args, path, out])
    } catch (err) {
      // qpdf ends with 3 for warnings and still writes its output.
      if ((err as { status?: number }).status !== 3) throw err
    }
    return new Uint8Array(readFileSync(out))
  })
}

/**
 * A damaged copy of a classic (table-indexed) PDF that pdf.js refuses and qpdf
 * rebuilds: its cross-reference table is lost and its catalog's line begins
 * with a form feed, white space to PDF and qpdf but not to pdf.js's recovery,
 * which then finds no catalog.
 */
export function damagedPdf(bytes: Uint8Array): Uint8Array {
  const text = Buffer.from(bytes).toString('latin1')
  const root = /\/Root (\d+) 0 R/.exec(text)?.[1]
  const xref = text.lastIndexOf('\nxref')
  if (!root || xref < 0) throw new Error('not a classic PDF')
  const damaged = text.slice(0, xref + 1) + text.slice(text.indexOf('trailer', xref))
  return new Uint8Array(
    Buffer.from(damaged.replace(`\n${root} 0 obj`, `\n\f${root} 0 obj`), 'latin1'),
  )
}

/** Each page's size (points, as stored, before its rotation) and rotation, as pdfinfo reads them. */
export function pdfinfoPages(bytes: Uint8Array): Array<[number, number, number]> {
  return withFile(bytes, (path) => {
    const pages: Array<[number, number, number]> = []
    const text = run('pdfinfo', ['-f', '1', '-l', '100000', path])
    for (const m of text.matchAll(/^Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts/gm))
      pages[Number(m[1]) - 1] = [Number(m[2]), Number(m[3]), 0]
    for (const m of text.matchAll(/^Page\s+(\d+) rot:\s+(-?\d+)/gm))
      pages[Number(m[1]) - 1][2] = Number(m[2])
    return pages
  })
}

/**
 * Everything the document holds, as qpdf reads it, with the object numbers
 * taken out: each object reachable from the trailer's /Root and /Info is
 * numbered in the order a walk over sorted keys first meets it, and every
 * reference names that number ("#3"). Streams carry their data as qpdf
 * decodes it, without /Length. Two files that differ only in how the writer
 * numbered and packed their objects give equal graphs.
 */
export function objectGraph(bytes: Uint8Array): {
  root: unknown
  info: unknown
  objects: unknown[]
} {
  const json = withFile(bytes, (path) =>
    JSON.parse(
      run('qpdf', [
        '--json=2',
        '--json-key=qpdf',
        '--json-stream-data=inline',
        '--decode-level=generalized',
        path,
      ]),
    ),
  ) as { qpdf: [unknown, Record<string, { value?: unknown; stream?: Record<string, unknown> }>] }
  const all = json.qpdf[1]
  const numbers = new Map<string, number>()
  const objects: unknown[] = []
  const visit = (value: unknown): unknown => {
    if (typeof value === 'string' && /^\d+ \d+ R$/.test(value)) {
      let n = numbers.get(value)
      if (n === undefined) {
        n = objects.length
        numbers.set(value, n)
        objects.push(null)
        const entry = all[`obj:${value}`]
        if (!entry) objects[n] = null
        else if (entry.stream) {
          const dict = { ...(entry.stream.dict as Record<string, unknown>) }
          delete dict['/Length']
          objects[n] = { dict: visit(dict), data: entry.stream.data }
        } else objects[n] = visit(entry.value)
      }
      return `#${n}`
    }
    if (Array.isArray(value)) return value.map(visit)
    if (value && typeof value === 'object') {
      const out: Record<string, unknown> = {}
      for (const key of Object.keys(value).sort())
        out[key] = visit((value as Record<string, unknown>)[key])
      return out
    }
    return value
  }
  const trailer = all.trailer.value as Record<string, unknown>
  const root = visit(trailer['/Root'])
  const info = visit(trailer['/Info'])
  return { root, info, objects }
}

/** What poppler says on its error stream while it draws page `page` (empty when all reads well). */
export function popplerComplaints(bytes: Uint8Array, page = 1): string {
  return withFile(bytes, (path, dir) => {
    const done = spawnSync(
      'pdftoppm',
      ['-gray', '-r', '36', '-f', String(page), '-l', String(page), path, join(dir, 'p')],
      { encoding: 'utf8' },
    )
    if (done.status !== 0) throw new Error(`pdftoppm failed: ${done.stderr}`)
    return done.stderr
  })
}

/** Page `index` of `source` as pdftoppm draws it at `dpi`: a JPEG and its size in points. */
export function popplerPicture(
  source: Uint8Array,
  index: number,
  dpi: number,
): { jpeg: Uint8Array; width: number; height: number } {
  const dir = tempFolder()
  writeFileSync(join(dir, 'in.pdf'), source)
  const n = String(index + 1)
  run('pdftoppm', [
    '-jpeg',
    '-r',
    String(dpi),
    '-f',
    n,
    '-l',
    n,
    '-singlefile',
    join(dir, 'in.pdf'),
    join(dir, 'p'),
  ])
  const jpeg = new Uint8Array(readFileSync(join(dir, 'p.jpg')))
  const [w, h] = run('identify', ['-format', '%w %h', join(dir, 'p.jpg')])
    .split(' ')
    .map(Number)
  return { jpeg, width: (w * 72) / dpi, height: (h * 72) / dpi }
}

/** What a form holds for one widget: the field's value, the widget's state and its appearance streams' bytes. */
export interface WidgetState {
  V: unknown
  AS: unknown
  /** Normal (N) and down (D) appearances by state ("N" for a single stream), as base64 of the raw bytes. */
  AP: Record<string, string>
}

/**
 * Every widget of the form as qpdf reads it, by field name and the widget's
 * place among that field's widgets ("c1_04#2"), its streams as written.
 */
export function formWidgetStates(bytes: Uint8Array): Record<string, WidgetState> {
  // qpdf ends with 3 when it warns (a loop in the field tree) and still answers.
  const json = withFile(bytes, (path) => {
    const out = spawnSync(
      'qpdf',
      ['--json=2', '--json-stream-data=inline', '--decode-level=none', path],
      { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 },
    )
    if (out.status !== 0 && out.status !== 3) throw new Error(`qpdf failed: ${out.stderr}`)
    return JSON.parse(out.stdout)
  }) as QpdfJson
  const objects = Object.assign({}, ...json.qpdf) as Record<
    string,
    { value?: unknown; stream?: { data?: string } }
  >
  const value = (ref: unknown) =>
    typeof ref === 'string' && objects[`obj:${ref}`] ? objects[`obj:${ref}`].value : ref
  const data = (ref: unknown) =>
    (typeof ref === 'string' && objects[`obj:${ref}`]?.stream?.data) || String(ref)
  const states: Record<string, WidgetState> = {}
  const seen = new Map<string, number>()
  for (const entry of json.acroform.fields) {
    const name = String(entry.fullname)
    const n = seen.get(name) ?? 0
    seen.set(name, n + 1)
    const widget = value((entry.annotation as { object: string }).object) as Record<string, unknown>
    const ap = (value(widget['/AP']) ?? {}) as Record<string, unknown>
    const streams: Record<string, string> = {}
    for (const kind of ['/N', '/D']) {
      const entryOf = value(ap[kind])
      if (typeof ap[kind] === 'string' && objects[`obj:${ap[kind]}`]?.stream)
        streams[kind] = data(ap[kind])
      else if (entryOf && typeof entryOf === 'object')
        for (const [state, ref] of Object.entries(entryOf as Record<string, unknown>))
          streams[`${kind}${state}`] = data(ref)
    }
    states[`${name}#${n}`] = { V: entry.value, AS: widget['/AS'], AP: streams }
  }
  return states
}

/**
 * A PDF of `pages` pages whose outline has `fanout[d]` entries under each
 * entry of depth d ("Item 1", "Item 1.1", …), written object by object as a
 * long outline's producer writes it: each branch closed (a negative /Count),
 * each entry going to a page by an explicit destination.
 */
export function nestedOutlinePdf(fanout: number[], pages = 20): Uint8Array {
  const objects = new Map<number, string>()
  const pageIds = Array.from({ length: pages }, (_, i) => 4 + i)
  const content = 4 + pages
  const stream = 'BT /F1 24 Tf 72 700 Td (Page) Tj ET'
  objects.set(1, '<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>')
  objects.set(
    2,
    `<< /Type /Pages /Kids [${pageIds.map((p) => `${p} 0 R`).join(' ')}] /Count ${pages} >>`,
  )
  objects.set(content, `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`)
  objects.set(content + 1, '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>')
  for (const p of pageIds)
    objects.set(
      p,
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents ${content} 0 R ` +
        `/Resources << /Font << /F1 ${content + 1} 0 R >> >> >>`,
    )
  let next = content + 2
  let made = 0
  const level = (parent: number, depth: number, label: string): [number, number, number] => {
    const ids = Array.from({ length: fanout[depth] }, (_, i) => next + i)
    next += ids.length
    let total = ids.length
    ids.forEach((id, i) => {
      const page = pageIds[made++ % pages]
      let dict = `<< /Title (Item ${label}${i + 1}) /Parent ${parent} 0 R /Dest [${page} 0 R /XYZ null null null]`
      if (i > 0) dict += ` /Prev ${ids[i - 1]} 0 R`
      if (i < ids.length - 1) dict += ` /Next ${ids[i + 1]} 0 R`
      if (depth + 1 < fanout.length) {
        const [first, last, count] = level(id, depth + 1, `${label}${i + 1}.`)
        total += count
        dict += ` /First ${first} 0 R /Last ${last} 0 R /Count -${count}`
      }
      objects.set(id, `${dict} >>`)
    })
    return [ids[0], ids[ids.length - 1], total]
  }
  const [first, last] = level(3, 0, '')
  objects.set(3, `<< /Type /Outlines /First ${first} 0 R /Last ${last} 0 R /Count ${fanout[0]} >>`)
  let out = '%PDF-1.7\n'
  const offsets: number[] = []
  for (const id of [...objects.keys()].sort((a, b) => a - b)) {
    offsets[id] = out.length
    out += `${id} 0 obj\n${objects.get(id)}\nendobj\n`
  }
  const xref = out.length
  out += `xref\n0 ${next}\n0000000000 65535 f \n`
  for (let id = 1; id < next; id++) out += `${String(offsets[id]).padStart(10, '0')} 00000 n \n`
  out += `trailer\n<< /Size ${next} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`
  return new TextEncoder().encode(out)
}
