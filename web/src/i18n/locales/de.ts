import type { MessageSchema } from './en'

const de: MessageSchema = {
  common: {
    cancel: 'Abbrechen',
    close: 'Schließen',
    ok: 'OK',
    save: 'Speichern',
    apply: 'Anwenden',
    delete: 'Löschen',
    remove: 'Entfernen',
    clear: 'Leeren',
    yes: 'Ja',
    no: 'Nein',
    error: 'Fehler',
    pages: 'Seiten',
    selectFiles: 'Dateien auswählen',
    download: 'Herunterladen',
    print: 'Drucken',
    export: 'Exportieren',
    retry: 'Erneut versuchen',
    maximize: 'Maximieren',
    restore: 'Wiederherstellen',
  },
  app: {
    saveFailed: {
      message:
        '„{name}“ konnte nicht gespeichert werden. Trotzdem schließen und Änderungen verwerfen?',
      title: 'Speichern fehlgeschlagen',
      closeAnyway: 'Trotzdem schließen',
    },
    flatten: {
      success: 'Dokument erfolgreich gespeichert und reduziert.',
    },
    updates: {
      managedExternally:
        'Updates für Vellumo werden über Ihren App-Store (z. B. Flathub) bereitgestellt. Aktualisieren Sie dort.',
      upToDate: 'Sie verwenden die neueste Version von Vellumo ({version}).',
      checkFailed:
        'Es kann nicht nach Updates gesucht werden. Bitte überprüfen Sie Ihre Internetverbindung.',
    },
    ocr: {
      viewerUnavailable: 'PDFViewer nicht verfügbar',
      gettingPage: 'Seite {page} wird abgerufen...',
      pageDataError: 'Die Daten von Seite {page} konnten nicht abgerufen werden',
      failed: 'OCR fehlgeschlagen: {error}',
    },
    compression: {
      complete:
        'Komprimierung abgeschlossen!\n\nOriginal: {original}\nKomprimiert: {compressed}\nUm {savings} % verkleinert\n\nGespeichert unter: {path}',
    },
    encrypt: {
      success: 'Dokument mit Passwortschutz gespeichert.',
    },
    password: {
      incorrect: 'Falsches Passwort. Bitte versuchen Sie es erneut.',
      decryptFailed: 'Entschlüsselung fehlgeschlagen: {error}',
    },
    errors: {
      openFile: 'Fehler beim Öffnen der Datei: {error}',
      addPages: 'Seiten konnten nicht hinzugefügt werden: {error}',
      saveFile: 'Fehler beim Speichern der Datei: {error}',
      saveFlattened: 'Fehler beim Speichern der reduzierten Datei: {error}',
      print: 'Fehler beim Drucken: {error}',
      loadMetadata: 'Fehler beim Laden der Dokument-Metadaten: {error}',
      saveMetadata: 'Fehler beim Speichern der Dokument-Metadaten: {error}',
      scanToPdf: 'PDF konnte nicht aus dem Scan erstellt werden: {error}',
      saveCompressed: 'Das komprimierte Dokument konnte nicht gespeichert werden: {error}',
      crop: 'Zuschneiden fehlgeschlagen: {error}',
      encrypt: 'Das Dokument konnte nicht verschlüsselt werden: {error}',
      loadPdf: 'PDF konnte nicht geladen werden: {error}',
      sanitize: 'PDF konnte nicht bereinigt werden: {error}',
    },
    redact: {
      none: 'Es gibt keine Schwärzungsmarkierungen zum Anwenden. Markieren Sie zuerst Bereiche mit dem Schwärzungswerkzeug.',
      confirm:
        '{count} Schwärzungsmarkierung(en) auf {pages} Seite(n) dauerhaft anwenden?\n\nDer Inhalt unter jeder Markierung wird aus dem Dokument entfernt und kann nicht wiederhergestellt werden. Seiten mit Schwärzungen werden in reduzierte Bilder umgewandelt, und interaktive Elemente auf diesen Seiten (Links, Formularfelder) werden entfernt.\n\nBearbeiten → Rückgängig nimmt dies zurück, bis Sie speichern. Nach dem Speichern ist der Inhalt endgültig aus der Datei entfernt; schließen Sie ohne zu speichern, um das Original zu behalten.',
      error: 'Fehler beim Anwenden der Schwärzungen: {error}',
      unapplied:
        'Dieses Dokument enthält {count} nicht angewendete Schwärzungsmarkierung(en). Solange sie nicht angewendet sind, verdecken sie den Inhalt nur optisch — die Daten darunter bleiben in der Datei und können extrahiert werden.\n\nJetzt vor dem Speichern dauerhaft anwenden?',
      confirmTitle: 'Schwärzungen anwenden',
      saveWithout: 'Ohne Anwenden speichern',
    },
    repair: {
      offerTitle: 'Beschädigtes Dokument',
      offerMessage:
        '„{name}“ konnte nicht geöffnet werden — sein interner Index scheint beschädigt zu sein. Vellumo kann versuchen, eine Kopie zu reparieren und stattdessen diese zu öffnen. Ihre Originaldatei wird nicht verändert.',
      repairAndOpen: 'Reparieren und öffnen',
      repair: 'Reparieren',
      confirmTitle: 'Dokument reparieren',
      confirmMessage:
        'Den internen Index dieses Dokuments neu aufbauen? So lassen sich Inhalte wiederherstellen, die leer erscheinen oder fehlen. Die reparierte Fassung wird nicht automatisch gespeichert, sodass Sie sie prüfen können, bevor Sie sie behalten.',
      done: 'Dokument repariert — {pages} Seite(n) wiederhergestellt. Prüfen Sie, ob alles stimmt, und speichern Sie dann.',
      donePartial:
        'Dokument repariert, aber nur {pages} von {before} Seite(n) konnten wiederhergestellt werden. Prüfen Sie es vor dem Speichern und behalten Sie Ihre Originaldatei.',
      openedRepaired:
        'Eine reparierte Kopie wurde geöffnet — {pages} Seite(n) wiederhergestellt. Ihre Originaldatei ist unverändert.',
      failed: 'Das Dokument konnte nicht repariert werden: {error}',
      unavailable:
        'Zum Reparieren von Dokumenten wird qpdf benötigt, das nicht gefunden wurde. Installieren Sie qpdf und versuchen Sie es erneut.',
    },
    drop: {
      hint: 'Zum Öffnen ablegen',
      notPdf:
        'Nur PDFs und Bilder können durch Ablegen hier geöffnet werden. Nicht geöffnet: {names}',
    },
  },
  welcome: {
    tagline: 'Ein moderner PDF-Editor für Linux',
    openPdf: 'PDF öffnen',
    openPdfHint: 'Ein vorhandenes Dokument öffnen',
    newBlank: 'Neues leeres Dokument',
    newBlankHint:
      'Mit einer leeren Seite beginnen — Formulare erstellen, Text und Bilder hinzufügen',
    mergePdfs: 'PDFs zusammenführen',
    mergePdfsHint: 'Mehrere Dateien kombinieren',
    features: {
      viewNavigate: 'PDFs anzeigen und durchblättern',
      addText: 'Text und Anmerkungen hinzufügen',
      drawHighlight: 'Zeichnen und hervorheben',
      mergeSplit: 'Seiten zusammenführen und teilen',
    },
    toOpenFile: 'zum Öffnen einer Datei',
  },
  metadata: {
    title: 'Dokument-Metadaten',
    headerDescription: 'Dokumenteigenschaften und Metadaten bearbeiten.',
    titleLabel: 'Titel',
    titlePlaceholder: 'Titel des Dokuments',
    author: 'Autor',
    authorPlaceholder: 'Name des Autors',
    subject: 'Thema',
    subjectPlaceholder: 'Thema des Dokuments',
    keywords: 'Stichwörter',
    keywordsPlaceholder: 'Stichwörter, durch Kommas getrennt',
    creatorApplication: 'Erstellt mit',
    creatorPlaceholder: 'Anwendung, mit der das Dokument erstellt wurde',
    producerLabel: 'PDF-Erzeuger:',
    createdLabel: 'Erstellt:',
    modifiedLabel: 'Geändert:',
    unknown: 'Unbekannt',
  },
}

export default de
