/**
 * The shell's side of the annotation tools: the measuring-scale dialog and
 * its calibration steps, the signature dialog with the pending signature, and
 * the menu actions that open them. The window hands what is pending to the
 * viewer shown, which places it and says so (`signatureEvents.placed`).
 */
import { reactive, watch } from 'vue'
import { showError, showInfo, xfaGuard } from '../../shell/messages'
import { PRODUCT_NAME } from '../../product'
import type { AppStore } from '../../store/app'
import type { SavedSignature } from '../../store/types'
import { registerViewerTool } from '../../app/extensions'
import { toolLayerTools } from '../drawing/shapes'
import { stepStrokeWidth } from '../drawing/strokeWidth'
import { calibrationHooks } from '../measuring/calibration'
import { chooseSignatureStart } from '../signatures/signatures'
import { modalDialogOpen } from '../../components/typingTarget'

type T = (key: string, params?: Record<string, unknown>) => string
type SignatureTab = 'draw' | 'type' | 'upload' | 'saved'

export function createAnnotationTools(store: AppStore, t: T) {
  for (const tool of toolLayerTools) registerViewerTool(tool)
  const state = reactive({
    scale: { open: false, calibrationPts: null as number | null },
    signatures: {
      open: false,
      manageOnly: false,
      tab: 'draw' as SignatureTab,
      /** The signature the next press with the signature tool places (at most one). */
      pending: null as SavedSignature | null,
    },
  })

  function openScale(): void {
    state.scale.open = true
  }
  function closeScale(): void {
    state.scale.open = false
    state.scale.calibrationPts = null
  }
  function startCalibration(): void {
    closeScale()
    store.setTool('measure-calibrate')
    showInfo(t('measure.calibrateStart'), PRODUCT_NAME)
  }
  /** A calibration line of `length` page units was drawn. */
  function calibrated(length: number): void {
    state.scale.calibrationPts = length
    store.setTool('measure-distance')
    state.scale.open = true
  }

  calibrationHooks.lineDrawn = calibrated

  function manageSignatures(): void {
    if (xfaGuard(store.activeDocument)) return
    state.signatures.manageOnly = true
    state.signatures.open = true
  }

  // Choosing the signature tool: place what is pending, take the only saved
  // signature, or ask.
  const stopWatch = watch(
    () => store.currentTool,
    (tool) => {
      if (tool !== 'signature') return
      const start = chooseSignatureStart(state.signatures.pending, store.signatures)
      if (start.kind === 'pend') state.signatures.pending = start.signature
      else if (start.kind === 'dialog') {
        state.signatures.tab = start.tab
        state.signatures.manageOnly = false
        state.signatures.open = true
      }
    },
  )

  const signatureEvents = {
    save(signature: SavedSignature): void {
      if (!store.addSignature(signature)) showError(t('signature.saveFailed'))
      state.signatures.pending = state.signatures.manageOnly ? null : signature
    },
    selectExisting(signature: SavedSignature): void {
      state.signatures.pending = signature
    },
    deleteSignature(id: string): void {
      if (!store.deleteSignature(id)) showError(t('signature.saveFailed'))
    },
    close(): void {
      state.signatures.open = false
      if (!state.signatures.pending && !state.signatures.manageOnly) store.setTool('select')
      state.signatures.manageOnly = false
    },
    /** The viewer placed the pending signature. */
    placed(): void {
      state.signatures.pending = null
    },
  }

  // "[" and "]" step the stroke width of the freehand and arrow tools.
  function onKey(event: KeyboardEvent): void {
    if ((event.key !== '[' && event.key !== ']') || modalDialogOpen()) return
    if (store.currentTool !== 'freehand' && store.currentTool !== 'arrow') return
    const target = event.target as HTMLElement | null
    if (target && (/^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName) || target.isContentEditable))
      return
    event.preventDefault()
    const width = stepStrokeWidth(store.toolSettings.strokeWidth, event.key === '[' ? -1 : 1)
    store.setToolSettings({ strokeWidth: width })
  }
  document.addEventListener('keydown', onKey)

  const actions: Record<string, (arg?: unknown) => void> = {
    'measure-scale': () => openScale(),
    'manage-signatures': () => manageSignatures(),
  }

  return {
    state,
    actions,
    openScale,
    closeScale,
    startCalibration,
    calibrated,
    signatureEvents,
    stop(): void {
      stopWatch()
      document.removeEventListener('keydown', onKey)
    },
  }
}

export type AnnotationTools = ReturnType<typeof createAnnotationTools>
