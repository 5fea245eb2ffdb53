/**
 * Minimal office packages of the program's own making: a DOCX or an ODT from
 * a rebuilt text model, an ODS from sheet plans, in a ZIP of stored entries.
 * Pure functions from records to bytes.
 */
import { crc32 } from '../../document/crc32'

export interface OfficeRun {
  text: string
  bold: boolean
  italic: boolean
  /** Points, a multiple of one half. */
  size: number
}

export interface OfficeParagraph {
  kind: 'body' | 'h1' | 'h2' | 'h3'
  align: 'left' | 'center'
  /** More than one cell only for a table-like row (cells separated by tabs). */
  cells: OfficeRun[][]
  pageBreakBefore: boolean
}

export interface OfficeTextModel {
  paragraphs: OfficeParagraph[]
  bodySize: number
  bodyGeneric: 'serif' | 'sans-serif' | 'monospace'
}

export interface SheetPlan {
  name: string
  rows: string[][]
  columnCount: number
}

export interface PackageEntry {
  name: string
  data: Uint8Array
}

const FAMILY = { serif: 'Times New Roman', 'sans-serif': 'Arial', monospace: 'Courier New' }
const FACTOR = { h1: 1.8, h2: 1.4, h3: 1.15, body: 1 }

/**
 * Text made safe for XML element content: &, < and > escaped, and every
 * character XML 1.0 forbids removed (controls other than tab, line feed and
 * carriage return; U+FFFE and U+FFFF; surrogates without their pair), so
 * that every package opens in every office program.
 */
export function escapeXml(text: string): string {
  let out = ''
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i)
    if (c >= 0xd800 && c <= 0xdbff) {
      const next = text.charCodeAt(i + 1)
      if (next >= 0xdc00 && next <= 0xdfff) {
        out += text[i] + text[i + 1]
        i++
      }
      continue
    }
    if (c >= 0xdc00 && c <= 0xdfff) continue
    if (c < 0x20 && c !== 0x09 && c !== 0x0a && c !== 0x0d) continue
    if (c === 0xfffe || c === 0xffff) continue
    if (c === 0x26) out += '&amp;'
    else if (c === 0x3c) out += '&lt;'
    else if (c === 0x3e) out += '&gt;'
    else out += text[i]
  }
  return out
}

/** A ZIP archive of the entries in order, stored without compression, names flagged UTF-8. */
export function zipStored(entries: PackageEntry[], now = new Date()): Uint8Array {
  const time =
    (now.getHours() * 2048 + now.getMinutes() * 32 + Math.floor(now.getSeconds() / 2)) & 0xffff
  const date =
    ((now.getFullYear() - 1980) * 512 + (now.getMonth() + 1) * 32 + now.getDate()) & 0xffff
  const enc = new TextEncoder()
  const parts: Uint8Array[] = []
  const central: Uint8Array[] = []
  let offset = 0
  for (const e of entries) {
    const name = enc.encode(e.name)
    const crc = crc32(e.data)
    const local = new DataView(new ArrayBuffer(30))
    local.setUint32(0, 0x04034b50, true)
    local.setUint16(4, 20, true)
    local.setUint16(6, 0x0800, true)
    local.setUint16(8, 0, true)
    local.setUint16(10, time, true)
    local.setUint16(12, date, true)
    local.setUint32(14, crc, true)
    local.setUint32(18, e.data.length, true)
    local.setUint32(22, e.data.length, true)
    local.setUint16(26, name.length, true)
    local.setUint16(28, 0, true)
    parts.push(new Uint8Array(local.buffer), name, e.data)
    const dir = new DataView(new ArrayBuffer(46))
    dir.setUint32(0, 0x02014b50, true)
    dir.setUint16(4, 20, true)
    dir.setUint16(6, 20, true)
    dir.setUint16(8, 0x0800, true)
    dir.setUint16(10, 0, true)
    dir.setUint16(12, time, true)
    dir.setUint16(14, date, true)
    dir.setUint32(16, crc, true)
    dir.setUint32(20, e.data.length, true)
    dir.setUint32(24, e.data.length, true)
    dir.setUint16(28, name.length, true)
    dir.setUint32(42, offset, true)
    central.push(new Uint8Array(dir.buffer), name)
    offset += 30 + name.length + e.data.length
  }
  const dirSize = central.reduce((s, p) => s + p.length, 0)
  const end = new DataView(new ArrayBuffer(22))
  end.setUint32(0, 0x06054b50, true)
  end.setUint16(8, entries.length, true)
  end.setUint16(10, entries.length, true)
  end.setUint32(12, dirSize, true)
  end.setUint32(16, offset, true)
  const all = [...parts, ...central, new Uint8Array(end.buffer)]
  const out = new Uint8Array(all.reduce((s, p) => s + p.length, 0))
  let at = 0
  for (const p of all) {
    out.set(p, at)
    at += p.length
  }
  return out
}

const XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
const utf8 = (s: string) => new TextEncoder().encode(s)
const half = (pt: number) => Math.max(2, Math.round(2 * pt))
const nominal = (p: OfficeParagraph, body: number) => body * FACTOR[p.kind]
const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'

function docxRun(run: OfficeRun, p: OfficeParagraph, body: number): string {
  const props: string[] = []
  const heading = p.kind !== 'body'
  if (run.bold && !heading) props.push('<w:b/>')
  if (!run.bold && heading) props.push('<w:b w:val="0"/>')
  if (run.italic) props.push('<w:i/>')
  if (Math.abs(run.size - nominal(p, body)) >= 1) props.push(`<w:sz w:val="${half(run.size)}"/>`)
  const rPr = props.length ? `<w:rPr>${props.join('')}</w:rPr>` : ''
  return `<w:r>${rPr}<w:t xml:space="preserve">${escapeXml(run.text)}</w:t></w:r>`
}

/** A DOCX package of the model. */
export function buildDocx(model: OfficeTextModel): Uint8Array {
  const F = FAMILY[model.bodyGeneric]
  const body = model.bodySize
  const paragraphs = model.paragraphs.map((p) => {
    const pPr: string[] = []
    if (p.kind !== 'body') pPr.push(`<w:pStyle w:val="Heading${p.kind.slice(1)}"/>`)
    if (p.pageBreakBefore) pPr.push('<w:pageBreakBefore/>')
    if (p.align === 'center') pPr.push('<w:jc w:val="center"/>')
    const runs = p.cells
      .map((cell) => cell.map((r) => docxRun(r, p, body)).join(''))
      .join('<w:r><w:tab/></w:r>')
    return `<w:p>${pPr.length ? `<w:pPr>${pPr.join('')}</w:pPr>` : ''}${runs}</w:p>`
  })
  const document =
    `${XML}<w:document xmlns:w="${W}"><w:body>${paragraphs.join('') || '<w:p/>'}` +
    '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" ' +
    'w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>' +
    '</w:body></w:document>'
  const headings = [1, 2, 3]
    .map(
      (i) =>
        `<w:style w:type="paragraph" w:styleId="Heading${i}"><w:name w:val="heading ${i}"/>` +
        '<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/>' +
        `<w:spacing w:before="${i === 1 ? 360 : 240}" w:after="120"/><w:outlineLvl w:val="${i - 1}"/>` +
        `</w:pPr><w:rPr><w:b/><w:sz w:val="${half(body * FACTOR[`h${i}` as 'h1'])}"/></w:rPr></w:style>`,
    )
    .join('')
  const styles =
    `${XML}<w:styles xmlns:w="${W}"><w:docDefaults><w:rPrDefault><w:rPr>` +
    `<w:rFonts w:ascii="${F}" w:hAnsi="${F}" w:cs="${F}" w:eastAsia="${F}"/>` +
    `<w:sz w:val="${half(body)}"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>` +
    '<w:spacing w:after="120" w:line="264" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>' +
    '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>' +
    `${headings}</w:styles>`
  return zipStored([
    {
      name: '[Content_Types].xml',
      data: utf8(
        `${XML}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
          '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
          '<Default Extension="xml" ContentType="application/xml"/>' +
          '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>' +
          '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>' +
          '</Types>',
      ),
    },
    {
      name: '_rels/.rels',
      data: utf8(
        `${XML}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">` +
          `<Relationship Id="rId1" Type="${REL}/officeDocument" Target="word/document.xml"/></Relationships>`,
      ),
    },
    { name: 'word/document.xml', data: utf8(document) },
    {
      name: 'word/_rels/document.xml.rels',
      data: utf8(
        `${XML}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">` +
          `<Relationship Id="rId1" Type="${REL}/styles" Target="styles.xml"/></Relationships>`,
      ),
    },
    { name: 'word/styles.xml', data: utf8(styles) },
  ])
}

const ODF_XML = '<?xml version="1.0" encoding="UTF-8"?>\n'
const NS = {
  office: 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
  text: 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
  style: 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
  fo: 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0',
  table: 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
}
const oneDecimal = (n: number) => (Math.round(n * 10) / 10).toFixed(1)

function odfPackage(mediaType: string, content: string): Uint8Array {
  return zipStored([
    { name: 'mimetype', data: utf8(mediaType) },
    {
      name: 'META-INF/manifest.xml',
      data: utf8(
        `${ODF_XML}<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">` +
          `<manifest:file-entry manifest:full-path="/" manifest:version="1.3" manifest:media-type="${mediaType}"/>` +
          '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>' +
          '</manifest:manifest>',
      ),
    },
    { name: 'content.xml', data: utf8(content) },
  ])
}

