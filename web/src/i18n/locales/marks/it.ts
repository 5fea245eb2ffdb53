/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    stampCorner: 'Dove nella pagina',
    corner_topLeft: 'In alto a sinistra',
    corner_topRight: 'In alto a destra',
    corner_bottomLeft: 'In basso a sinistra',
    corner_bottomRight: 'In basso a destra',
    authorLabel: 'Il tuo nome sui segni',
    authorHint:
      'Gli altri programmi lo mostrano come autore dei segni che fai. Lascia vuoto per non indicarne nessuno.',
    changedElsewhere:
      'Un altro programma ha modificato o eliminato {count} segno di questo documento da quando è stato salvato qui. Le sue modifiche vengono mantenute. | Un altro programma ha modificato o eliminato {count} segni di questo documento da quando è stato salvato qui. Le sue modifiche vengono mantenute.',
  },
}

export default markTexts
