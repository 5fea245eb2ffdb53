/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'Impossible de savoir de quel paragraphe il s’agit. Essayez de sélectionner quelque part en son milieu.',
    paragraphTooLong:
      'Le texte ne tient plus dans l’espace du paragraphe : il lui faut {lines} ligne de plus. Raccourcissez-le, sinon le surplus dépassera la fin du paragraphe. | Le texte ne tient plus dans l’espace du paragraphe : il lui faut {lines} lignes de plus. Raccourcissez-le, sinon le surplus dépassera la fin du paragraphe.',
    editRemovesWords:
      'À l’enregistrement, les anciens mots sont retirés de la page et le nouveau texte prend leur place.',
    coverKeepsPicture:
      'Sous le nouveau texte se trouve une image incluse dans le contenu de la page : elle ne peut pas être retirée et reste dans le fichier sous le nouveau texte.',
    coverKeepsText:
      'Certains des anciens mots ne peuvent pas être retirés de la page (leur police ne donne pas de largeurs, ou ils font partie d’un dessin utilisé ailleurs) : ils restent dans le fichier sous le nouveau texte.',
  },
}

export default paragraphTexts
