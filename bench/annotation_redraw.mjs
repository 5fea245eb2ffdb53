/**
 * Redraw of a page holding 2,000 annotations after a zoom step, against
 * pdftoppm of the same page at the same zoom (see annotation_redraw.run.ts).
 *
 *     node bench/annotation_redraw.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 */
import { execFileSync } from 'node:child_process'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

const root = join(dirname(fileURLToPath(import.meta.url)), '..')
const web = join(root, 'web')
execFileSync(
  join(web, 'node_modules', '.bin', 'vitest'),
  ['run', '--config', join(root, 'bench', 'annotation_redraw.config.mjs'), '--reporter=dot', '--silent=false'],
  {
    cwd: web,
    stdio: 'inherit',
    env: { ...process.env, VELLUMO_BENCH_SHORT: process.argv.includes('--short') ? '1' : '0' },
  },
)