/** Escaped text with runs of spaces kept (`text:s`). */
function odtText(text: string): string {
  return escapeXml(text).replace(/ {2,}/g, (m) => ` <text:s text:c="${m.length - 1}"/>`)
}

/** An ODT package of the model. */
export function buildOdt(model: OfficeTextModel): Uint8Array {
  const F = FAMILY[model.bodyGeneric]
  const body = model.bodySize
  const pStyles = new Map<string, string>()
  const tStyles = new Map<string, string>()
  const pDefs: string[] = []
  const tDefs: string[] = []
  const out: string[] = []
  for (const p of model.paragraphs) {
    const heading = p.kind !== 'body'
    const size = nominal(p, body)
    const pKey = `${p.kind}|${p.align}|${p.pageBreakBefore}`
    let pName = pStyles.get(pKey)
    if (!pName) {
      pName = `P${pStyles.size + 1}`
      pStyles.set(pKey, pName)
      pDefs.push(
        `<style:style style:name="${pName}" style:family="paragraph"><style:paragraph-properties ` +
          `fo:margin-top="${heading ? '0.12in' : '0in'}" fo:margin-bottom="0.08in"` +
          (p.align === 'center' ? ' fo:text-align="center"' : '') +
          (p.pageBreakBefore ? ' fo:break-before="page"' : '') +
          (heading ? ' fo:keep-with-next="always"' : '') +
          `/><style:text-properties fo:font-family="'${F}'" fo:font-size="${oneDecimal(size)}pt"` +
          (heading ? ' fo:font-weight="bold"' : '') +
          '/></style:style>',
      )
    }
    const runs = p.cells
      .map((cell) =>
        cell
          .map((r) => {
            const weight = r.bold !== heading ? (r.bold ? 'b' : 'n') : ''
            const sized = Math.abs(r.size - size) >= 1 ? String(r.size) : ''
            if (!weight && !r.italic && !sized) return odtText(r.text)
            const key = `${weight}|${r.italic}|${sized}`
            let tName = tStyles.get(key)
            if (!tName) {
              tName = `T${tStyles.size + 1}`
              tStyles.set(key, tName)
              tDefs.push(
                `<style:style style:name="${tName}" style:family="text"><style:text-properties` +
                  (weight ? ` fo:font-weight="${weight === 'b' ? 'bold' : 'normal'}"` : '') +
                  (r.italic ? ' fo:font-style="italic"' : '') +
                  (sized ? ` fo:font-size="${oneDecimal(r.size)}pt"` : '') +
                  '/></style:style>',
              )
            }
            return `<text:span text:style-name="${tName}">${odtText(r.text)}</text:span>`
          })
          .join(''),
      )
      .join('<text:tab/>')
    out.push(
      heading
        ? `<text:h text:style-name="${pName}" text:outline-level="${p.kind.slice(1)}">${runs}</text:h>`
        : `<text:p text:style-name="${pName}">${runs}</text:p>`,
    )
  }
  const content =
    `${ODF_XML}<office:document-content xmlns:office="${NS.office}" xmlns:text="${NS.text}" ` +
    `xmlns:style="${NS.style}" xmlns:fo="${NS.fo}" office:version="1.3"><office:automatic-styles>` +
    `${pDefs.join('')}${tDefs.join('')}</office:automatic-styles><office:body><office:text>` +
    `${out.join('') || '<text:p/>'}</office:text></office:body></office:document-content>`
  return odfPackage('application/vnd.oasis.opendocument.text', content)
}

/** An ODS package of the sheets (one empty sheet "Page 1" for none). */
export function buildOds(sheets: SheetPlan[]): Uint8Array {
  const list = sheets.length ? sheets : [{ name: 'Page 1', rows: [], columnCount: 0 }]
  const tables = list.map((s) => {
    const columns = Math.max(1, s.columnCount)
    const rows = s.rows.length ? s.rows : [[]]
    const body = rows
      .map((row) => {
        const cells: string[] = []
        for (let i = 0; i < columns; i++) {
          const text = row[i] ?? ''
          cells.push(
            text
              ? `<table:table-cell office:value-type="string"><text:p>${escapeXml(text)}</text:p></table:table-cell>`
              : '<table:table-cell/>',
          )
        }
        return `<table:table-row>${cells.join('')}</table:table-row>`
      })
      .join('')
    return (
      `<table:table table:name="${escapeXml(s.name)}"><table:table-column ` +
      `table:number-columns-repeated="${columns}"/>${body}</table:table>`
    )
  })
  const content =
    `${ODF_XML}<office:document-content xmlns:office="${NS.office}" xmlns:table="${NS.table}" ` +
    `xmlns:text="${NS.text}" office:version="1.3"><office:body><office:spreadsheet>` +
    `${tables.join('')}</office:spreadsheet></office:body></office:document-content>`
  return odfPackage('application/vnd.oasis.opendocument.spreadsheet', content)
}
