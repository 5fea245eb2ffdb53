/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    stampCorner: 'Où sur la page',
    corner_topLeft: 'En haut à gauche',
    corner_topRight: 'En haut à droite',
    corner_bottomLeft: 'En bas à gauche',
    corner_bottomRight: 'En bas à droite',
    authorLabel: 'Votre nom sur les marques',
    authorHint:
      'Les autres programmes l’affichent comme auteur des marques que vous faites. Laissez vide pour n’en donner aucun.',
    changedElsewhere:
      'Un autre programme a modifié ou supprimé {count} marque de ce document depuis son enregistrement ici. Ses modifications sont conservées. | Un autre programme a modifié ou supprimé {count} marques de ce document depuis son enregistrement ici. Ses modifications sont conservées.',
  },
}

export default markTexts
