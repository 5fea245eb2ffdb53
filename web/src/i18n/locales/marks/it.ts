/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    placeStamp:
      'Fare clic sul punto della pagina in cui va la firma, oppure spostarla con le frecce e premere Invio. Esc annulla.',
    authorLabel: 'Il tuo nome sui segni',
    authorHint:
      'Gli altri programmi lo mostrano come autore dei segni che fai. Lascia vuoto per non indicarne nessuno.',
    changedElsewhere:
      'Un altro programma ha modificato o eliminato {count} segno di questo documento da quando è stato salvato qui. Le sue modifiche vengono mantenute. | Un altro programma ha modificato o eliminato {count} segni di questo documento da quando è stato salvato qui. Le sue modifiche vengono mantenute.',
  },
}

export default markTexts
