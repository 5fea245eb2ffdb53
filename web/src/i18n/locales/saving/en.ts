/**
 * The question before a save replaces a file its owner marked read-only.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '“{name}” is marked read-only. Replace it with this save anyway?',
      title: 'Read-Only File',
      replace: 'Replace',
      keep: 'Keep the File',
    },
  },
}

export default savingTexts
