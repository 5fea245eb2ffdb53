import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import { fontAssetsPlugin } from './fontAssets.ts'

// The shell serves dist/ from its own origin under a strict content security
// policy: every script must be a file (no inline script), so the module
// preload polyfill, which Vite would inline into index.html, stays off.
export default defineConfig({
  base: '/',
  plugins: [vue(), fontAssetsPlugin()],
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
    setupFiles: ['src/testing/setup.ts'],
  },
})
