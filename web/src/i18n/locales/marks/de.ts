/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    changedElsewhere:
      'Ein anderes Programm hat {count} Markierung dieses Dokuments geändert oder gelöscht, seit es hier gespeichert wurde. Seine Änderungen bleiben erhalten. | Ein anderes Programm hat {count} Markierungen dieses Dokuments geändert oder gelöscht, seit es hier gespeichert wurde. Seine Änderungen bleiben erhalten.',
  },
}

export default markTexts
