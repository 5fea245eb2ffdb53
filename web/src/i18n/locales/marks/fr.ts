/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    placeStamp:
      'Cliquez à l’endroit de la page où va la signature, ou déplacez-la avec les flèches et appuyez sur Entrée. Échap annule.',
    authorLabel: 'Votre nom sur les marques',
    authorHint:
      'Les autres programmes l’affichent comme auteur des marques que vous faites. Laissez vide pour n’en donner aucun.',
    changedElsewhere:
      'Un autre programme a modifié ou supprimé {count} marque de ce document depuis son enregistrement ici. Ses modifications sont conservées. | Un autre programme a modifié ou supprimé {count} marques de ce document depuis son enregistrement ici. Ses modifications sont conservées.',
  },
}

export default markTexts
