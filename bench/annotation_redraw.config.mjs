// Vitest settings of the annotation redraw benchmark: the web tests' own, for one file here.
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import base from '../web/vite.config.ts'

const root = join(fileURLToPath(new URL('.', import.meta.url)), '..')
export default {
  ...base,
  root: join(root, 'web'),
  // This file lies outside web/: its bare imports resolve to web's packages.
  resolve: {
    ...base.resolve,
    alias: [
      ...['@vue/test-utils', 'pinia', 'pdf-lib'].map((name) => ({
        find: new RegExp(`^${name}$`),
        replacement: join(root, 'web', 'node_modules', name),
      })),
    ],
  },
  test: {
    ...base.test,
    dir: join(root, 'bench'),
    include: ['annotation_redraw.run.ts'],
    setupFiles: [join(root, 'web', 'src', 'testing', 'setup.ts')],
  },
}
