const officeTexts = {
  share: {
    banner: {
      connected: 'Mit {office} verbunden als {name}',
      hostingNamed: 'Gastgeber von {office}',
      hosting: 'Gastgeber des Büros',
      computers: 'Keine Computer verbunden | 1 Computer verbunden | {count} Computer verbunden',
      open: 'Bürofreigabe öffnen',
    },
    checkout: {
      editorsOnly:
        'Nur Bearbeiter können die Seiten von Bürodokumenten ändern. Ihre Änderung wurde rückgängig gemacht; mit „Speichern unter“ behalten Sie eine eigene Kopie, die Sie ändern können.',
      busy: '{name} ändert gerade die Seiten dieses Dokuments. Sie können es lesen, bis gespeichert wurde.',
      newer:
        'Im Büro gibt es eine neuere Fassung dieses Dokuments. Es wurde neu geöffnet; nehmen Sie Ihre Änderung noch einmal vor.',
      newerBy:
        '{name} hat eine neuere Fassung dieses Dokuments gespeichert. Es wurde neu geöffnet; nehmen Sie Ihre Änderung noch einmal vor.',
      lapsed: 'Dieses Dokument ist nicht mehr für Sie ausgecheckt.',
      mine: 'Für Sie ausgecheckt, um die Seiten zu ändern. Speichern Sie, um es dem Büro zurückzugeben.',
      theirs: '{name} ändert die Seiten. Sie können dieses Dokument lesen, bis gespeichert wird.',
    },
    markup: {
      alreadyShared:
        'Ihre Markierungen sind bereits im Büro: Alle sehen sie, während Sie sie anbringen.',
      busy: '{name} bearbeitet dies gerade.',
      viewersCannot:
        'Betrachter können Bürodokumente lesen, aber nicht markieren. Mit „Speichern unter“ behalten Sie eine eigene Kopie.',
      stale: 'Jemand hat dies im selben Moment geändert; dessen Fassung wurde behalten.',
      staleBy: '{name} hat dies im selben Moment geändert; diese Fassung wurde behalten.',
      invalid: 'Diese Markierung konnte nicht geteilt werden.',
      tooLarge: 'Dieses Element ist zu groß, um es mit dem Büro zu teilen.',
    },
    library: {
      tabTooltip: '{path} in der Bibliothek des Büros {office}',
      editorsOnly:
        'Nur ein Bearbeiter kann Dokumente in der Bürobibliothek hinzufügen oder ersetzen.',
      openFailed: 'Das Dokument konnte nicht geöffnet werden: {error}',
      added:
        '{name} ist jetzt in der Bibliothek des Büros {office}. Beim Speichern geht es an das Büro.',
      addFailed: 'Das Dokument konnte nicht zum Büro hinzugefügt werden: {error}',
      saveFailedTitle: 'Nicht im Büro gespeichert',
      saveCopyInstead: 'Stattdessen eine eigene Kopie speichern?',
      saveCopy: 'Kopie speichern…',
      changedWhileEditing:
        '{name} wurde im Büro geändert, während Sie ungespeicherte Änderungen haben. Speichern wird jetzt abgelehnt; speichern Sie eine eigene Kopie, um Ihre Arbeit zu behalten.',
      changedWhileEditingBy:
        '{by} hat eine neue Fassung von {name} gespeichert, während Sie ungespeicherte Änderungen haben. Speichern wird jetzt abgelehnt; speichern Sie eine eigene Kopie, um Ihre Arbeit zu behalten.',
      stale:
        'Jemand hat dieses Dokument am {when} auf dem Host geändert, nachdem Sie es geöffnet hatten.',
      staleBy:
        '{name} hat am {when} eine neuere Fassung dieses Dokuments gespeichert, nachdem Sie es geöffnet hatten.',
      notFound: 'Dieses Dokument ist nicht mehr in der Bürobibliothek.',
      missing: 'Der Ordner {folder} der Bürobibliothek ist nicht da. Ist das Laufwerk verbunden?',
      none: 'Der Host hat noch keinen Ordner als Bürobibliothek freigegeben.',
      notPdf: 'Nur PDF-Dokumente können in die Bürobibliothek.',
      otherOffice:
        'Dieses Dokument stammt aus dem Büro {office}, nicht aus dem Büro, mit dem dieser Computer jetzt verbunden ist; es wurde daher nicht gesendet.',
    },
    history: {
      copyName: '{name} (Fassung {version}).pdf',
      gone: 'Fassung {version} wird nicht mehr aufbewahrt.',
    },
    forms: {
      heldBy: '{name} füllt dieses Feld gerade aus.',
    },
  },
}

export default officeTexts
