/**
 * The question before a save replaces a file its owner marked read-only.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '« {name} » est en lecture seule. Le remplacer quand même par cet enregistrement ?',
      title: 'Fichier en lecture seule',
      replace: 'Remplacer',
      keep: 'Garder le fichier',
    },
  },
}

export default savingTexts
