/**
 * The records of an open document as the interface holds them: the document,
 * its pages as the user sees them, the program's own editable annotations and
 * the fillable fields of the document's form.
 *
 * Geometry: every box and point of these records is in page view space: PDF
 * points at scale 1, origin at the top-left corner of the page's visible box
 * (the crop box within the media box), y growing downward, the page's rotation
 * ignored. `geometry.ts` converts to and from PDF space.
 */

/** The sixteen kinds of annotation, in their stored order. */
export const ANNOTATION_TYPES = [
  'text',
  'highlight',
  'underline',
  'strikethrough',
  'rectangle',
  'circle',
  'arrow',
  'freehand',
  'image',
  'signature',
  'stamp',
  'comment',
  'redaction',
  'formfield',
  'link',
  'measure',
] as const

export type AnnotationType = (typeof ANNOTATION_TYPES)[number]

export interface Point {
  x: number
  y: number
}

export type PaperUnit = 'mm' | 'cm' | 'in' | 'pt'
export type RealUnit = 'mm' | 'cm' | 'm' | 'km' | 'in' | 'ft' | 'yd' | 'mi'
export type MeasureKind = 'distance' | 'perimeter' | 'area'

/** `paper` units on the page stand for `real` units in the world. */
export interface MeasureScale {
  paper: number
  paperUnit: PaperUnit
  real: number
  realUnit: RealUnit
}

export interface MeasureRecord {
  kind: MeasureKind
  scale: MeasureScale
}

/** One styled run of a text box. */
export interface RichTextRun {
  text: string
  color?: string
  fontSize?: number
  fontFamily?: string
  bold?: boolean
  italic?: boolean
  underline?: boolean
}

export type DesignedFieldType = 'text' | 'checkbox' | 'dropdown' | 'radio' | 'signature'
export type FieldFormat = 'none' | 'number' | 'date'

/** One of the program's own editable annotations. */
export interface AnnotationRecord {
  id: string
  type: AnnotationType
  /** 1-based page number; the page list decides where it is written. */
  pageNumber: number
  x: number
  y: number
  /** Signed for arrows, which run from (x, y) to (x + width, y + height). */
  width: number
  height: number
  color: string
  opacity: number
  content: string
  fontSize: number
  fontFamily: string
  strokeWidth: number
  /** A point in time; a text (ISO 8601) where it came from outside. */
  createdAt: Date | string
  updatedAt: Date | string
  points?: Point[]
  fontWeight?: 'bold' | 'normal'
  fontStyle?: 'italic' | 'normal'
  /**
   * A text box set over page text: the name (/BaseFont) of the page's own
   * font it is drawn in where that font is embedded and holds every glyph
   * (else `fontFamily`, the nearest standard font, draws it).
   */
  pageFont?: string
  /**
   * A text box's distance from one baseline to the next, as a multiple of
   * its font size (a box set over a paragraph keeps the paragraph's);
   * without it, the usual line advance.
   */
  lineSpacing?: number
  measure?: MeasureRecord
  fillStyle?: 'solid' | 'outline'
  locked?: boolean
  linkUrl?: string
  textAscent?: number
  groupId?: string
  comment?: string
  author?: string
  fieldType?: DesignedFieldType
  exportValue?: string
  tabIndex?: number
  required?: boolean
  readOnly?: boolean
  maxLength?: number
  fieldFormat?: FieldFormat
  fieldName?: string
  originalFieldName?: string
  /**
   * The widget of the document's own field this designed field was taken
   * over from (its identity, as `FormFieldRecord.id`): its save writes back
   * only what was changed in the designer, onto that field as it was.
   */
  originalWidgetId?: string
  fieldValue?: string
  fieldChecked?: boolean
  fieldOptions?: string[]
  multiline?: boolean
  richContent?: RichTextRun[]
  /**
   * A text box: the page rotation it reads upright on (0, 90, 180 or 270),
   * the page's rotation when it was made. It turns with the page after that,
   * as the page's own text does.
   */
  turn?: number
  /** The picture of an image, signature or stamp, as a data URL. */
  imageData?: string
  /** Only between reading the stored form and restoring the picture. */
  imageAttachment?: string
  /**
   * Stored form only: the save wrote a standard annotation for the record, so
   * an opening that finds none knows another program deleted it.
   */
  drawn?: boolean
}

