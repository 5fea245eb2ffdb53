/**
 * The question before a save replaces a file its owner marked read-only.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '„{name}“ ist schreibgeschützt. Trotzdem durch diese Speicherung ersetzen?',
      title: 'Schreibgeschützte Datei',
      replace: 'Ersetzen',
      keep: 'Datei behalten',
    },
  },
}

export default savingTexts
