/**
 * pdf-lib, loaded on first use. The library (with its standard fonts' metrics
 * and its PNG decoder) is most of what the window would otherwise parse and
 * hold at start-up, and the welcome screen needs none of it; so the program
 * imports its values from here rather than from 'pdf-lib', and a document is
 * only ever made through `createPdf`, `loadPdf` or after `loadPdfLib()` (the
 * document core's loader awaits it): any pdf-lib value exists only inside
 * work on a document, which therefore comes after the load.
 *
 * Each value below is a live binding, filled in when the library arrives; used
 * before that, it throws an error saying so rather than an obscure one about
 * undefined. Types come from 'pdf-lib' as before (`import type`), or from here
 * under the same names.
 */
import type * as PdfLib from 'pdf-lib'

type Lib = typeof PdfLib

function notLoaded(name: string): never {
  throw new Error(`pdf-lib's ${name} used before loadPdfLib()`)
}

/** A stand-in that throws on any use: called, constructed, read or tested with instanceof. */
function placeholder<T>(name: string): T {
  const target = function () {} as unknown as object
  return new Proxy(target, {
    apply: () => notLoaded(name),
    construct: () => notLoaded(name),
    get: () => notLoaded(name),
    has: () => notLoaded(name),
  }) as T
}

export let PDFArray = placeholder<Lib['PDFArray']>('PDFArray')
export type PDFArray = PdfLib.PDFArray
export let PDFBool = placeholder<Lib['PDFBool']>('PDFBool')
export type PDFBool = PdfLib.PDFBool
export let PDFCheckBox = placeholder<Lib['PDFCheckBox']>('PDFCheckBox')
export type PDFCheckBox = PdfLib.PDFCheckBox
export let PDFDict = placeholder<Lib['PDFDict']>('PDFDict')
export type PDFDict = PdfLib.PDFDict
export let PDFDocument = placeholder<Lib['PDFDocument']>('PDFDocument')
export type PDFDocument = PdfLib.PDFDocument
export let PDFDropdown = placeholder<Lib['PDFDropdown']>('PDFDropdown')
export type PDFDropdown = PdfLib.PDFDropdown
export let PDFFont = placeholder<Lib['PDFFont']>('PDFFont')
export type PDFFont = PdfLib.PDFFont
export let PDFHexString = placeholder<Lib['PDFHexString']>('PDFHexString')
export type PDFHexString = PdfLib.PDFHexString
export let PDFName = placeholder<Lib['PDFName']>('PDFName')
export type PDFName = PdfLib.PDFName
export let PDFNumber = placeholder<Lib['PDFNumber']>('PDFNumber')
export type PDFNumber = PdfLib.PDFNumber
export let PDFObjectCopier = placeholder<Lib['PDFObjectCopier']>('PDFObjectCopier')
export type PDFObjectCopier = PdfLib.PDFObjectCopier
export let PDFOptionList = placeholder<Lib['PDFOptionList']>('PDFOptionList')
export type PDFOptionList = PdfLib.PDFOptionList
export let PDFPage = placeholder<Lib['PDFPage']>('PDFPage')
export type PDFPage = PdfLib.PDFPage
export let PDFObjectParser = placeholder<Lib['PDFObjectParser']>('PDFObjectParser')
export let PDFParser = placeholder<Lib['PDFParser']>('PDFParser')
export type PDFParser = PdfLib.PDFParser
export let PDFRadioGroup = placeholder<Lib['PDFRadioGroup']>('PDFRadioGroup')
export type PDFRadioGroup = PdfLib.PDFRadioGroup
export let PDFRawStream = placeholder<Lib['PDFRawStream']>('PDFRawStream')
export type PDFRawStream = PdfLib.PDFRawStream
export let PDFRef = placeholder<Lib['PDFRef']>('PDFRef')
export type PDFRef = PdfLib.PDFRef
export let PDFStream = placeholder<Lib['PDFStream']>('PDFStream')
export type PDFStream = PdfLib.PDFStream
export let PDFString = placeholder<Lib['PDFString']>('PDFString')
export type PDFString = PdfLib.PDFString
export let PDFTextField = placeholder<Lib['PDFTextField']>('PDFTextField')
export type PDFTextField = PdfLib.PDFTextField
export let StandardFonts = placeholder<Lib['StandardFonts']>('StandardFonts')
export type StandardFonts = PdfLib.StandardFonts
export let concatTransformationMatrix = placeholder<Lib['concatTransformationMatrix']>(
  'concatTransformationMatrix',
)
export let decodePDFRawStream = placeholder<Lib['decodePDFRawStream']>('decodePDFRawStream')
export let degrees = placeholder<Lib['degrees']>('degrees')
export let drawObject = placeholder<Lib['drawObject']>('drawObject')
export let grayscale = placeholder<Lib['grayscale']>('grayscale')
export let hasUtf16BOM = placeholder<Lib['hasUtf16BOM']>('hasUtf16BOM')
export let pdfDocEncodingDecode = placeholder<Lib['pdfDocEncodingDecode']>('pdfDocEncodingDecode')
export let popGraphicsState = placeholder<Lib['popGraphicsState']>('popGraphicsState')
export let pushGraphicsState = placeholder<Lib['pushGraphicsState']>('pushGraphicsState')
export let rgb = placeholder<Lib['rgb']>('rgb')
export let utf16Decode = placeholder<Lib['utf16Decode']>('utf16Decode')

