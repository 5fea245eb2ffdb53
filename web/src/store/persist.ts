/**
 * The values the store keeps across runs, one local-storage key each. A value
 * that cannot be read gives its default; a failed write is ignored (the lists
 * note it on the console).
 */
import { clampUiScale } from '../appearance/uiScale'
import type {
  ClipboardItem,
  EnhanceSettings,
  PageAppearance,
  PageViewMode,
  RecentFile,
  SavedSignature,
  SavedStamp,
  ThemePreference,
  ToolSettings,
} from './types'

export const KEYS = {
  toolSettings: 'vellumo-tool-settings',
  signatures: 'Vellumo_signatures',
  sidebarWidth: 'vellumo-sidebar-width',
  pageViewMode: 'vellumo-page-view-mode',
  spreadView: 'vellumo-spread-view',
  pageAppearance: 'Vellumo_page_appearance',
  printAsImage: 'Vellumo_print_as_image',
  uiScale: 'Vellumo_ui_scale',
  theme: 'Vellumo_theme',
  defaultZoom: 'Vellumo_default_zoom',
  defaultFit: 'Vellumo_default_fit',
  skipSecurityWarnings: 'Vellumo_skip_security_warnings',
  skippedSecurityFindings: 'Vellumo_skipped_security_findings',
  savedStamps: 'vellumo-saved-stamps',
  clipboard: 'Vellumo_clipboard',
  recentFiles: 'Vellumo_recent_files',
  recentLimit: 'Vellumo_recent_limit',
  lastEnhancement: 'Vellumo_last_enhancement',
} as const

export const DEFAULT_TOOL_SETTINGS: ToolSettings = {
  color: '#FFEB3B',
  textColor: '#000000',
  strokeWidth: 2,
  opacity: 0.5,
  fontSize: 14,
  fontFamily: 'Arial',
  fillStyle: 'solid',
}

export const DEFAULT_ENHANCEMENT: EnhanceSettings = { background: 25, darken: 30 }

export function read(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

/** Writes a value; null removes the key. Answers false when storage refused. */
export function write(key: string, value: string | null, errorLine?: string): boolean {
  try {
    if (value === null) localStorage.removeItem(key)
    else localStorage.setItem(key, value)
    return true
  } catch (err) {
    if (errorLine) console.error(errorLine, err)
    return false
  }
}

function readJson(key: string, errorLine?: string): unknown {
  const text = read(key)
  if (text === null) return undefined
  try {
    return JSON.parse(text)
  } catch (err) {
    if (errorLine) console.error(errorLine, err)
    return undefined
  }
}

export function readToolSettings(): ToolSettings {
  const stored = readJson(KEYS.toolSettings)
  return stored && typeof stored === 'object' && !Array.isArray(stored)
    ? { ...DEFAULT_TOOL_SETTINGS, ...(stored as Partial<ToolSettings>) }
    : { ...DEFAULT_TOOL_SETTINGS }
}

function withDate<T>(list: unknown, field: string, errorLine: string): T[] {
  if (list === undefined) return []
  if (!Array.isArray(list)) {
    console.error(errorLine, 'not a list')
    return []
  }
  return list
    .filter((e) => e && typeof e === 'object')
    .map((e) => ({ ...e, [field]: new Date((e as Record<string, unknown>)[field] as string) }) as T)
}

export function readSignatures(): SavedSignature[] {
  const line = 'Error loading signatures:'
  return withDate<SavedSignature>(readJson(KEYS.signatures, line), 'createdAt', line)
}

export function readClipboard(): ClipboardItem[] {
  const line = 'Error loading clipboard:'
  return withDate<ClipboardItem>(readJson(KEYS.clipboard, line), 'createdAt', line)
}

export function readRecentFiles(limit: number): RecentFile[] {
  const line = 'Error loading recent files:'
  return withDate<RecentFile>(readJson(KEYS.recentFiles, line), 'openedAt', line).slice(0, limit)
}

export function readSidebarWidth(): number {
  const n = parseInt(read(KEYS.sidebarWidth) ?? '', 10)
  return Number.isFinite(n) ? Math.max(200, n) : 200
}

export function readPageViewMode(): PageViewMode {
  return read(KEYS.pageViewMode) === 'grid' ? 'grid' : 'list'
}

export function readFlag(key: string): boolean {
  return read(key) === 'true'
}

export function readPageAppearance(): PageAppearance {
  const v = read(KEYS.pageAppearance)
  return v === 'invert' || v === 'high-contrast' ? v : 'normal'
}

export function readUiScale(): number {
  return clampUiScale(read(KEYS.uiScale) ?? 1)
}

export function readThemePreference(): ThemePreference {
  const v = read(KEYS.theme)
  return v === 'light' || v === 'dark' ? v : 'system'
}

export function isValidDefaultZoom(n: number): boolean {
  return Number.isFinite(n) && n >= 0.1 && n <= 10
}

export function readDefaultZoom(): number {
  const text = read(KEYS.defaultZoom)
  const n = text === null || text.trim() === '' ? NaN : Number(text)
  return isValidDefaultZoom(n) ? n : 1.25
}

export function readDefaultFit(): 'width' | 'page' | null {
  const v = read(KEYS.defaultFit)
  return v === 'width' || v === 'page' ? v : null
}

export function readSavedStamps(): SavedStamp[] {
  const list = readJson(KEYS.savedStamps)
  if (!Array.isArray(list)) return []
  return list.filter(
    (s): s is SavedStamp =>
      !!s && typeof s === 'object' && typeof s.text === 'string' && typeof s.color === 'string',
  )
}

export function readRecentLimit(): number {
  const n = parseInt(read(KEYS.recentLimit) ?? '', 10)
  return Number.isInteger(n) && n >= 0 && n <= 50 ? n : 10
}

export function readLastEnhancement(): EnhanceSettings {
  const v = readJson(KEYS.lastEnhancement) as Partial<EnhanceSettings> | undefined
  return v && typeof v.background === 'number' && typeof v.darken === 'number'
    ? { background: v.background, darken: v.darken }
    : { ...DEFAULT_ENHANCEMENT }
}

/** The kinds of security finding the user chose not to be asked about again. */
export function readSkippedSecurityFindings(): string[] {
  const v = readJson(KEYS.skippedSecurityFindings)
  return Array.isArray(v) ? v.filter((c): c is string => typeof c === 'string') : []
}
