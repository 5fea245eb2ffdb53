/** The compression dialog's option record: defaults, storage and what is sent. */
import type { CompressionOptions } from '../../ipc/commands'

export type Preset = 'lossless' | 'screen' | 'ebook' | 'printer' | 'prepress'
export const PRESETS: Preset[] = ['lossless', 'screen', 'ebook', 'printer', 'prepress']
export const COMPRESS_OPTIONS_KEY = 'Vellumo_compress_options'

export interface HeldOptions {
  preset: Preset
  color_dpi: number | null
  gray_dpi: number | null
  mono_dpi: number | null
  jpeg_quality: '' | 'high' | 'medium' | 'low'
  color_conversion: 'keep' | 'gray'
  flatten_forms: boolean
  flatten_comments: boolean
  merge_layers: boolean
  remove_metadata: boolean
  remove_thumbnails: boolean
  remove_scripts: boolean
  remove_attachments: boolean
  remove_tags: boolean
  remove_private_data: boolean
  merge_duplicates: boolean
  object_streams: boolean
  fast_web_view: boolean
}

export function defaultOptions(): HeldOptions {
  return {
    preset: 'ebook',
    color_dpi: null,
    gray_dpi: null,
    mono_dpi: null,
    jpeg_quality: '',
    color_conversion: 'keep',
    flatten_forms: false,
    flatten_comments: false,
    merge_layers: false,
    remove_metadata: false,
    remove_thumbnails: true,
    remove_scripts: false,
    remove_attachments: false,
    remove_tags: false,
    remove_private_data: true,
    merge_duplicates: true,
    object_streams: true,
    fast_web_view: false,
  }
}

export const PRESET_PPI: Record<Preset, [number, number, number] | null> = {
  screen: [72, 72, 300],
  ebook: [150, 150, 300],
  printer: [300, 300, 1200],
  prepress: [300, 300, 1200],
  lossless: null,
}

export function loadOptions(): HeldOptions {
  const out = defaultOptions()
  try {
    const stored = JSON.parse(localStorage.getItem(COMPRESS_OPTIONS_KEY) ?? 'null')
    if (stored && typeof stored === 'object')
      for (const key of Object.keys(out) as Array<keyof HeldOptions>)
        if (key in stored) (out as unknown as Record<string, unknown>)[key] = stored[key]
  } catch {
    // Unreadable: the defaults.
  }
  return out
}

export function storeOptions(o: HeldOptions): void {
  try {
    localStorage.setItem(COMPRESS_OPTIONS_KEY, JSON.stringify(o))
  } catch {
    // Not stored: used this time only.
  }
}

export const alwaysMergesLayers = (o: HeldOptions) =>
  o.preset !== 'lossless' || o.color_conversion === 'gray'

/** The record as sent: the 18 keys, resolutions and quality left to the preset when lossless. */
export function optionsToSend(o: HeldOptions): CompressionOptions {
  const lossless = o.preset === 'lossless'
  return {
    ...o,
    color_dpi: lossless ? null : o.color_dpi,
    gray_dpi: lossless ? null : o.gray_dpi,
    mono_dpi: lossless ? null : o.mono_dpi,
    jpeg_quality: lossless || o.jpeg_quality === '' ? null : o.jpeg_quality,
    merge_layers: o.merge_layers || alwaysMergesLayers(o),
  }
}

/** Codes of the report's log that say something was lost: shown in the warning colour. */
export const LOSS_CODES = new Set(['annotations_lost', 'tags_lost', 'no_appearance'])
