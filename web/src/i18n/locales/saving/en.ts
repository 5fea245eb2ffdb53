/**
 * The question before a save replaces a file its owner marked read-only, and the
 * one when the words a person replaced could not be taken out of the file.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '“{name}” is marked read-only. Replace it with this save anyway?',
      title: 'Read-Only File',
      replace: 'Replace',
      keep: 'Keep the File',
    },
    coveredText: {
      title: 'Replaced Words Still in the File',
      question:
        'The words you replaced could not be taken out of the file. Saved now, they stay readable under their covers to copying, search and screen readers. Save anyway, or keep the document as it is, not saved?',
      saveAnyway: 'Save Anyway',
      keep: 'Don’t Save',
      notSaved:
        'The words you replaced could not be taken out of the file, so nothing was written. The document is kept as it is.',
    },
  },
}

export default savingTexts
