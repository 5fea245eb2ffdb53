import { afterEach, describe, expect, it, vi } from 'vitest'
import { registerActions } from '../../app/actions'
import { cropActions } from './cropActions'

describe('the crop action', () => {
  let unregister: (() => void) | null = null
  afterEach(() => unregister?.())

  it('from the menu enters crop mode; with the viewer report it hands over to page work', () => {
    const enterCropMode = vi.fn()
    const pageWork = vi.fn()
    unregister = registerActions({ crop: pageWork })
    const { crop } = cropActions(() => ({ enterCropMode }))
    crop()
    expect(enterCropMode).toHaveBeenCalledTimes(1)
    expect(pageWork).not.toHaveBeenCalled()
    const request = { margins: { left: 1, top: 2, right: 3, bottom: 4 }, pageNumbers: [2] }
    crop(request)
    expect(pageWork).toHaveBeenCalledWith(request)
    expect(enterCropMode).toHaveBeenCalledTimes(1)
    // Without a document shown there is no viewer: nothing happens.
    expect(() => cropActions(() => null).crop()).not.toThrow()
  })
})
