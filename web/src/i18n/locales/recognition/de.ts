/** Texts of text recognition, exports, batch actions and scanning. */
const recognitionTexts = {
  ocrModal: {
    title: 'OCR - Texterkennung',
    unavailableTitle: 'OCR ist nicht verfügbar.',
    unavailableHint1:
      'Vellumo verwendet die Texterkennung Tesseract. Das Flatpak und die Installationsprogramme für macOS/Windows bringen sie automatisch mit — bitte aktualisieren Sie auf die neueste Version.',
    unavailableHint2:
      'Wenn Sie Vellumo auf anderem Weg installiert haben, installieren Sie Tesseract mit Ihrer Paketverwaltung:',
    languages: 'Sprachen',
    languageDataNotInstalled: 'Sprachdaten nicht installiert',
    languagesHint: 'Wählen Sie eine oder mehrere Sprachen für eine genauere Erkennung',
    pagesToProcess: 'Zu verarbeitende Seiten',
    allPages: 'Alle Seiten',
    currentPageOnly: 'Nur aktuelle Seite',
    customRange: 'Eigener Bereich',
    customRangePlaceholder: 'z. B. 1-3, 5, 7-10',
    allPagesCount: 'Alle {count} Seiten',
    currentPageNum: 'Aktuelle Seite ({page})',
    pagesCount: '{count} Seiten',
    enterPageNumbers: 'Seitenzahlen eingeben',
    pageOfTotal: '(Seite {current} von {total})',
    complete: 'OCR abgeschlossen!',
    processedSummary:
      '{count} Seite(n) mit einer mittleren Sicherheit von {confidence} % verarbeitet',
    nothingRecognised: 'Keine Seite konnte erkannt werden.',
    annotationsHint:
      'Der Text wurde als bearbeitbare Anmerkungen eingefügt. Sie können ihn bearbeiten und dann mit „Reduziert speichern“ ein endgültiges PDF erstellen.',
    startOcr: 'OCR starten',
    processing: 'Wird verarbeitet...',
    done: 'Fertig',
    outputMode: 'Ausgabe',
    modeSearchable: 'Durchsuchbar machen (unsichtbare Textebene)',
    modeSearchableHint:
      'Lässt die Seite genau so, wie sie aussieht, und legt verborgenen Text darunter, sodass Sie suchen, markieren und kopieren können. Empfohlen für gescannte Dokumente.',
    modeEditable: 'In bearbeitbaren Text umwandeln',
    modeEditableHint:
      'Deckt den gescannten Text mit bearbeitbaren Textfeldern ab, die Sie ändern und dann reduzieren können. Verändert das Aussehen der Seite.',
    starting: 'OCR wird gestartet...',
    processingPage: 'Seite {page} wird verarbeitet...',
    writing: 'Text wird in das Dokument eingefügt...',
    cancelHint: 'Abbrechen hält nach der laufenden Seite an; nichts wird geschrieben.',
    language_eng: 'Englisch',
    language_fra: 'Französisch',
    language_deu: 'Deutsch',
    language_spa: 'Spanisch',
    language_ita: 'Italienisch',
    language_por: 'Portugiesisch',
    language_nld: 'Niederländisch',
    language_pol: 'Polnisch',
    language_rus: 'Russisch',
    language_jpn: 'Japanisch',
    language_chi_sim: 'Chinesisch (vereinfacht)',
    language_chi_tra: 'Chinesisch (traditionell)',
    language_kor: 'Koreanisch',
    language_ara: 'Arabisch',
    language_hin: 'Hindi',
  },
}

export default recognitionTexts
