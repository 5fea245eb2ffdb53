/**
 * PLACEHOLDER for the document core library (reading and writing PDF
 * documents). It holds only what the shell needs to open, show and save a
 * document, with the names and signatures of the real library, and is
 * replaced by it as a whole:
 *
 * - `loadPDFDocument` reads page count, page sizes and rotations; no stored
 *   annotations, outline or XFA detection;
 * - `savePDF` writes page order and rotation; no annotations, outline or
 *   form fields;
 * - the form-field helpers are complete (they are small and pure).
 */
import { PDFDocument, degrees } from 'pdf-lib'
import { closePdfjsDocument, openPdfjsDocument } from '../pdfjs'
import type {
  AnnotationRecord,
  DocumentRecord,
  FormFieldRecord,
  OutlineItem,
  PageRecord,
} from '../store/types'

/** Reads PDF bytes into a new document record. Fails with pdf.js's error. */
export async function loadPDFDocument(
  bytes: Uint8Array,
  name: string,
  path: string | null,
): Promise<DocumentRecord> {
  const pdf = await openPdfjsDocument(bytes)
  try {
    const pages: PageRecord[] = await Promise.all(
      Array.from({ length: pdf.numPages }, async (_, i) => {
        const page = await pdf.getPage(i + 1)
        const viewport = page.getViewport({ scale: 1 })
        return {
          pageNumber: i + 1,
          originalPageIndex: i,
          width: viewport.width,
          height: viewport.height,
          rotation: page.rotate,
          annotations: [],
          formFields: [],
        }
      }),
    )
    return {
      id: crypto.randomUUID(),
      name,
      path,
      data: bytes,
      pageCount: pdf.numPages,
      currentPage: 1,
      zoom: 1,
      rotation: 0,
      isModified: false,
      pages,
      outline: [],
      isXfa: false,
    }
  } finally {
    await closePdfjsDocument(pdf)
  }
}

/** Writes the document's pages in their order and rotation into new bytes. */
export async function savePDF(
  bytes: Uint8Array,
  pages: PageRecord[],
  _annotationsByPage: Map<number, AnnotationRecord[]>,
  _outline?: OutlineItem[],
): Promise<Uint8Array> {
  const source = await PDFDocument.load(bytes)
  const rebuild =
    pages.length !== source.getPageCount() || pages.some((p, i) => p.originalPageIndex !== i)
  let target = source
  if (rebuild) {
    target = await PDFDocument.create()
    const copied = await target.copyPages(
      source,
      pages.map((p) => p.originalPageIndex),
    )
    for (const page of copied) target.addPage(page)
  }
  target.getPages().forEach((page, i) => page.setRotation(degrees(pages[i].rotation)))
  return target.save()
}

/** A field's name across its widgets and pages: the group of a radio button, else its name. */
export function fieldKey(field: FormFieldRecord): string {
  return (field.type === 'radio' ? field.radioGroup : field.name) ?? ''
}

export function formItemId(key: string): string {
  return 'form:' + key
}

export function radioOnValue(field: FormFieldRecord): string {
  return field.exportValues?.[0] ?? field.id
}

/** Sets the value on every field with the key; true when at least one was set. */
export function setFieldValueByKey(
  fields: FormFieldRecord[],
  key: string,
  value: unknown,
): boolean {
  let changed = false
  for (const field of fields) {
    if (fieldKey(field) !== key) continue
    if (field.type === 'radio') {
      field.value = typeof value === 'string' && value !== '' && value === radioOnValue(field)
      changed = true
    } else if (typeof value === 'string' || typeof value === 'boolean') {
      field.value = value
      changed = true
    }
  }
  return changed
}

function carryIdentity(field: FormFieldRecord): string | null {
  if (field.type === 'radio') return `${field.radioGroup ?? ''}\u0000${radioOnValue(field)}`
  return field.name ? field.name : null
}

/** Copies the values typed into the current pages onto the pages about to replace them. */
export function carryFormValues(current: PageRecord[], next: PageRecord[]): void {
  const values = new Map<string, string | boolean | undefined>()
  for (const page of current)
    for (const field of page.formFields ?? []) {
      if (!field.name && field.type !== 'radio') continue
      const id = carryIdentity(field)
      if (id !== null) values.set(id, field.value)
    }
  if (values.size === 0) return
  for (const page of next)
    for (const field of page.formFields ?? []) {
      const id = carryIdentity(field)
      if (id !== null && values.has(id)) field.value = values.get(id)
    }
}

/** The fields whose name the form designer has not taken over. */
export function withoutDesignerFields(
  fields: FormFieldRecord[],
  names: string[] | undefined,
): FormFieldRecord[] {
  if (!names || names.length === 0) return fields
  return fields.filter((f) => !names.includes(f.name))
}
