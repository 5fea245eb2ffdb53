/**
 * The images-to-PDF dialog's options kept in local storage under
 * `Vellumo_images_to_pdf`: read at each opening (an unknown or missing field,
 * or unreadable JSON, leaves that field as it is), written at each Create.
 */
import type { PictureOptions } from './picturesToPdf'

export const PICTURE_OPTIONS_KEY = 'Vellumo_images_to_pdf'

const ALLOWED = {
  pageSize: ['image', 'a4', 'letter', 'legal'],
  margin: ['none', 'small', 'normal'],
  quality: ['original', 'compact'],
} as const

export function readPictureOptions(current: PictureOptions): PictureOptions {
  const next = { ...current }
  try {
    const stored = JSON.parse(localStorage.getItem(PICTURE_OPTIONS_KEY) ?? 'null') as unknown
    if (!stored || typeof stored !== 'object') return next
    for (const key of Object.keys(ALLOWED) as Array<keyof PictureOptions>) {
      const value = (stored as Record<string, unknown>)[key]
      if ((ALLOWED[key] as readonly unknown[]).includes(value))
        (next as Record<string, unknown>)[key] = value
    }
  } catch {
    // Unreadable storage keeps the current options.
  }
  return next
}

export function writePictureOptions(options: PictureOptions): void {
  try {
    localStorage.setItem(
      PICTURE_OPTIONS_KEY,
      JSON.stringify({
        pageSize: options.pageSize,
        margin: options.margin,
        quality: options.quality,
      }),
    )
  } catch {
    // Storage that cannot be written is ignored.
  }
}
