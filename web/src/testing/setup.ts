/**
 * What the page gets from the web view and the build, given to the tests in
 * Node: the font files from the system's font packages (the files the build
 * copies into its assets) and a picture decoder (pdf.js's own canvas for Node).
 */
import { readFontAsset } from '../../fontAssets'
import { setFontFileLoader } from '../document/fonts'
import { setPictureConverter } from '../document/pictures'

setFontFileLoader(async (file) => readFontAsset(file))

setPictureConverter(async (bytes) => {
  const { loadImage, createCanvas } = await import('@napi-rs/canvas')
  const image = await loadImage(Buffer.from(bytes))
  const canvas = createCanvas(image.width, image.height)
  canvas.getContext('2d').drawImage(image, 0, 0)
  return new Uint8Array(await canvas.encode('png'))
})