export type FormFieldType =
  'text' | 'multiline' | 'checkbox' | 'radio' | 'dropdown' | 'listbox' | 'button' | 'signature'

/** One fillable widget of the document's own form. */
export interface FormFieldRecord {
  id: string
  type: FormFieldType
  /** The field's full (dotted) name. */
  name: string
  /** 0-based index of the page in the document's bytes. */
  pageNumber: number
  x: number
  y: number
  width: number
  height: number
  /**
   * Text for text and dropdown fields (a dropdown's and list box's export
   * value; a multi-select list box's export values one per line), boolean
   * for check boxes and radio buttons.
   */
  value: string | boolean
  /** The value the widget held in the file when its page was read. */
  fileValue?: string | boolean
  /** The widget is flagged hidden or not to be viewed (print-only included): no input shows it. */
  hidden?: boolean
  options?: string[]
  /** Check box or radio button: the on-value first; dropdown: the export values. */
  exportValues?: string[]
  radioGroup?: string
  maxLength?: number
  required?: boolean
  readOnly?: boolean
  /** The field's default value as the renderer gives it. */
  defaultValue?: unknown
  multiline?: boolean
  comb?: boolean
  /** A list box where several options can be chosen. */
  multiSelect?: boolean
  /**
   * The identity of the field object the widget belongs to (the widget's own
   * for a field and widget in one): widgets of one field show one value.
   */
  fieldId?: string
  /** Page units; the viewer reads 12. */
  fontSize?: number
  /** CSS rgb() colours of the widget, when it has them. */
  backgroundColor?: string
  borderColor?: string
  /** The field's Calculate, Format and Validate scripts (never run as code). */
  calculationScript?: string
  formatScript?: string
  validateScript?: string
  /** Names of the fields the calculation reads. */
  dependencies?: string[]
}

export interface OutlineItem {
  id: string
  title: string
  /** 1-based. */
  pageNumber: number
  children: OutlineItem[]
  expanded: boolean
  /**
   * The bookmarks under this one, not read yet (a long outline is read as it
   * is unfolded: see outlineReading.ts); `children` is empty meanwhile.
   */
  unread?: UnreadBranch
}

/** A branch of the file's outline whose bookmarks are read when needed (outlineReading.ts). */
export interface UnreadBranch {
  readonly node: string
}

/** One page as the user sees it. */
export interface PageRecord {
  /** 1-based position in the document; renumbered by every page operation. */
  pageNumber: number
  /** 0-based index of this page in the document's `data`. */
  originalPageIndex: number
  /** Size in points at scale 1 with the page's own rotation applied. */
  width: number
  height: number
  /** 0, 90, 180 or 270, clockwise; absolute. */
  rotation: number
  annotations: AnnotationRecord[]
  formFields: FormFieldRecord[]
  /** Names of the file's fields that the form designer has taken over. */
  designerFields?: string[]
  /**
   * Set while the page's own size and rotation are not read yet (a long
   * document opens with page 1's for every other page and reads the rest
   * lazily, see `pageSizes.ts`): the rotation the record was given then, so
   * that a turn made meanwhile adds to the page's own rotation once it is read.
   */
  provisional?: { rotation: number }
}

export interface SharedDocumentInfo {
  docId: string
  version: number
  office: string
  folder: string
  checkedOut: boolean
  /** The certificate fingerprint of the office the document came from: its identity. */
  fingerprint?: string
}

/** One open document. */
export interface DocumentRecord {
  id: string
  name: string
  /** The file it was read from or last saved to; null without a file of its own. */
  path: string | null
  /**
   * The PDF as last read; replaced as a whole by content-changing operations.
   * While a large file's bytes are still arriving, reading it throws (see
   * arriving.ts: `documentBytes` waits for them).
   */
  data: Uint8Array
  pageCount: number
  currentPage: number
  zoom: number
  fitMode?: 'width' | 'page'
  rotation: number
  isModified: boolean
  pages: PageRecord[]
  outline: OutlineItem[]
  isXfa: boolean
  xfaComputesValues?: boolean
  /**
   * Set on opening: how many of the program's marks another program changed
   * or deleted since the file was saved (told to the person once).
   */
  changedElsewhere?: number
  shared?: SharedDocumentInfo
}

/** Page number to that page's annotations, pages with at least one only. */
export type AnnotationsByPage = Map<number, AnnotationRecord[]>
