import { readdirSync, readFileSync, statSync } from 'node:fs'
import { join, relative } from 'node:path'
import { describe, expect, it } from 'vitest'
import { interfaceLanguages } from './index'
import { messages } from './allCatalogues'

/**
 * Every key the code names literally (`t('a.b')`, `$t("a.b")`, `t(\`a.b\`)`,
 * `i18n.global.t('a.b')`, `<i18n-t keypath="a.b">`) must be in every
 * language's catalogue: a missing one shows the bare key in the window.
 */

type Tree = { [key: string]: string | Tree }

function leaves(tree: Tree, prefix = '', out = new Set<string>()): Set<string> {
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix ? `${prefix}.${key}` : key
    if (typeof value === 'string') out.add(path)
    else leaves(value, path, out)
  }
  return out
}

const root = join(import.meta.dirname, '..')

function sources(folder: string): string[] {
  const found: string[] = []
  for (const name of readdirSync(folder)) {
    const path = join(folder, name)
    if (statSync(path).isDirectory()) {
      if (path !== join(root, 'i18n', 'locales')) found.push(...sources(path))
    } else if (/\.(ts|vue)$/.test(name) && !/\.test\.ts$/.test(name)) found.push(path)
  }
  return found
}

const patterns = [
  // A literal that is only the start of a key (`t('a.' + b)`) is not one.
  /(?<![\w$])(?:\$t|t|tc)\(\s*(['"])([^'"\n]*)\1(?=\s*[,)])/g,
  /(?<![\w$])(?:\$t|t|tc)\(\s*`([^`$]*)`(?=\s*[,)])/g,
  /<i18n-t\b[^>]*?\skeypath="([^"]*)"/g,
]

/** The literal keys in one file's text. */
export function literalKeys(text: string): string[] {
  const keys: string[] = []
  for (const pattern of patterns)
    for (const match of text.matchAll(pattern)) keys.push(match[match.length - 1])
  return keys
}

describe('keys named in the code', () => {
  it('finds each way of naming a key', () => {
    const text = [
      `t('a.one')`,
      `$t("a.two", { n })`,
      't(`a.three`)',
      't(`a.${skipped}`)',
      `t('a.' + skipped)`,
      `i18n.global.t('a.four')`,
      `<i18n-t keypath="a.five" tag="p">`,
      `split('x')`,
      `const at = t('a.six')`,
    ].join('\n')
    expect(literalKeys(text).sort()).toEqual([
      'a.five',
      'a.four',
      'a.one',
      'a.six',
      'a.three',
      'a.two',
    ])
  })

  it('are in every language', () => {
    const used = new Map<string, string>()
    for (const file of sources(root))
      for (const key of literalKeys(readFileSync(file, 'utf8')))
        if (!used.has(key)) used.set(key, relative(root, file))
    expect(used.size).toBeGreaterThan(500)
    const missing: string[] = []
    for (const { code } of interfaceLanguages) {
      const known = leaves(messages[code] as unknown as Tree)
      for (const [key, file] of used) if (!known.has(key)) missing.push(`${code}: ${key} (${file})`)
    }
    expect(missing).toEqual([])
  })
})
