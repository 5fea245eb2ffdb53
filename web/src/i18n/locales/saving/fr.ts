/**
 * The question before a save replaces a file its owner marked read-only, and the
 * one when the words a person replaced could not be taken out of the file.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '« {name} » est en lecture seule. Le remplacer quand même par cet enregistrement ?',
      title: 'Fichier en lecture seule',
      replace: 'Remplacer',
      keep: 'Garder le fichier',
    },
    coveredText: {
      title: 'Mots remplacés encore dans le fichier',
      question:
        'Les mots que vous avez remplacés n’ont pas pu être retirés du fichier. Enregistrés maintenant, ils restent lisibles sous leurs caches pour la copie, la recherche et les lecteurs d’écran. Enregistrer quand même, ou garder le document tel quel, sans l’enregistrer ?',
      saveAnyway: 'Enregistrer quand même',
      keep: 'Ne pas enregistrer',
      notSaved:
        'Les mots que vous avez remplacés n’ont pas pu être retirés du fichier : rien n’a été écrit. Le document reste tel quel.',
    },
  },
}

export default savingTexts
