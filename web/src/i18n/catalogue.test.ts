import { describe, expect, it } from 'vitest'
import { interfaceLanguages, createInterfaceI18n } from './index'
import { messages } from './allCatalogues'

type Tree = { [key: string]: string | Tree }

function flatten(tree: Tree, prefix = ''): Map<string, string> {
  const out = new Map<string, string>()
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix ? `${prefix}.${key}` : key
    if (typeof value === 'string') out.set(path, value)
    else for (const [k, v] of flatten(value, path)) out.set(k, v)
  }
  return out
}

const placeholders = (text: string) => [...new Set(text.match(/\{\w+\}/g) ?? [])].sort()
const forms = (text: string) => text.split(' | ').length

const english = flatten(messages.en as unknown as Tree)
const others = interfaceLanguages.map((l) => l.code).filter((c) => c !== 'en')

describe('message catalogue', () => {
  it('has a catalogue for every interface language and no other', () => {
    expect(Object.keys(messages).sort()).toEqual(interfaceLanguages.map((l) => l.code).sort())
  })

  it('keeps sections in the same order in every language', () => {
    for (const code of others)
      expect(Object.keys(messages[code]), code).toEqual(Object.keys(messages.en))
  })

  it.each(others)('%s has exactly the English keys, placeholders and plural forms', (code) => {
    const texts = flatten(messages[code] as unknown as Tree)
    expect([...texts.keys()]).toEqual([...english.keys()])
    for (const [key, en] of english) {
      const text = texts.get(key)!
      expect(text.trim(), `${code} ${key} is empty`).not.toBe('')
      expect(placeholders(text), `${code} ${key}`).toEqual(placeholders(en))
      if (!(code === 'ja' && forms(text) === 1))
        expect(forms(text), `${code} ${key} plural forms`).toBe(forms(en))
    }
  })

  it.each(interfaceLanguages.map((l) => l.code))(
    '%s: every text compiles and fills its placeholders',
    (code) => {
      const { t } = createInterfaceI18n(code).global
      for (const [key, text] of flatten(messages[code] as unknown as Tree)) {
        const params = Object.fromEntries(placeholders(text).map((p) => [p.slice(1, -1), '§']))
        const shown = t(key, params)
        expect(shown, `${code} ${key}`).not.toBe(key)
        expect(shown, `${code} ${key}`).not.toMatch(/[{}]/)
        if (forms(text) === 1)
          expect(shown.split('§').length - 1, `${code} ${key}`).toBe(
            (text.match(/\{\w+\}/g) ?? []).length,
          )
      }
    },
  )

  it('keeps keys to two or three dotted parts', () => {
    for (const key of english.keys()) expect(key.split('.').length).toBeGreaterThanOrEqual(2)
    for (const key of english.keys()) expect(key.split('.').length).toBeLessThanOrEqual(3)
  })

  // "3 field(s)", "pagina/e", "σελίδα(-ες)": a count is said with the text's plural forms.
  const MARKER =
    /\p{L}\((?:s|es|e|en|n|er|ern|'s|’s|ns|ões|-?\p{Script=Greek}+)\)|\p{Ll}\/[ie]\b|la ou les/iu

  it.each(interfaceLanguages.map((l) => l.code))(
    '%s says no count with a bracketed ending',
    (code) => {
      const marked = [...flatten(messages[code] as unknown as Tree)].filter(([, text]) =>
        MARKER.test(text),
      )
      expect(marked).toEqual([])
    },
  )

  it.each([
    ['en', 'scanner.createPdf', 1, 'Create PDF (1 page)'],
    ['en', 'scanner.createPdf', 4, 'Create PDF (4 pages)'],
    ['en', 'addPages.addButton', 0, 'Add 0 files'],
    ['en', 'imagesToPdf.create', 1, 'Create PDF (1 page)'],
    ['de', 'split.createFilesHint', 1, 'Dadurch wird 1 Datei erstellt'],
    ['en', 'autofill.filled', 3, '3 fields filled. Check them before you save.'],
    ['de', 'addPages.addButton', 1, '1 Datei hinzufügen'],
    ['fr', 'compare.differences', 2, '2 zones différentes'],
    ['el', 'batch.filesChosen', 1, 'Επιλέχθηκε 1 αρχείο'],
    ['it', 'findReplace.done', 2, '2 righe modificate. Controllale prima di salvare.'],
    ['ja', 'scanner.createPdf', 1, 'PDF を作成 (1 ページ)'],
  ] as const)('%s %s with %i', (code, key, n, shown) => {
    const { t } = createInterfaceI18n(code).global
    expect(t(key, { count: n }, n)).toBe(shown)
  })

  // As the object bar and the page-work errors ask: the count among the values alone.
  it.each([
    [
      'en',
      'objectEdit.selectedPartly',
      { count: 1, movable: 0 },
      '1 element selected, which cannot',
    ],
    [
      'en',
      'objectEdit.selectedPartly',
      { count: 3, movable: 2 },
      '3 elements selected, 2 of which',
    ],
    ['de', 'objectEdit.tooDense', { count: 1 }, 'Diese Seite hat 1 einzelnes Element'],
    ['fr', 'objectEdit.tooDense', { count: 5000 }, 'Cette page contient 5000 éléments distincts'],
    ['de', 'pageWork.errors.parts', { count: 1 }, 'Dieses Dokument enthält 1 internen Teil,'],
    ['nl', 'pageWork.errors.parts', { count: 6000 }, 'Dit document bevat 6000 interne delen,'],
  ] as const)('%s %s with %o', (code, key, values, start) => {
    const { t } = createInterfaceI18n(code).global
    expect(t(key, values)).toMatch(new RegExp(`^${start}`))
  })

  // A count of 1 said with a plural word, or a count of 2 or 5 with a singular one.
  const WRONG: Record<string, Array<[RegExp, (n: number) => boolean]>> = {
    en: [
      [
        /(?<![\d.,])1 (?:[a-z]+ )?(pages|documents|files|fields|marks|elements|computers|characters|bytes|comments|layers|lines|items|results|pictures)\b/,
        (n) => n === 1,
      ],
      [
        /(?<![\d.,])[025] (page|document|file|field|mark|element|computer|character|line|item|picture)\b(?!-| [a-z]+s\b)/,
        (n) => n !== 1,
      ],
    ],
    de: [
      [/(?<![\d.,])1 (Seiten|Dokumente|Dateien|Felder|Zeilen)\b/, (n) => n === 1],
      [/(?<![\d.,])[025] (Seite|Dokument|Datei|Feld|Zeile)\b/, (n) => n !== 1],
    ],
  }

  it.each(interfaceLanguages.map((l) => l.code))(
    '%s: every counted text shown with 0, 1, 2 and 5 says the count with the right word form',
    (code) => {
      const { t } = createInterfaceI18n(code).global
      const own = flatten(messages[code] as unknown as Tree)
      for (const [key, en] of english) {
        if (!en.includes('{count}')) continue
        const text = own.get(key)!
        const shown = [0, 1, 2, 5].map((n) => {
          const params = Object.fromEntries(placeholders(text).map((p) => [p.slice(1, -1), '§']))
          const out = t(key, { ...params, count: n }, n)
          // A form may say none or one in words; a larger count is shown.
          if (n === 5) expect(out, `${code} ${key} ${n}`).toContain('5')
          expect(out, `${code} ${key} ${n}`).not.toMatch(/[{}|]/)
          for (const [wrong, applies] of WRONG[code] ?? [])
            if (applies(n)) expect(out, `${code} ${key} ${n}`).not.toMatch(wrong)
          return out
        })
        // Some words do not change ("1 PDF", "5 PDF"); English ones do.
        if (forms(en) > 1 && code === 'en')
          expect(shown[1], `${code} ${key}: 1 and 5 read alike`).not.toBe(
            shown[3].replace('5', '1'),
          )
      }
    },
  )

  it('leaves no counted English text without its plural forms', () => {
    const counted = /\{count\}\)?\s(?:\p{L}+\s)?\p{L}{2,}s\b/u
    const single = [...english]
      .filter(([, text]) => counted.test(text) && forms(text) === 1)
      .map(([key]) => key)
    expect(single).toEqual([])
  })
})
