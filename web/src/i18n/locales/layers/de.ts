/**
 * Texts of the viewer's layers: the text context menu, copying and links.
 * Each language's catalogue spreads its own copy into its sections.
 */
const layerTexts = {
  viewer: {
    selectedText: 'Ausgewählter Text',
    edit: 'Bearbeiten',
    editTextHint: 'Durch ein bearbeitbares Textfeld ersetzen',
    editParagraph: 'Ganzen Absatz bearbeiten',
    editParagraphHint:
      'Ersetzt den ganzen Absatz, sodass Ihr Text neu umbricht, statt über den Rand hinauszulaufen.',
    commentAction: 'Kommentar',
    commentActionHint: 'Eine Kommentarnotiz hinzufügen',
    copyToClipboard: 'In die Zwischenablage kopieren',
    notYet: 'In dieser Version von Vellumo noch nicht verfügbar.',
    copy: 'Kopieren',
    cut: 'Ausschneiden',
    paste: 'Einfügen',
    duplicate: 'Duplizieren',
    color: 'Farbe',
    applyToAllPages: 'Auf alle Seiten anwenden',
    opacity: 'Deckkraft',
  },
  clipboard: {
    itemsCount: 'Zwischenablage ({count})',
    clearAll: 'Alle löschen',
    empty: 'Keine Einträge in der Zwischenablage',
    emptyHint: 'Text auswählen und im Kontextmenü „In die Zwischenablage kopieren“ wählen',
    typeText: 'Text',
    typeAnnotation: 'Anmerkung',
    copyToSystem: 'In die System-Zwischenablage kopieren',
    justNow: 'Gerade eben',
    minutesAgo: 'vor {count} Min.',
    hoursAgo: 'vor {count} Std.',
    daysAgo: 'vor {count} T.',
  },
}

export default layerTexts
