/**
 * The question before a save replaces a file its owner marked read-only, and the
 * one when the words a person replaced could not be taken out of the file.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '„{name}“ ist schreibgeschützt. Trotzdem durch diese Speicherung ersetzen?',
      title: 'Schreibgeschützte Datei',
      replace: 'Ersetzen',
      keep: 'Datei behalten',
    },
    coveredText: {
      title: 'Ersetzte Wörter noch in der Datei',
      question:
        'Die ersetzten Wörter konnten nicht aus der Datei entfernt werden. Jetzt gespeichert, bleiben sie unter ihren Abdeckungen lesbar – beim Kopieren, Suchen und für Bildschirmleser. Trotzdem speichern oder das Dokument ungespeichert lassen, wie es ist?',
      saveAnyway: 'Trotzdem speichern',
      keep: 'Nicht speichern',
      notSaved:
        'Die ersetzten Wörter konnten nicht aus der Datei entfernt werden, daher wurde nichts geschrieben. Das Dokument bleibt, wie es ist.',
    },
  },
}

export default savingTexts
