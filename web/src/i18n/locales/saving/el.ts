/**
 * The question before a save replaces a file its owner marked read-only.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question:
        'Το «{name}» είναι μόνο για ανάγνωση. Να αντικατασταθεί παρ’ όλα αυτά με αυτή την αποθήκευση;',
      title: 'Αρχείο μόνο για ανάγνωση',
      replace: 'Αντικατάσταση',
      keep: 'Διατήρηση του αρχείου',
    },
  },
}

export default savingTexts
