/**
 * Text documents exported by LibreOffice Writer, for the page text, search
 * and redaction tests: plain paragraphs, a section set in two columns, Greek
 * and Japanese text, and the personal details the redaction search looks for.
 * Each call converts a flat ODF text made here; nothing is committed.
 */
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { run, tempFolder } from './pdfTools'

const escapeXml = (s: string) =>
  s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')

/** One page's paragraphs; a page after the first starts with a page break. */
export interface TextPage {
  paragraphs: string[]
  /** Set in a section of two columns. */
  columns?: boolean
}

/** The PDF LibreOffice exports from these pages; `tagged` asks for PDF/UA tags. */
export function libreOfficeText(
  pages: TextPage[],
  options: { tagged?: boolean; title?: string; language?: string } = {},
): Uint8Array {
  const body = pages
    .map((page, n) => {
      const paras = page.paragraphs
        .map(
          (p, i) =>
            `<text:p text:style-name="${n > 0 && i === 0 ? 'Break' : 'Body'}">${escapeXml(p)}</text:p>`,
        )
        .join('\n')
      return page.columns
        ? `<text:section text:style-name="Cols" text:name="Cols${n}">${paras}</text:section>`
        : paras
    })
    .join('\n')
  const [lang, country] = (options.language ?? 'en-US').split('-')
  const fodt = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta>${options.title ? `<dc:title>${escapeXml(options.title)}</dc:title>` : ''}</office:meta>
 <office:styles>
  <style:default-style style:family="paragraph">
   <style:text-properties style:font-name="DejaVu Sans" fo:font-family="'DejaVu Sans'" fo:font-size="11pt"
    fo:language="${lang}" fo:country="${country ?? 'none'}"/>
  </style:default-style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="Body" style:family="paragraph"/>
  <style:style style:name="Break" style:family="paragraph">
   <style:paragraph-properties fo:break-before="page"/>
  </style:style>
  <style:style style:name="Cols" style:family="section">
   <style:section-properties><style:columns fo:column-count="2" fo:column-gap="1cm"/></style:section-properties>
  </style:style>
 </office:automatic-styles>
 <office:body><office:text>
${body}
 </office:text></office:body>
</office:document>`
  const dir = tempFolder()
  writeFileSync(join(dir, 'doc.fodt'), fodt)
  const filter = options.tagged
    ? 'pdf:writer_pdf_Export:{"UseTaggedPDF":{"type":"boolean","value":"true"},"PDFUACompliance":{"type":"boolean","value":"true"}}'
    : 'pdf'
  run('soffice', [
    '--headless',
    `-env:UserInstallation=file://${join(dir, 'profile')}`,
    '--convert-to',
    filter,
    '--outdir',
    dir,
    join(dir, 'doc.fodt'),
  ])
  return new Uint8Array(readFileSync(join(dir, 'doc.pdf')))
}

/** The text pages most tests read: English paragraphs, columns, Greek, Japanese. */
export const SAMPLE_PAGES: TextPage[] = [
  {
    paragraphs: [
      'The quarterly report was sent to Jane Example on Monday.',
      'Contact jane.example@example.com or call (555) 123-4567 about the report.',
      'Order number 2024-001234 ships on 2024-05-06; card 4111 1111 1111 1111 was charged.',
      'SSN 123-45-6789, IBAN GB82 WEST 1234 5698 7654 32.',
    ],
  },
  {
    columns: true,
    paragraphs: Array.from(
      { length: 12 },
      (_, i) =>
        `Column paragraph ${i + 1} keeps the report in two columns so that lines of text sit side by side on the page.`,
    ),
  },
  {
    paragraphs: [
      'Η αναφορά στάλθηκε στον Γιάννη τη Δευτέρα.',
      'ΑΝΑΦΟΡΑ με κεφαλαία και αναφορά με πεζά.',
      '報告書は月曜日に送られました。報告書を確認してください。',
    ],
  },
]
