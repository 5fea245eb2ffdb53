import { afterEach, describe, expect, it } from 'vitest'
import { readFileSync, readdirSync } from 'node:fs'
import { join } from 'node:path'
import { installTestHooks } from './hooks'

afterEach(() => {
  delete (window as { __VELLUMO_IPC__?: unknown }).__VELLUMO_IPC__
  delete window.__vellumo
})

function bridge(automation?: boolean) {
  Object.defineProperty(window, '__VELLUMO_IPC__', {
    value: { pending: [], onEvent: null, emit() {}, automation },
    configurable: true,
  })
}

describe('the test handle', () => {
  it.each([
    ['outside the program', null, false],
    ['an ordinary run', undefined, false],
    ['a run with the automation switch off', false, false],
    ['under automation', true, true],
  ])('%s: installed %s', (_, automation, installed) => {
    if (automation !== null) bridge(automation as boolean | undefined)
    expect(installTestHooks()).toBe(installed)
    expect(window.__vellumo !== undefined).toBe(installed)
    if (installed)
      expect(Object.keys(window.__vellumo!).sort()).toEqual([
        'action',
        'annotations',
        'bates',
        'builtinConverter',
        'currentPage',
        'currentTool',
        'documentCore',
        'documentDigest',
        'flatten',
        'holdAnswers',
        'holdAsOther',
        'invoke',
        'listen',
        'messages',
        'pageOperations',
        'pdfWorker',
        'pdfjsByRanges',
        'releaseAnswers',
        'setTool',
        'signatures',
      ])
  })

  it('leaves the IPC module free of the document core', () => {
    const dir = join(__dirname, '..', 'ipc')
    for (const file of readdirSync(dir).filter((f) => f.endsWith('.ts'))) {
      const text = readFileSync(join(dir, file), 'utf8')
      expect(text, file).not.toMatch(/from '\.\.\/document|import\('\.\.\/document/)
    }
  })
})
