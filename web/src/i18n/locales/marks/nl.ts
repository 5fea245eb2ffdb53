/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    placeStamp:
      'Klik op de plek van de pagina waar de handtekening komt, of verplaats hem met de pijltoetsen en druk op Enter. Esc annuleert.',
    authorLabel: 'Uw naam op markeringen',
    authorHint:
      'Andere programma’s tonen hem als auteur van de markeringen die u maakt. Laat leeg om geen naam te geven.',
    changedElsewhere:
      'Een ander programma heeft {count} markering van dit document gewijzigd of verwijderd sinds het hier is opgeslagen. Die wijzigingen blijven behouden. | Een ander programma heeft {count} markeringen van dit document gewijzigd of verwijderd sinds het hier is opgeslagen. Die wijzigingen blijven behouden.',
  },
}

export default markTexts
