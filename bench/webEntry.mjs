/**
 * What the web-side benchmarks share: building a bench entry
 * (bench/<name>_entry.ts) with Vite for Node, running it, timing a peer
 * program, and printing a figure beside the peer's as a ratio.
 *
 * The entry and its chunks are written inside the web project's modules,
 * where Node resolves pdf-lib and pdf.js when it runs them.
 */
import { execFileSync, spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { createRequire } from 'node:module'

export const root = join(dirname(fileURLToPath(import.meta.url)), '..')
export const web = join(root, 'web')
export const short = process.argv.includes('--short')
export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
export const mb = (bytes) => (bytes / 1048576).toFixed(1)

/** A fresh temporary folder for one run's files. */
export const tempFolder = () => mkdtempSync(join(tmpdir(), 'vellumo-bench-'))

/**
 * Builds bench/<name>_entry.ts for Node 22. `external` is Rollup's option
 * (modules Node loads itself); `legacyPdfjs` points `pdfjs-dist` at its
 * build for environments without a DOM. Returns the built entry's path and
 * a function that removes what was built.
 */
export async function buildEntry(name, { external, legacyPdfjs = false } = {}) {
  const out = join(web, 'node_modules', `.vellumo-bench-${name}`)
  const { build } = await import(createRequire(join(web, 'package.json')).resolve('vite'))
  await build({
    root: web,
    configFile: false,
    logLevel: 'warn',
    build: {
      ssr: join(root, 'bench', `${name}_entry.ts`),
      outDir: out,
      emptyOutDir: true,
      target: 'node22',
      rollupOptions: { ...(external ? { external } : {}), output: { entryFileNames: 'entry.mjs' } },
    },
    ssr: { noExternal: [] },
    ...(legacyPdfjs
      ? { resolve: { alias: [{ find: /^pdfjs-dist$/, replacement: 'pdfjs-dist/legacy/build/pdf.mjs' }] } }
      : {}),
  })
  return { entry: join(out, 'entry.mjs'), remove: () => rmSync(out, { recursive: true, force: true }) }
}

/** Runs a built entry in a new Node process; its last line of output is JSON. */
export function runEntry(entry, args = [], { heapMb } = {}) {
  const flags = heapMb ? [`--max-old-space-size=${heapMb}`] : []
  const out = execFileSync(process.execPath, [...flags, entry, ...args], { encoding: 'utf8', maxBuffer: 1 << 26 })
  return JSON.parse(out.trim().split('\n').pop())
}

/** A peer program's wall time (ms) and peak resident size (KiB, GNU time's %M). */
export function peer(program, args, { cwd } = {}) {
  const start = performance.now()
  const r = spawnSync('/usr/bin/time', ['-f', 'peak-rss %M', program, ...args], {
    cwd,
    encoding: 'utf8',
    maxBuffer: 1 << 26,
  })
  const ms = performance.now() - start
  const m = /peak-rss (\d+)/.exec(r.stderr ?? '')
  if (!m) throw new Error(`${program} failed: ${r.stderr}`)
  return { ms, maxRssKb: Number(m[1]), out: r.stdout }
}

/** One line: our time and peak (and note, if any) beside the peer's, and both ratios. */
export function ratioLine(what, ours, theirs) {
  console.log(
    `${what}: ours ${ours.ms.toFixed(0)} ms, ${mb(ours.maxRssKb * 1024)} MB peak${ours.note ? ` (${ours.note})` : ''}; ` +
      `peer ${theirs.ms.toFixed(0)} ms, ${mb(theirs.maxRssKb * 1024)} MB peak; ` +
      `time ratio ${(ours.ms / theirs.ms).toFixed(1)}x, memory ratio ${(ours.maxRssKb / theirs.maxRssKb).toFixed(1)}x`,
  )
}
