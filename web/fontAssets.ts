/**
 * The font files the web build serves under /assets/, taken from the Debian
 * font packages (fonts-dejavu-core, fonts-droid-fallback) at build time. The
 * document core fetches them from there in the page; tests and tools in Node
 * read the same files (`readFontAsset`).
 */
import { readFileSync } from 'node:fs'
import type { Plugin } from 'vite'

export const FONT_ASSETS: Readonly<Record<string, string>> = {
  'DejaVuSans.ttf': '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
  'DroidSansFallbackFull.ttf': '/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf',
}

export function readFontAsset(name: string): Uint8Array {
  const path = FONT_ASSETS[name]
  if (!path) throw new Error(`Unknown font asset ${name}`)
  return new Uint8Array(readFileSync(path))
}

/** Emits the font files into the build's assets and serves them in development. */
export function fontAssetsPlugin(): Plugin {
  return {
    name: 'vellumo-font-assets',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = req.url?.startsWith('/assets/') ? req.url.slice('/assets/'.length) : ''
        if (!FONT_ASSETS[name]) return next()
        res.setHeader('Content-Type', 'font/ttf')
        res.end(readFontAsset(name))
      })
    },
    generateBundle() {
      for (const name of Object.keys(FONT_ASSETS))
        this.emitFile({ type: 'asset', fileName: `assets/${name}`, source: readFontAsset(name) })
    },
  }
}
