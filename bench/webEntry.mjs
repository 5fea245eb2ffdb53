/**
 * What the web-side benchmarks share: building a bench entry
 * (bench/<name>_entry.ts) with Vite for Node, running it, timing a peer
 * program, and printing a figure beside the peer's as a ratio.
 *
 * The fair figures (`runWhole`, `alternate`, `fairLine`) time both sides the
 * same way: as whole processes under /usr/bin/time,
 * from the launch to the exit, so each side's figure holds its start, the
 * loading of its code, the reading of the input, the work and the writing of
 * the output. Ours runs in Node's engine, not in the program's web view (the
 * same code, but neither WebKit's engine nor its IPC). Each figure is the
 * median of `RUNS` runs in which the two sides alternate (which goes first
 * changes every run), printed with the load average.
 *
 * The entry and its chunks are written inside the web project's modules,
 * where Node resolves pdf-lib and pdf.js when it runs them.
 */
import { execFileSync, spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { createRequire } from 'node:module'

export const root = join(dirname(fileURLToPath(import.meta.url)), '..')
export const web = join(root, 'web')
export const short = process.argv.includes('--short')
export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
/** Runs of each side per figure: five, one with --short. */
export const RUNS = short ? 1 : 5
export const load = () => loadavg()[0].toFixed(1)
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

/**
 * Runs a built entry in a new Node process, timed as a whole process (as
 * `peer` times the peers); the last line of its output is JSON, whose fields
 * come with the figures (a `note`, the entry's own stage times).
 */
export function runWhole(entry, args = [], { heapMb, cwd } = {}) {
  const flags = heapMb ? [`--max-old-space-size=${heapMb}`] : []
  const run = peer(process.execPath, [...flags, entry, ...args], { cwd })
  if (run.status !== 0) throw new Error(`${entry} ${args.join(' ')} failed`)
  return { ...JSON.parse(run.out.trim().split('\n').pop()), ms: run.ms, maxRssKb: run.maxRssKb }
}

/**
 * Runs each of `sides` (functions answering {ms, maxRssKb, …}) `RUNS` times,
 * alternating, the order turned every run; answers for each side its median
 * time and peak and the fields of its last run.
 */
export function alternate(...sides) {
  const runs = sides.map(() => [])
  for (let r = 0; r < RUNS; r++) {
    const order = sides.map((_, i) => i)
    if (r % 2) order.reverse()
    for (const i of order) runs[i].push(sides[i]())
  }
  return runs.map((xs) => ({
    ...xs.at(-1),
    ms: median(xs.map((x) => x.ms)),
    maxRssKb: median(xs.map((x) => x.maxRssKb)),
  }))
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
  return { ms, maxRssKb: Number(m[1]), out: r.stdout, status: r.status }
}

/** One line: our time and peak (and note, if any) beside the peer's, and both ratios. */
export function ratioLine(what, ours, theirs) {
  console.log(
    `${what}: ours ${ours.ms.toFixed(0)} ms, ${mb(ours.maxRssKb * 1024)} MB peak${ours.note ? ` (${ours.note})` : ''}; ` +
      `peer ${theirs.ms.toFixed(0)} ms, ${mb(theirs.maxRssKb * 1024)} MB peak; ` +
      `time ratio ${(ours.ms / theirs.ms).toFixed(1)}x, memory ratio ${(ours.maxRssKb / theirs.maxRssKb).toFixed(1)}x`,
  )
}

/** The same for figures of `alternate`: medians of whole processes, with the load. */
export function fairLine(what, ours, theirs) {
  console.log(
    `${what}, whole processes, median of ${RUNS} alternating: ours ${ours.ms.toFixed(0)} ms, ` +
      `${mb(ours.maxRssKb * 1024)} MB peak${ours.note ? ` (${ours.note})` : ''}; ` +
      `peer ${theirs.ms.toFixed(0)} ms, ${mb(theirs.maxRssKb * 1024)} MB peak; ` +
      `time ratio ${(ours.ms / theirs.ms).toFixed(2)}x, memory ratio ${(ours.maxRssKb / theirs.maxRssKb).toFixed(1)}x; ` +
      `load average ${load()}`,
  )
}
