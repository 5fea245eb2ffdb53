import { readdirSync, readFileSync, statSync } from 'node:fs'
import { join } from 'node:path'
import { describe, expect, it } from 'vitest'
import { interfaceLanguages } from '../../i18n'
import { messages } from '../../i18n/allCatalogues'

/**
 * The sharing service and the office host name their refusals by catalogue key
 * ("share.err.tooLong", "share.library.tooBroad", …); the window shows the text
 * of that key, or the service's English sentence when the catalogue lacks it.
 * Every key the back end's sources name must be in every language.
 */

const repository = join(import.meta.dirname, '..', '..', '..', '..')

function sources(folder: string): string[] {
  const found: string[] = []
  for (const name of readdirSync(folder)) {
    const path = join(folder, name)
    if (statSync(path).isDirectory()) found.push(...sources(path))
    else if (/\.(cpp|hpp)$/.test(name)) found.push(path)
  }
  return found
}

function keysNamed(): Set<string> {
  const keys = new Set<string>()
  for (const folder of ['share', join('src', 'sharing')])
    for (const file of sources(join(repository, folder)))
      for (const match of readFileSync(file, 'utf8').matchAll(/"(share\.[A-Za-z]+\.[A-Za-z]+)"/g))
        keys.add(match[1])
  return keys
}

function text(tree: unknown, key: string): unknown {
  return key.split('.').reduce<unknown>((at, part) => (at as Record<string, unknown>)?.[part], tree)
}

describe('the sharing service’s refusals', () => {
  const keys = keysNamed()

  it('are found in the back end’s sources', () => {
    expect(keys.size).toBeGreaterThan(30)
    expect(keys).toContain('share.err.tooLong')
    expect(keys).toContain('share.library.tooBroad')
  })

  it.each(interfaceLanguages.map((l) => l.code))('each have a text in %s', (code) => {
    const missing = [...keys].filter((key) => typeof text(messages[code], key) !== 'string')
    expect(missing).toEqual([])
  })
})
