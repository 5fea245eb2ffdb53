/**
 * The real back end for the document tools' tests: one command run by
 * `vellumo-invoke` from the native build (`VELLUMO_BUILD_DIR`, else
 * ../build), its byte arguments passed as files. `available` is false until
 * the native build has been made (the full test run builds it first).
 */
import { execFileSync } from 'node:child_process'
import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import { join, resolve } from 'node:path'
import { tempFolder } from '../testing/pdfTools'

const program = join(
  process.env.VELLUMO_BUILD_DIR ?? resolve(import.meta.dirname, '../../../build'),
  'vellumo-invoke',
)

export const available = existsSync(program)

/** The command line for `name`: byte-array arguments written as files into `dir`. */
function commandLine(dir: string, name: string, args: Record<string, unknown>): string[] {
  const json: Record<string, unknown> = {}
  const extra: string[] = []
  for (const [key, value] of Object.entries(args)) {
    if (value instanceof Uint8Array) {
      writeFileSync(join(dir, key), value)
      extra.push('--bytes', `${key}=${join(dir, key)}`)
    } else json[key] = value
  }
  return [name, JSON.stringify(json), ...extra]
}

/** Runs `name`; byte-array arguments go as files, the reply's bytes come back. */
export function invokeForBytes(name: string, args: Record<string, unknown>): Uint8Array {
  const dir = tempFolder()
  execFileSync(program, [...commandLine(dir, name, args), '--out', join(dir, 'out')], {
    stdio: 'pipe',
    maxBuffer: 64 * 1024 * 1024,
  })
  return new Uint8Array(readFileSync(join(dir, 'out')))
}

/** Runs `name` as `invokeForBytes` does; its JSON reply comes back. */
export function invokeForJson(name: string, args: Record<string, unknown>): unknown {
  const out = execFileSync(program, commandLine(tempFolder(), name, args), {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  return JSON.parse(out)
}
