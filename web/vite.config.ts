import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { defineConfig, type Plugin } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import { fontAssetsPlugin } from './fontAssets.ts'

const pdfjsRoot = join(import.meta.dirname, 'node_modules', 'pdfjs-dist')

/**
 * The data files pdf.js fetches as it needs them (character maps, standard
 * fonts, WebAssembly decoders, colour profiles), copied into the build under
 * /pdfjs/ so that the program serves them from its own assets.
 */
function pdfjsData(): Plugin {
  return {
    name: 'vellumo-pdfjs-data',
    apply: 'build',
    generateBundle() {
      for (const folder of ['cmaps', 'standard_fonts', 'wasm', 'iccs'])
        for (const file of readdirSync(join(pdfjsRoot, folder))) {
          // The document-script engine: the program never runs a document's scripts.
          if (file.startsWith('quickjs')) continue
          this.emitFile({
            type: 'asset',
            fileName: `pdfjs/${folder}/${file}`,
            source: readFileSync(join(pdfjsRoot, folder, file)),
          })
        }
    },
  }
}

// The shell serves dist/ from its own origin under a strict content security
// policy: every script must be a file (no inline script), so the module
// preload polyfill, which Vite would inline into index.html, stays off.
export default defineConfig({
  base: '/',
  plugins: [vue(), pdfjsData(), fontAssetsPlugin()],
  define: {
    __VUE_I18N_FULL_INSTALL__: true,
    __VUE_I18N_LEGACY_API__: false,
    __INTLIFY_PROD_DEVTOOLS__: false,
  },
  server: {
    port: 1420,
    strictPort: true,
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 4096,
  },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.ts'],
    // Node lacks what pdf.js's browser build expects; its legacy build runs there.
    alias: [{ find: /^pdfjs-dist$/, replacement: 'pdfjs-dist/legacy/build/pdf.mjs' }],
    // A test waits on what it waits for, however busy the machine: its limit
    // only ends one that would never finish (the OCR and LibreOffice tests take
    // seconds on a quiet machine and minutes on a loaded one).
    testTimeout: 900_000,
    hookTimeout: 900_000,
    setupFiles: ['src/testing/setup.ts'],
  },
})
