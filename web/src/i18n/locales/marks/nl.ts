/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    changedElsewhere:
      'Een ander programma heeft {count} markering van dit document gewijzigd of verwijderd sinds het hier is opgeslagen. Die wijzigingen blijven behouden. | Een ander programma heeft {count} markeringen van dit document gewijzigd of verwijderd sinds het hier is opgeslagen. Die wijzigingen blijven behouden.',
  },
}

export default markTexts
