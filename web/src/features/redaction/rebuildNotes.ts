/**
 * What the confirmation of applying redactions adds about the rebuilt file:
 * the attached files that do not come along (they may hold the redacted
 * content) and, for a tagged document, that its tags are lost.
 */
import { PDFDict, PDFName } from 'pdf-lib'
import {
  documentBytes,
  loadPdfDocument,
  PICTURE_FILE_PREFIX,
  type DocumentRecord,
} from '../../document'
import { embeddedFilesRoot, nameTreeEntries } from '../../document/embeddedFiles'

type Translate = (key: string, params?: Record<string, unknown>) => string

export interface RebuildFacts {
  /** Names of the attached files other than the program's pictures. */
  attachments: string[]
  tagged: boolean
}

export async function rebuildFacts(bytes: Uint8Array): Promise<RebuildFacts> {
  const doc = await loadPdfDocument(bytes, { updateMetadata: false })
  const attachments = nameTreeEntries(embeddedFilesRoot(doc))
    .map((e) => e.name)
    .filter((name) => !name.startsWith(PICTURE_FILE_PREFIX))
  const tagged = doc.catalog.lookup(PDFName.of('StructTreeRoot')) instanceof PDFDict
  return { attachments, tagged }
}

/** The paragraphs to add to the question, each after an empty line; '' when nothing is lost. */
export async function rebuildNotes(doc: DocumentRecord, t: Translate): Promise<string> {
  let facts: RebuildFacts
  try {
    facts = await rebuildFacts(await documentBytes(doc))
  } catch (err) {
    console.warn('Could not read what applying redactions leaves out:', err)
    return ''
  }
  const notes: string[] = []
  if (facts.attachments.length)
    notes.push(t('redactApply.attachmentsLost', { names: facts.attachments.join(', ') }))
  if (facts.tagged) notes.push(t('redactApply.tagsLost'))
  return notes.map((n) => `\n\n${n}`).join('')
}
