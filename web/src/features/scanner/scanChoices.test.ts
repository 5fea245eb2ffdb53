import { describe, expect, it } from 'vitest'
import { offeredChoices, pickMode, pickResolution, pickSource, sourceLabelKey } from './scanChoices'

describe('scan choices', () => {
  it.each([
    [[100, 250, 400], 250],
    [[200, 400], 400],
    [[300, 600], 300],
  ])('a device offering %j moves 300 dpi to %i', (offered, picked) => {
    expect(pickResolution(300, offered)).toBe(picked)
  })

  it('hides a choice the device reports inactive and offers its own values or the built-in ones', () => {
    const o = offeredChoices([
      { name: 'source', active: false, values: ['Flatbed'] },
      { name: 'mode', active: true, values: ['Gray', 'Color'] },
      { name: 'resolution', active: true, values: ['75', 'x', '-1', '1200'] },
    ])
    expect(o).toEqual({ sources: [], modes: ['Gray', 'Color'], resolutions: [75, 1200] })
    expect(offeredChoices([]).resolutions).toEqual([150, 200, 300, 600])
  })

  it('prefers the flatbed and colour, else the first offered', () => {
    expect(pickSource('ADF', ['Automatic Document Feeder', 'Flat bed'])).toBe('Flat bed')
    expect(pickSource('ADF', ['Transparency'])).toBe('Transparency')
    expect(pickMode('Lineart', ['Gray', 'Colour'])).toBe('Colour')
    expect(pickMode('Color', [])).toBe('Color')
  })

  it.each([
    ['Flatbed', 'scanner.sourceFlatbed'],
    ['flat bed', 'scanner.sourceFlatbed'],
    ['ADF', 'scanner.sourceAdf'],
    ['Automatic Document Feeder', 'scanner.sourceAdf'],
    ['ADF Duplex', null],
  ])('labels the source %s', (source, key) => {
    expect(sourceLabelKey(source)).toBe(key)
  })
})
