/**
 * The store's tools, view and preferences, the text search and the lists
 * kept across runs (signatures, stamps, the clipboard list, recent files),
 * each written to local storage as it changes.
 */
import { applyUiScale, clampUiScale } from '../../appearance/uiScale'
import { isFlatpak } from '../../ipc/commands'
import * as persist from '../persist'
import { KEYS } from '../persist'
import type {
  ClipboardItem,
  EnhanceSettings,
  FitMode,
  PageAppearance,
  PageViewMode,
  SavedSignature,
  SavedStamp,
  SearchResult,
  SidebarTab,
  ThemePreference,
  ToolSettings,
} from '../types'
import { CLIPBOARD_LIMIT } from './state'
import { defineActions } from './define'

export const preferenceActions = defineActions({
  setTool(tool: string): void {
    this.currentTool = tool
  },

  setToolSettings(settings: Partial<ToolSettings>): void {
    this.toolSettings = { ...this.toolSettings, ...settings }
    persist.write(KEYS.toolSettings, JSON.stringify(this.toolSettings))
  },

  setEditingTextAnnotation(id: string | null): void {
    this.editingTextAnnotationId = id
  },

  /** False when the list could not be stored (it stays changed for this run). */
  addSignature(signature: SavedSignature): boolean {
    this.signatures.push(signature)
    return persist.write(
      KEYS.signatures,
      JSON.stringify(this.signatures),
      'Error saving signatures:',
    )
  },

  deleteSignature(id: string): boolean {
    this.signatures = this.signatures.filter((s) => s.id !== id)
    return persist.write(
      KEYS.signatures,
      JSON.stringify(this.signatures),
      'Error saving signatures:',
    )
  },

  setUiScale(value: number): void {
    this.uiScale = clampUiScale(value)
    if (typeof document !== 'undefined') applyUiScale(this.uiScale)
    persist.write(KEYS.uiScale, String(this.uiScale))
  },

  setPageEnhance(id: string, settings: EnhanceSettings | null): void {
    const next = { ...this.pageEnhance }
    if (settings) {
      next[id] = { ...settings }
      this.lastEnhancement = { ...settings }
      persist.write(KEYS.lastEnhancement, JSON.stringify(this.lastEnhancement))
    } else {
      delete next[id]
    }
    this.pageEnhance = next
  },

  setPageAppearance(value: PageAppearance): void {
    this.pageAppearance = value
    persist.write(KEYS.pageAppearance, value)
  },

  setThemePreference(value: ThemePreference): void {
    this.themePreference = value
    persist.write(KEYS.theme, value)
  },

  setPrintAsImage(value: boolean): void {
    this.printAsImage = value
    persist.write(KEYS.printAsImage, String(value))
  },

  /**
   * The preference not to be warned about active content at all. Switching
   * it off also forgets the kinds of finding the user chose to skip.
   */
  setSkipSecurityWarnings(value: boolean): void {
    this.skipSecurityWarnings = value
    persist.write(KEYS.skipSecurityWarnings, value ? 'true' : null)
    if (!value && this.skippedSecurityFindings.length > 0) {
      this.skippedSecurityFindings = []
      persist.write(KEYS.skippedSecurityFindings, null)
    }
  },

  /** Asks again about one kind of finding the user chose to skip. */
  askAgainAbout(kind: string): void {
    const next = this.skippedSecurityFindings.filter((k) => k !== kind)
    this.skippedSecurityFindings = next
    persist.write(KEYS.skippedSecurityFindings, next.length > 0 ? JSON.stringify(next) : null)
  },

  /** Remembers not to ask again about these kinds of finding. */
  skipSecurityFindings(kinds: string[]): void {
    const next = [...new Set([...this.skippedSecurityFindings, ...kinds])]
    this.skippedSecurityFindings = next
    persist.write(KEYS.skippedSecurityFindings, JSON.stringify(next))
  },

  setDefaultZoom(value: number): void {
    if (!persist.isValidDefaultZoom(value)) return
    this.defaultZoom = value
    this.setDefaultFitMode(null)
    persist.write(KEYS.defaultZoom, String(value))
  },

  setDefaultFitMode(mode: FitMode | null): void {
    this.defaultFitMode = mode
    persist.write(KEYS.defaultFit, mode)
  },

  toggleSidebar(): void {
    this.sidebarVisible = !this.sidebarVisible
  },

  setSidebarWidth(width: number): void {
    this.sidebarWidth = width
    persist.write(KEYS.sidebarWidth, String(width))
  },

  setSidebarTab(tab: SidebarTab): void {
    this.sidebarTab = tab
  },

  setPageViewMode(mode: PageViewMode): void {
    this.pageViewMode = mode
    persist.write(KEYS.pageViewMode, mode)
  },

  togglePageViewMode(): void {
    this.setPageViewMode(this.pageViewMode === 'grid' ? 'list' : 'grid')
  },

  setSpreadView(on: boolean): void {
    this.spreadView = on
    persist.write(KEYS.spreadView, String(on))
  },

  toggleSpreadView(): void {
    this.setSpreadView(!this.spreadView)
  },

  // Search.

  setSearchQuery(query: string): void {
    this.searchQuery = query
    if (query === '') this.searchResults = []
    this.currentSearchIndex = 0
  },

  setSearchResults(results: SearchResult[]): void {
    this.searchResults = results
    this.currentSearchIndex = 0
  },

  setCurrentSearchIndex(index: number): void {
    this.currentSearchIndex = index
  },

  // Lists kept across runs.

  addSavedStamp(stamp: SavedStamp): void {
    if (this.savedStamps.some((s) => s.text === stamp.text && s.color === stamp.color)) return
    this.savedStamps.push(stamp)
    persist.write(KEYS.savedStamps, JSON.stringify(this.savedStamps))
  },

  removeSavedStamp(index: number): void {
    this.savedStamps.splice(index, 1)
    persist.write(KEYS.savedStamps, JSON.stringify(this.savedStamps))
  },

  addToClipboard(item: Omit<ClipboardItem, 'id' | 'createdAt'>): void {
    const entry = { ...item, id: crypto.randomUUID(), createdAt: new Date() } as ClipboardItem
    this.clipboardItems = [entry, ...this.clipboardItems].slice(0, CLIPBOARD_LIMIT)
    this.saveClipboard()
  },

  removeFromClipboard(id: string): void {
    this.clipboardItems = this.clipboardItems.filter((c) => c.id !== id)
    this.saveClipboard()
  },

  clearClipboard(): void {
    this.clipboardItems = []
    this.saveClipboard()
  },

  saveClipboard(): void {
    persist.write(KEYS.clipboard, JSON.stringify(this.clipboardItems), 'Error saving clipboard:')
  },

  addToRecentFiles(path: string, name: string): void {
    const rest = this.recentFiles.filter((r) => r.path !== path)
    this.recentFiles = [{ path, name, openedAt: new Date() }, ...rest].slice(
      0,
      this.recentFilesLimit,
    )
    this.saveRecentFiles()
  },

  setRecentFilesLimit(limit: number): void {
    if (!Number.isInteger(limit) || limit < 0 || limit > 50) return
    this.recentFilesLimit = limit
    persist.write(KEYS.recentLimit, String(limit))
    if (this.recentFiles.length > limit) {
      this.recentFiles = this.recentFiles.slice(0, limit)
      this.saveRecentFiles()
    }
  },

  removeFromRecentFiles(path: string): void {
    this.recentFiles = this.recentFiles.filter((r) => r.path !== path)
    this.saveRecentFiles()
  },

  clearRecentFiles(): void {
    this.recentFiles = []
    this.saveRecentFiles()
  },

  saveRecentFiles(): void {
    persist.write(KEYS.recentFiles, JSON.stringify(this.recentFiles), 'Error saving recent files:')
  },

  async initFlatpak(): Promise<void> {
    try {
      this.isFlatpak = (await isFlatpak()) === true
    } catch (err) {
      console.error('Failed to detect Flatpak:', err)
      this.isFlatpak = false
    }
  },
})
