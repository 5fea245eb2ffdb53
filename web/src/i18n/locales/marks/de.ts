/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    stampCorner: 'Wo auf der Seite',
    corner_topLeft: 'Oben links',
    corner_topRight: 'Oben rechts',
    corner_bottomLeft: 'Unten links',
    corner_bottomRight: 'Unten rechts',
    authorLabel: 'Ihr Name auf Markierungen',
    authorHint:
      'Andere Programme zeigen ihn als Verfasser der Markierungen, die Sie anlegen. Leer lassen, um keinen anzugeben.',
    changedElsewhere:
      'Ein anderes Programm hat {count} Markierung dieses Dokuments geändert oder gelöscht, seit es hier gespeichert wurde. Seine Änderungen bleiben erhalten. | Ein anderes Programm hat {count} Markierungen dieses Dokuments geändert oder gelöscht, seit es hier gespeichert wurde. Seine Änderungen bleiben erhalten.',
  },
}

export default markTexts
