import layerTexts from './layers/de'
import type { MessageSchema } from './en'
import windowTexts from './window/de'
import toolTexts from './tools/de'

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
    unavailable: {
      notYet: '{feature} ist in dieser Version von Vellumo noch nicht verfügbar.',
      newDocument: 'Neues leeres Dokument',
      mergePdfs: 'PDFs zusammenführen',
      imagesToPdf: 'Ein PDF aus Bildern erstellen',
      print: 'Drucken',
      preferences: 'Einstellungen',
      findReplace: 'Suchen und Ersetzen',
    },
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
      notPdf:
        '„{name}“ konnte nicht geöffnet werden: Es ist keine PDF-Datei oder so beschädigt, dass sie sich nicht reparieren lässt.',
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
    closeFailed:
      'Vellumo konnte das Schließen nicht abschließen: {error}\n\nDas Fenster bleibt geöffnet, damit keine Arbeit verloren geht.',
    protection: {
      title: 'Passwortgeschütztes Dokument',
      question:
        '„{name}“ wurde mit einem Passwort geöffnet. Ohne das Passwort speichern? Dann könnte jeder die gespeicherte Datei öffnen.',
      saveUnprotected: 'Ohne Passwort speichern',
      keepPassword: 'Passwort beibehalten',
      failed: 'Die gespeicherte Datei konnte nicht mit ihrem Passwort geschützt werden: {error}',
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
  header: {
    open: 'Öffnen',
    searchPlaceholder: 'Suchen...',
    noResults: '0 Treffer',
    previousResult: 'Vorheriger Treffer',
    nextResult: 'Nächster Treffer',
    clearSearch: 'Suche leeren',
    closeTab: 'Tab schließen',
  },
  saveConfirm: {
    title: 'Ungespeicherte Änderungen',
    singleMessage: '"{name}" hat ungespeicherte Änderungen.',
    multipleMessage: '{count} Dokumente haben ungespeicherte Änderungen.',
    question: 'Änderungen vor dem Schließen speichern?',
    dontSave: 'Nicht speichern',
  },
  fileNotFound: {
    title: 'Datei nicht zugänglich',
    message: 'Die Datei "{name}" konnte nicht geöffnet werden.',
    flatpakInfo:
      '<strong>Hinweis:</strong> Als Flatpak sind zuletzt verwendete Dateien aus früheren Sitzungen wegen der Sicherheitsbeschränkungen der Sandbox möglicherweise nicht zugänglich. Bitte wählen Sie die Datei mit <em>Datei → Öffnen</em> erneut aus.',
    movedOrDeleted: 'Sie wurde möglicherweise verschoben, umbenannt oder gelöscht.',
    removedFromRecent: 'Diese Datei wurde aus der Liste der zuletzt verwendeten Dateien entfernt.',
  },
  passwordPrompt: {
    title: 'Passwort erforderlich',
    fileLabelPrefix: 'Die Datei',
    protectedSuffix: 'ist passwortgeschützt. Bitte geben Sie das Passwort ein, um sie zu öffnen.',
    password: 'Passwort',
    enterPasswordPlaceholder: 'Passwort eingeben',
    showPassword: 'Passwort anzeigen',
    hidePassword: 'Passwort verbergen',
    open: 'Öffnen',
    enterPasswordError: 'Bitte geben Sie ein Passwort ein',
  },
  security: {
    contentTitleFiles: 'Dieses PDF enthält eingebettete Dateien',
    contentTitleBoth: 'Dieses PDF enthält aktive Inhalte und eingebettete Dateien',
    explanationFiles:
      'Dieses Dokument trägt andere Dateien in sich. Vellumo öffnet sie nie; dieser Hinweis betrifft, was sie anderswo geöffnet tun könnten, und ob sie in der Datei bleiben sollen.',
    title: 'Sicherheitshinweis',
    contentTitle: 'Dieses PDF enthält aktive Inhalte',
    explanation:
      'Dieses Dokument enthält Skripte oder Aktionen, die ein PDF-Reader ausführen könnte. Vellumo führt sie nie aus; dieser Hinweis betrifft, was die Datei in anderen Readern tun könnte und ob sie darin bleiben sollen.',
    noteLabel: 'Hinweis:',
    featureNote:
      '"Unverändert öffnen" lässt das Dokument unverändert, sodass die Berechnungen eines Formulars in anderen Readern weiter funktionieren. "Bereinigt öffnen" entfernt Skripte und Aktionen; das Formular bleibt ausfüllbar.',
    detectedLabel: 'Was gefunden wurde:',
    riskLabel: 'RISIKO {level}',
    level_high: 'HOCH',
    level_medium: 'MITTEL',
    level_low: 'NIEDRIG',
    rememberChoice: 'Bei ähnlichen Dateien nicht mehr fragen (im Menü Bearbeiten änderbar)',
    openSanitized: 'Bereinigt öffnen',
    openWithScripts: 'Unverändert öffnen',
    uncheckedTitle: 'Dieses PDF konnte nicht auf aktive Inhalte geprüft werden',
    uncheckedExplanation:
      'Vellumo konnte dieses Dokument nicht nach Skripten oder Aktionen durchsuchen ({error}); es kann also welche enthalten. Vellumo führt sie nie aus. Öffnen Sie es nur, wenn Sie der Herkunft vertrauen; "Bereinigt öffnen" entfernt alle gefundenen.',
    threat: {
      document_script: 'Automatisches Skript',
      launch: 'Startaktion',
      field_script: 'Formularfeld-Skript',
      submit_form: 'Formularversand',
      import_data: 'Datenimport',
      embedded_files: 'Eingebettete Dateien',
      xfa_scripts: 'XFA-Formular mit Skripten',
      other_script: 'Nicht zugeordnetes Skript',
      form_formatting: 'Formularformatierung',
      xfa: 'XFA-Formular',
      auto_open: 'Öffnungsaktion',
    },
    threatHint: {
      document_script:
        'Läuft von selbst, wenn das Dokument oder eine Seite geöffnet, geschlossen, gespeichert oder gedruckt wird.',
      launch: 'Kann andere Programme auf Ihrem Computer starten.',
      field_script:
        'Läuft, wenn ein Feld ausgefüllt oder etwas angeklickt wird, und tut mehr als die übliche Formatierung.',
      submit_form: 'Kann das, was Sie ins Formular eingeben, an einen Server senden.',
      import_data: 'Kann Daten von anderswo in das Formular laden.',
      embedded_files: 'Enthält andere Dateien, darunter möglicherweise Programme.',
      xfa_scripts: 'Ein Adobe-XFA-Formular, dessen Layout Skripte enthält.',
      other_script: 'Ein Skript, das keiner Seite, keinem Feld und keinem Link zugeordnet ist.',
      form_formatting:
        'Übliche Formatierung von Datum, Zahlen und Summen in Formularfeldern, nur mit den eingebauten Funktionen von Acrobat.',
      xfa: 'Ein Adobe-XFA-Formular ohne Skripte.',
      auto_open: 'Tut beim Öffnen etwas anderes, als ein Skript auszuführen.',
    },
  },
  xfa: {
    title: 'Adobe-Formular',
    dynamicHeading: 'Dieses Formular kann nicht aufgebaut werden',
    hybridHeading: 'Dieses Dokument enthält zwei Formularlayouts',
    dynamicExplanation:
      'Das Formular dieses Dokuments ist nicht im PDF gespeichert. Es ist eine XFA-Beschreibung — ein Adobe-Format, das beim Öffnen der Datei zu einem Formular zusammengesetzt werden muss.',
    dynamicPlaceholder:
      'Vellumo baut die meisten davon auf, aber nicht dieses. Übrig bleibt die Platzhalterseite des Dokuments, meist eine Aufforderung, die Datei in Adobe Reader zu öffnen — und diese Seite ist wirklich alles, was das PDF enthält.',
    dynamicAdvice:
      'Zum Ausfüllen dieses Formulars benötigen Sie Adobe Acrobat Reader. Sie können es hier trotzdem öffnen, um die Seiten zu lesen, zu kommentieren oder zu drucken; und wenn der Absender stattdessen ein gewöhnliches PDF-Formular liefern kann, funktioniert dieses normal.',
    hybridExplanation:
      'Es enthält eine Adobe-XFA-Beschreibung neben einem gewöhnlichen PDF-Formular. Vellumo verwendet das gewöhnliche, das auf den Seiten selbst gezeichnet ist.',
    hybridFieldsFound:
      'Diese Ebene enthält die Felder, daher lässt sich das Dokument hier normal öffnen und ausfüllen.',
    hybridNoFields:
      'Diese Ebene enthält keine Felder, hier gibt es also nichts auszufüllen. Die Seiten selbst öffnen sich normal.',
    openFormLayer: 'Formular öffnen',
    openAsIs: 'Trotzdem öffnen',
    toolDoesNotApplyTitle: 'Das gilt nicht für ein Adobe-Formular',
    toolDoesNotApply:
      'Die Seiten eines XFA-Formulars enthalten nur seinen Platzhalter — das Formular selbst ist eine Beschreibung, die Vellumo beim Öffnen der Datei zusammensetzt und die neben den Seiten liegt, nicht auf ihnen.\n\nEin Werkzeug, das mit den Seiten arbeitet, hat hier also nichts zu bearbeiten, und eines, das die Datei neu schreibt, würde sie ohne das Formular zurückgeben.\n\nSie können dieses Dokument lesen, ausfüllen, speichern und drucken.',
  },
  history: {
    title: 'Rückgängig-Verlauf',
    empty: 'An diesem Dokument wurde noch nichts geändert.',
    hint: 'Wählen Sie einen Schritt, um zum Zustand direkt danach zurückzukehren. Rückgängig gemachte Schritte sind grau und lassen sich auf dieselbe Weise wiederherstellen.',
    start: 'Wie geöffnet',
    unnamed: 'Schritt',
    type_item: 'Markierung',
    type_redaction: 'Schwärzungsmarkierung',
    type_measure: 'Messung',
    type_formfield: 'Formularfeld',
    add: '{type} hinzufügen',
    addMany: '{type} hinzufügen ({count})',
    update: '{type} ändern',
    delete: '{type} löschen',
    deleteMany: '{type} löschen ({count})',
    move: '{type} verschieben',
    rotate: 'Seiten drehen ({count})',
    reorder: 'Seiten neu anordnen',
    movePages: 'Seiten verschieben',
    deletePage: 'Seite {page} löschen',
    bates: 'Bates-Nummerierung',
    redactionsApplied: 'Schwärzungen anwenden',
    headerFooter: 'Kopf- und Fußzeilen',
    crop: 'Seiten zuschneiden',
    ocr: 'Durchsuchbar machen (OCR)',
    accessibility: 'Barrierefreiheits-Korrekturen',
    xfaSections: 'Formularabschnitte hinzufügen oder entfernen',
    addPages: 'Seiten hinzufügen',
    findReplace: 'Text ersetzen ({count})',
    removeRedactionMarks: 'Schwärzungsmarkierungen entfernen ({count})',
    redactionMarksRemoved:
      '{count} Schwärzungsmarkierungen entfernt. Bearbeiten → Rückgängig stellt sie wieder her.',
    repair: 'Dokument reparieren',
  },
  toolbar: {
    highlight: 'Hervorhebung',
    underline: 'Unterstreichung',
    strikethrough: 'Durchstreichung',
    comment: 'Kommentar',
    text: 'Text',
    freehand: 'Freihand',
    rectangle: 'Rechteck',
    circle: 'Kreis',
    arrow: 'Pfeil',
    link: 'Link',
    image: 'Bild',
    stamp: 'Stempel',
    signature: 'Unterschrift',
    zoomIn: 'Vergrößern',
    zoomOut: 'Verkleinern',
    zoomLevel: 'Zoomstufe',
    zoomLevelHint: 'Geben Sie eine Zoomstufe ein, etwa 150, und drücken Sie die Eingabetaste',
    previousPage: 'Vorherige Seite',
    nextPage: 'Nächste Seite',
    pageNumber: 'Seitenzahl',
    pageNumberHint: 'Geben Sie eine Seitenzahl ein und drücken Sie die Eingabetaste',
    pageOf: 'von {count}',
  },
  menu: {
    actualSize: 'Originalgröße',
    fitPage: 'Ganze Seite',
    fitWidth: 'Seitenbreite',
    ...windowTexts.menu,
  },
  viewer: {
    ...toolTexts.viewer,
    pageAlt: 'Seite {page}',
    ...layerTexts.viewer,
  },
  clipboard: layerTexts.clipboard,
  share: {
    checkout: {
      mine: 'Für Sie ausgecheckt, um die Seiten zu ändern. Speichern Sie, um es dem Büro zurückzugeben.',
      theirs: '{name} ändert die Seiten. Sie können dieses Dokument lesen, bis gespeichert wird.',
    },
    library: {
      tabTooltip: '{path} in der Bibliothek des Büros {office}',
    },
    markup: {
      alreadyShared:
        'Ihre Markierungen sind bereits im Büro: Alle sehen sie, während Sie sie anbringen.',
    },
    ...windowTexts.share,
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
  ...windowTexts.sections,
  ...toolTexts.sections,
}

export default de
