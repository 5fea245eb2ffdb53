/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    changedElsewhere:
      'Un altro programma ha modificato o eliminato {count} segno di questo documento da quando è stato salvato qui. Le sue modifiche vengono mantenute. | Un altro programma ha modificato o eliminato {count} segni di questo documento da quando è stato salvato qui. Le sue modifiche vengono mantenute.',
  },
}

export default markTexts
