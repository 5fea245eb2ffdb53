import { describe, expect, it } from 'vitest'
import { answersYes } from './ask'

describe('answersYes', () => {
  it.each([
    ['a yes', () => Promise.resolve(true), true],
    ['a no', () => Promise.resolve(false), false],
    ['something other than a boolean', () => Promise.resolve('true' as unknown as boolean), false],
    ['a failed call', () => Promise.reject(new Error('no back end')), false],
  ])('%s', async (_, probe, expected) => {
    expect(await answersYes(probe)).toBe(expected)
  })
})
