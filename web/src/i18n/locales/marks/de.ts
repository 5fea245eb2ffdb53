/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    placeStamp:
      'Klicken Sie auf die Stelle der Seite, an die die Signatur kommt, oder verschieben Sie sie mit den Pfeiltasten und drücken Sie die Eingabetaste. Esc bricht ab.',
    authorLabel: 'Ihr Name auf Markierungen',
    authorHint:
      'Andere Programme zeigen ihn als Verfasser der Markierungen, die Sie anlegen. Leer lassen, um keinen anzugeben.',
    changedElsewhere:
      'Ein anderes Programm hat {count} Markierung dieses Dokuments geändert oder gelöscht, seit es hier gespeichert wurde. Seine Änderungen bleiben erhalten. | Ein anderes Programm hat {count} Markierungen dieses Dokuments geändert oder gelöscht, seit es hier gespeichert wurde. Seine Änderungen bleiben erhalten.',
  },
}

export default markTexts
