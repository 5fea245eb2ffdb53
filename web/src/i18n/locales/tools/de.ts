/** Texts of the annotation tools: stamps, links, redaction and crop marks, measuring and signatures. */
const toolTexts = {
  viewer: {
    selectStamp: 'Stempel auswählen',
    yourStamps: 'Ihre Stempel',
    removeStamp: 'Stempel entfernen',
    customStamp: 'Eigener…',
    createCustomStamp: 'Eigenen Stempel erstellen',
    customStampTextLabel: 'Text (mehrere Zeilen möglich):',
    customStampPlaceholder: 'Stempeltext eingeben…\nEingabetaste für neue Zeilen',
    customStampColorLabel: 'Farbe:',
    back: 'Zurück',
    createStamp: 'Stempel erstellen',
    enterUrl: 'URL eingeben:',
    addLink: 'Link hinzufügen',
    linkRefused:
      'Verlinkt werden können nur Webadressen (http, https) und E-Mail-Adressen (mailto) ohne Leerzeichen.',
    redactionNotice:
      'Schwärzungsmarkierungen verdecken den Inhalt nur auf dem Bildschirm. Er bleibt in der Datei, bis Sie die Schwärzungen anwenden.',
    cropHint: 'Ziehen Sie die Kanten, um den Zuschnitt festzulegen',
    cropThisPage: 'Diese Seite zuschneiden',
    cropAllPages: 'Alle Seiten zuschneiden',
    cropArea: 'Zuschnittbereich (Pfeiltasten verschieben ihn, mit Umschalt um 10)',
    cropHandle: 'Zuschnittkante (Pfeiltasten verschieben sie, mit Umschalt um 10)',
    editComment: 'Kommentar bearbeiten',
    addComment: 'Kommentar hinzufügen',
    addNote: 'Notiz hinzufügen',
    stickyNoteHint: 'Haftnotiz — klicken Sie irgendwo, um eine Notiz ohne Textauswahl zu setzen.',
    commentPlaceholder: 'Kommentar eingeben…',
    ctrlEnterToSave: 'Strg+Eingabe zum Speichern',
    update: 'Aktualisieren',
    viewComment: 'Kommentar anzeigen',
  },
  sections: {
    measure: {
      scaleTitle: 'Messmaßstab',
      current: 'In Verwendung: {scale}',
      preset: 'Ein Standardmaßstab',
      custom: 'Ein eigener Maßstab',
      onPaper: 'Auf Papier',
      onPaperEquals: 'auf Papier sind',
      inReality: 'In Wirklichkeit',
      drawToCalibrate: 'Linie zum Kalibrieren zeichnen…',
      calibrateHint:
        'Zeichnen Sie entlang eines bekannten Maßes, etwa einer mit 4,5 m bemaßten Wand. Am besten für gescannte Pläne.',
      calibrateStart: 'Ziehen Sie eine Linie entlang eines Objekts, dessen Länge Sie kennen.',
      calibrateAsk: 'Wie lang ist die gezeichnete Linie in Wirklichkeit?',
      knownLength: 'Tatsächliche Länge',
      note: 'Jede Messung behält den Maßstab, mit dem sie erstellt wurde; eine Änderung betrifft nur neue Messungen.',
      useScale: 'Diesen Maßstab verwenden',
    },
    signature: {
      title: 'Unterschriften',
      draw: 'Zeichnen',
      type: 'Tippen',
      upload: 'Hochladen',
      savedCount: 'Gespeichert ({count})',
      nameLabel: 'Name der Unterschrift (optional)',
      namePlaceholder: 'Meine Unterschrift',
      defaultName: 'Unterschrift {n}',
      typeNameLabel: 'Geben Sie Ihren Namen ein',
      typePlaceholder: 'Erika Mustermann',
      typeHint: 'Geben Sie oben Ihren Namen ein, um Stilvarianten zu sehen',
      saveSignature: 'Unterschrift speichern',
      uploadHint:
        'Unterschriftsbild aus einer Datei importieren (PNG, JPG, GIF — ein PNG mit transparentem Hintergrund eignet sich am besten)',
      removeBackground: 'Weißen Hintergrund entfernen',
      chooseImage: 'Bild auswählen…',
      emptyMessage:
        'Keine gespeicherten Unterschriften. Zeichnen oder tippen Sie eine, um zu beginnen!',
      use: 'Verwenden',
      unreadablePicture:
        'Dieses Bild kann nicht gelesen werden. Verwenden Sie eine PNG-, JPEG-, GIF-, BMP- oder WebP-Datei.',
      saveFailed:
        'Die Unterschriften konnten nicht gespeichert werden; die Änderung gilt nur bis zum Beenden des Programms.',
    },
  },
}

export default toolTexts
