import { describe, expect, it } from 'vitest'
import { writeFailureText } from './writeFailure'

const t = (key: string) => `<${key}>`

describe('writeFailureText', () => {
  it.each([
    [
      'Failed to save file: Failed to write file: Read-only file system',
      '<app.errors.writeReadOnly>',
    ],
    ['Failed to write file: The file is read-only', '<app.errors.writeFileReadOnly>'],
    ['Failed to write file: Permission denied', '<app.errors.writePermission>'],
    ['Failed to write file: No space left on device', '<app.errors.writeNoSpace>'],
    ['Failed to write file: No such file or directory', '<app.errors.writeNoFolder>'],
    ['Error saving file: something else', 'something else'],
  ])('%s', (raw, shown) => {
    expect(writeFailureText(raw, t)).toBe(shown)
  })
})