/** pako's deflate (pdf-lib's own dependency), loaded with the library. */
export let deflate = placeholder<typeof import('pako').deflate>('deflate')

let loading: Promise<void> | undefined

/** Loads pdf-lib (once) and fills in the bindings above. */
export function loadPdfLib(): Promise<void> {
  loading ??= import('./pdfLibrary').then(
    (lib) => {
      PDFArray = lib.PDFArray
      PDFBool = lib.PDFBool
      PDFCheckBox = lib.PDFCheckBox
      PDFDict = lib.PDFDict
      PDFDocument = lib.PDFDocument
      PDFDropdown = lib.PDFDropdown
      PDFFont = lib.PDFFont
      PDFHexString = lib.PDFHexString
      PDFName = lib.PDFName
      PDFNumber = lib.PDFNumber
      PDFObjectCopier = lib.PDFObjectCopier
      PDFOptionList = lib.PDFOptionList
      PDFPage = lib.PDFPage
      PDFObjectParser = lib.PDFObjectParser
      PDFParser = lib.PDFParser
      PDFRadioGroup = lib.PDFRadioGroup
      PDFRawStream = lib.PDFRawStream
      PDFRef = lib.PDFRef
      PDFStream = lib.PDFStream
      PDFString = lib.PDFString
      PDFTextField = lib.PDFTextField
      StandardFonts = lib.StandardFonts
      concatTransformationMatrix = lib.concatTransformationMatrix
      decodePDFRawStream = lib.decodePDFRawStream
      degrees = lib.degrees
      drawObject = lib.drawObject
      grayscale = lib.grayscale
      hasUtf16BOM = lib.hasUtf16BOM
      pdfDocEncodingDecode = lib.pdfDocEncodingDecode
      popGraphicsState = lib.popGraphicsState
      pushGraphicsState = lib.pushGraphicsState
      rgb = lib.rgb
      utf16Decode = lib.utf16Decode
      deflate = lib.deflate
    },
    (err: unknown) => {
      // A failed load (a chunk that did not arrive) is tried again next time.
      loading = undefined
      throw err
    },
  )
  return loading
}

/** A new, empty document. */
export async function createPdf(options?: PdfLib.CreateOptions): Promise<PdfLib.PDFDocument> {
  await loadPdfLib()
  return PDFDocument.create(options)
}
