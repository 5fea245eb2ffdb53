/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'Impossible de savoir de quel paragraphe il s’agit. Essayez de sélectionner quelque part en son milieu.',
    paragraphTooLong:
      'Le texte ne tient plus dans l’espace du paragraphe : il lui faut {lines} ligne de plus. Raccourcissez-le, sinon le surplus dépassera la fin du paragraphe. | Le texte ne tient plus dans l’espace du paragraphe : il lui faut {lines} lignes de plus. Raccourcissez-le, sinon le surplus dépassera la fin du paragraphe.',
    editKeepsWords:
      'Les anciens mots restent dans le fichier pour la copie et la recherche. Pour les supprimer, utilisez le caviardage.',
  },
}

export default paragraphTexts
