/**
 * Opening a large file read in parts: the back end holds the file it has just
 * read under a name; the open-time checks run there on those bytes, pdf.js
 * reads by ranges what page 1 needs, and the whole bytes cross once, behind.
 *
 * Only a plain document takes this road: one that needs no password, is not
 * encrypted, has no security finding that asks the user, is no XFA form and
 * reads by ranges. Any other waits for its whole bytes and is opened as every
 * other file is (the checks then name the same bytes: nothing crosses twice).
 */
import { Arrival, loadArrivingDocument, ReadingStopped } from '../../document'
import { looksLikePdf } from '../../files/fileService'
import * as commands from '../../ipc/commands'
import type { DocumentInParts } from '../../ipc/commands'
import { rememberDocumentName } from '../../ipc/shelf'
import type { InPartsHooks } from '../../app/extensions'
import { closePdfJs, takeKeptPdfJs } from '../../pdfjs'

/** The most one range request asks for (the back end's own bound). */
export const RANGE_PIECE = 16 << 20

/** The bytes [begin, end) of a held document, asked for in pieces the back end answers. */
export async function readHeldRange(
  name: string,
  begin: number,
  end: number,
  read: typeof commands.readDocumentRange = commands.readDocumentRange,
): Promise<Uint8Array> {
  if (end - begin <= RANGE_PIECE) return read(name, begin, end)
  const out = new Uint8Array(end - begin)
  for (let at = begin; at < end; at += RANGE_PIECE) {
    const piece = await read(name, at, Math.min(end, at + RANGE_PIECE))
    out.set(piece, at - begin)
  }
  return out
}

/** When the whole read starts at the latest, if no viewer has drawn the document's page in view. */
export const LATEST_MS = 2000

export interface InPartsDeps extends InPartsHooks {
  /** The back end's commands (tests give their own). */
  ipc?: Pick<typeof commands, 'readDocumentRange' | 'isPdfEncrypted' | 'scanPdfSecurity'>
}

/**
 * Opens a file read in parts. Answers null once it is shown, read by ranges;
 * or its whole bytes, for the caller to open as any other file. Fails when it
 * is no PDF, or when its bytes could not be read.
 */
export async function openInParts(
  parts: DocumentInParts,
  name: string,
  path: string | null,
  deps: InPartsDeps,
): Promise<Uint8Array | null> {
  const ipc = deps.ipc ?? commands
  const arrival = new Arrival(
    parts.length,
    (begin, end) => readHeldRange(parts.name, begin, end, ipc.readDocumentRange),
    // Later requests name these bytes instead of sending them.
    (bytes) => rememberDocumentName(bytes, parts.name),
  )
  arrival.heldName = parts.name
  const head = await arrival.range(0, Math.min(parts.length, 1024))
  if (!looksLikePdf(head)) throw deps.notPdf()

  const held = { $ref: parts.name }
  const plain = Promise.all([ipc.isPdfEncrypted(held), ipc.scanPdfSecurity(held)]).then(
    ([status, report]) =>
      !status.encrypted &&
      !status.needs_password &&
      report.is_safe &&
      !report.threats.some((x) => x.threat_type === 'XFA Form'),
    (err: unknown) => {
      console.warn('Checks of a document read in parts failed; reading it whole:', err)
      return false
    },
  )
  // pdf.js reads beside the checks; the record is shown only once they pass.
  const reading = loadArrivingDocument(arrival, name, path, {
    drawFirstPage: deps.drawFirstPage,
  }).catch((err: unknown) => {
    console.warn('Could not read the document by ranges; reading it whole:', err)
    return null
  })
  const [isPlain, record] = await Promise.all([plain, reading])
  if (!isPlain || !record) {
    if (record) await closePdfJs(takeKeptPdfJs(arrival))
    arrival.start()
    return arrival.ready
  }
  deps.show(record)
  // The whole bytes follow once the viewer has painted page 1 and lends its
  // document (arriving.ts). Started as soon as pdf.js's ranges were quiet,
  // they crossed while page 1 of a file of photographs was still being drawn,
  // 4 MiB a reply on the page's thread.
  setTimeout(() => arrival.start(), LATEST_MS)
  arrival.ready.catch((err: unknown) => {
    if (!(err instanceof ReadingStopped)) deps.readFailed(record, err)
  })
  return null
}
