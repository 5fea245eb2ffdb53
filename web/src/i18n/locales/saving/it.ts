/**
 * The question before a save replaces a file its owner marked read-only.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '«{name}» è di sola lettura. Sostituirlo comunque con questo salvataggio?',
      title: 'File di sola lettura',
      replace: 'Sostituisci',
      keep: 'Mantieni il file',
    },
  },
}

export default savingTexts
