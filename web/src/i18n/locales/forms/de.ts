/**
 * Texts of the viewer's fillable fields and XFA forms. Each language's
 * catalogue spreads its own copy into its sections.
 */
const formTexts = {
  viewer: {
    formValuesNotWritten:
      'Es wurde nichts gespeichert: Der Wert im Feld {names} konnte nicht in das Formular dieser Datei geschrieben werden. | Es wurde nichts gespeichert: Die Werte in den Feldern {names} konnten nicht in das Formular dieser Datei geschrieben werden.',
    selectOption: '-- Auswählen --',
    signHere: 'Hier unterschreiben',
    calculationsNotWorkedOut:
      'Einige Summen in diesem Formular werden von Skripten berechnet, die Vellumo nicht ausführt; sie werden hier daher nicht aktualisiert. Prüfen Sie sie, bevor Sie sich darauf verlassen.',
    dismissNotice: 'Schließen',
  },
  xfa: {
    viewingNotice:
      'Dies ist ein Adobe-XFA-Formular. Sie können es lesen, ausfüllen, speichern und drucken, aber die Anmerkungs-, Bearbeitungs- und Seitenwerkzeuge gelten für diese Art von Dokument nicht.',
    computesValuesNotice:
      'Dieses Formular berechnet einige Werte selbst – eine Summe, eine Steuer, ein Fälligkeitsdatum. Vellumo kann das nicht, daher bleiben diese Felder unverändert. Prüfen Sie sie, bevor Sie es versenden.',
    noPagesToPrint: 'Dieses Formular hat keine Seiten zum Drucken ergeben.',
  },
}

export default formTexts
