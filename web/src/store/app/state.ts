/**
 * The state of the store `app`, read at start from what the user kept
 * (`../persist.ts`), and the choices its preferences offer.
 */
import * as persist from '../persist'
import { KEYS } from '../persist'
import type { DocumentRecord } from '../../document/records'
import type {
  ClipboardItem,
  DocumentHistory,
  EnhanceSettings,
  FitMode,
  HeldRefusal,
  PageAppearance,
  PageViewMode,
  RecentFile,
  SavedSignature,
  SavedStamp,
  SearchResult,
  SidebarTab,
  TabRecord,
  ThemePreference,
  ToolSettings,
} from '../types'

/** Interface sizes and recent-file limits the preferences dialog offers. */
export const UI_SCALE_CHOICES = [1, 1.15, 1.3, 1.5, 1.75, 2] as const
export const RECENT_LIMIT_CHOICES = [0, 5, 10, 15, 20, 30] as const
export const CLIPBOARD_LIMIT = 20

export function appState() {
  const recentFilesLimit = persist.readRecentLimit()
  return {
    documents: [] as DocumentRecord[],
    tabs: [] as TabRecord[],
    activeTabId: null as string | null,
    currentTool: 'select',
    toolSettings: persist.readToolSettings() as ToolSettings,
    editingTextAnnotationId: null as string | null,
    signatures: persist.readSignatures() as SavedSignature[],
    sidebarVisible: true,
    sidebarTab: 'pages' as SidebarTab,
    sidebarWidth: persist.readSidebarWidth(),
    pageViewMode: persist.readPageViewMode() as PageViewMode,
    spreadView: persist.readFlag(KEYS.spreadView),
    pageAppearance: persist.readPageAppearance() as PageAppearance,
    printAsImage: persist.readFlag(KEYS.printAsImage),
    uiScale: persist.readUiScale(),
    themePreference: persist.readThemePreference() as ThemePreference,
    defaultZoom: persist.readDefaultZoom(),
    defaultFitMode: persist.readDefaultFit() as FitMode | null,
    skipSecurityWarnings: persist.readFlag(KEYS.skipSecurityWarnings),
    /** Kinds of security finding (their codes) the user chose not to be asked about again. */
    skippedSecurityFindings: persist.readSkippedSecurityFindings(),
    savedStamps: persist.readSavedStamps() as SavedStamp[],
    clipboardItems: persist.readClipboard() as ClipboardItem[],
    recentFiles: persist.readRecentFiles(recentFilesLimit) as RecentFile[],
    recentFilesLimit,
    searchQuery: '',
    searchResults: [] as SearchResult[],
    currentSearchIndex: 0,
    history: {} as Record<string, DocumentHistory>,
    pageEnhance: {} as Record<string, EnhanceSettings>,
    lastEnhancement: persist.readLastEnhancement(),
    heldBy: {} as Record<string, Record<string, string>>,
    heldRefusal: undefined as HeldRefusal | undefined,
    liveMarkup: {} as Record<string, true>,
    markupNotInFile: {} as Record<string, true>,
    checkedOutBy: {} as Record<string, string>,
    formTouched: {} as Record<string, Record<string, true>>,
    formLive: {} as Record<string, Record<string, string | boolean>>,
    formRemoteTick: 0,
    isFlatpak: false,
  }
}
