/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    stampCorner: 'Waar op de pagina',
    corner_topLeft: 'Linksboven',
    corner_topRight: 'Rechtsboven',
    corner_bottomLeft: 'Linksonder',
    corner_bottomRight: 'Rechtsonder',
    authorLabel: 'Uw naam op markeringen',
    authorHint:
      'Andere programma’s tonen hem als auteur van de markeringen die u maakt. Laat leeg om geen naam te geven.',
    changedElsewhere:
      'Een ander programma heeft {count} markering van dit document gewijzigd of verwijderd sinds het hier is opgeslagen. Die wijzigingen blijven behouden. | Een ander programma heeft {count} markeringen van dit document gewijzigd of verwijderd sinds het hier is opgeslagen. Die wijzigingen blijven behouden.',
  },
}

export default markTexts
