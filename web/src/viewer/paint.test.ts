import { afterEach, describe, expect, it, vi } from 'vitest'
import { afterNextPaint, paintLimit } from './paint'

describe('waiting for the screen', () => {
  afterEach(() => {
    vi.useRealTimers()
    vi.restoreAllMocks()
  })

  it('waits for a slow first frame in a shown page, and gives up soon in a hidden one', async () => {
    vi.useFakeTimers()
    const frames: FrameRequestCallback[] = []
    vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => frames.push(f))
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('visible')
    expect(paintLimit()).toBe(2000)
    let painted = false
    void afterNextPaint().then(() => (painted = true))
    await vi.advanceTimersByTimeAsync(800)
    expect(painted).toBe(false)
    frames.shift()!(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(painted).toBe(true)

    visibility.mockReturnValue('hidden')
    let gaveUp = false
    void afterNextPaint().then(() => (gaveUp = true))
    await vi.advanceTimersByTimeAsync(100)
    expect(gaveUp).toBe(true)
    vi.unstubAllGlobals()
  })
})
