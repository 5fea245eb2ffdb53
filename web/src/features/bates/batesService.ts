/**
 * Bates numbers: a running label (prefix, zero-padded number, suffix) drawn
 * into every page's header or footer band, measured on the page as shown.
 * The label's font follows the program's font decision: Helvetica when the
 * labels are 8-bit text, else the embedded Unicode font (a Greek prefix
 * draws). Plain TypeScript over pdf-lib.
 */
import { rgb } from '../../document/pdfLib'
import { embedFontsForRuns } from '../../document/fonts'
import { headerVersion, loadPdfDocument } from '../../document/pdfLoader'
import { saveAsEdited } from '../../document/saveDocument'
import { drawInBand } from '../headerFooter/headerFooterService'

export interface BatesSettings {
  prefix: string
  suffix: string
  start: number
  digits: number
  position: 'header' | 'footer'
  align: 'left' | 'center' | 'right'
  fontSize: number
}

/** Prefix, the number left-padded with zeros to `digits` (never cut), suffix. */
export function formatBatesLabel(
  settings: Pick<BatesSettings, 'prefix' | 'suffix' | 'digits'>,
  n: number,
): string {
  return `${settings.prefix}${String(n).padStart(settings.digits, '0')}${settings.suffix}`
}

/** Stamps the labels; answers the bytes and the number on the last page. */
export async function applyBatesNumbers(
  bytes: Uint8Array,
  settings: BatesSettings,
): Promise<{ bytes: Uint8Array; lastNumber: number }> {
  const doc = await loadPdfDocument(bytes, { updateMetadata: false })
  const pages = doc.getPages()
  const labels = pages.map((_, i) => formatBatesLabel(settings, settings.start + i))
  const font = (
    await embedFontsForRuns(
      doc,
      labels.map((text) => ({ text })),
    )
  )()
  pages.forEach((page, i) =>
    drawInBand(
      page,
      labels[i],
      settings.position,
      settings.align,
      font,
      settings.fontSize,
      rgb(0, 0, 0),
    ),
  )
  return {
    bytes: await saveAsEdited(doc, headerVersion(doc)),
    lastNumber: settings.start + pages.length - 1,
  }
}
