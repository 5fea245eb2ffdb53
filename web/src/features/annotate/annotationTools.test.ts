import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'

const calls: Array<[string, unknown]> = []
vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: async (name: string, args?: unknown) => {
    calls.push([name, args])
    return null
  },
  listen: vi.fn(),
}))

const { createAnnotationTools } = await import('./annotationTools')
const { useAppStore } = await import('../../store/app')

const t = (key: string) => key
const sig = (id: string) => ({
  id,
  name: id,
  imageData: 'data:image/png;base64,',
  createdAt: new Date(0),
})
const messages = () =>
  calls
    .filter(([n]) => n === 'plugin:dialog|message')
    .map(([, a]) => (a as { message: string }).message)

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  calls.length = 0
})

describe('choosing the signature tool', () => {
  it.each([
    ['none saved', 0, true, 'draw', false],
    ['one saved', 1, false, 'draw', true],
    ['two saved', 2, true, 'saved', false],
  ])('with %s', async (_, count, opens, tab, pends) => {
    const store = useAppStore()
    store.signatures = [sig('a'), sig('b')].slice(0, count)
    const tools = createAnnotationTools(store, t)
    store.setTool('signature')
    await nextTick()
    expect(tools.state.signatures.open).toBe(opens)
    if (opens) expect(tools.state.signatures.tab).toBe(tab)
    expect(tools.state.signatures.pending?.id ?? null).toBe(pends ? 'a' : null)
  })

  it('closing without a choice returns to "select"; closing the manager leaves the tool', async () => {
    const store = useAppStore()
    const tools = createAnnotationTools(store, t)
    store.setTool('signature')
    await nextTick()
    tools.signatureEvents.close()
    expect(store.currentTool).toBe('select')

    store.setTool('rectangle')
    tools.actions['manage-signatures']()
    expect(tools.state.signatures).toMatchObject({ open: true, manageOnly: true })
    tools.signatureEvents.save(sig('m'))
    tools.signatureEvents.close()
    expect(store.currentTool).toBe('rectangle')
    expect(tools.state.signatures.pending).toBeNull()
    expect(store.signatures.map((s) => s.id)).toEqual(['m'])
  })

  it('a list that cannot be stored is shown, and stays changed for the run', () => {
    const store = useAppStore()
    const tools = createAnnotationTools(store, t)
    const setItem = vi.spyOn(localStorage, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    vi.spyOn(console, 'error').mockImplementation(() => {})
    try {
      tools.signatureEvents.save(sig('big'))
    } finally {
      setItem.mockRestore()
    }
    expect(messages()).toEqual(['signature.saveFailed'])
    expect(store.signatures.map((s) => s.id)).toEqual(['big'])
    expect(tools.state.signatures.pending?.id).toBe('big')
  })
})

describe('calibration', () => {
  it('runs from the dialog to a line and back to the dialog', () => {
    const store = useAppStore()
    const tools = createAnnotationTools(store, t)
    tools.actions['measure-scale']()
    expect(tools.state.scale).toEqual({ open: true, calibrationPts: null })
    tools.startCalibration()
    expect(tools.state.scale.open).toBe(false)
    expect(store.currentTool).toBe('measure-calibrate')
    expect(messages()).toEqual(['measure.calibrateStart'])
    tools.calibrated(100)
    expect(tools.state.scale).toEqual({ open: true, calibrationPts: 100 })
    expect(store.currentTool).toBe('measure-distance')
    tools.closeScale()
    expect(tools.state.scale).toEqual({ open: false, calibrationPts: null })
    expect(store.currentTool).toBe('measure-distance')
  })
})

describe('the stroke width keys', () => {
  it.each([
    ['freehand', ']', 2, 3],
    ['arrow', '[', 2, 1.5],
    ['freehand', '[', 5, 4],
    ['rectangle', ']', 2, 2],
  ])('with %s, "%s" from %d gives %d', (tool, key, from, to) => {
    const store = useAppStore()
    const tools = createAnnotationTools(store, t)
    store.setToolSettings({ strokeWidth: from })
    store.setTool(tool)
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
    tools.stop()
    expect(store.toolSettings.strokeWidth).toBe(to)
  })

  it('are ignored while typing in a field', () => {
    const store = useAppStore()
    const tools = createAnnotationTools(store, t)
    store.setTool('freehand')
    const input = document.createElement('input')
    document.body.append(input)
    input.dispatchEvent(new KeyboardEvent('keydown', { key: ']', bubbles: true }))
    tools.stop()
    input.remove()
    expect(store.toolSettings.strokeWidth).toBe(2)
  })
})
