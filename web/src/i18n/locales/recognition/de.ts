/** Texts of text recognition, exports, batch actions and scanning. */
const recognitionTexts = {
  exportModal: {
    title: 'Dokument exportieren',
    formatPng: 'PNG-Bild',
    formatJpeg: 'JPEG-Bild',
    formatText: 'Reiner Text',
    formatWord: 'Word-Dokument (.docx)',
    formatExcel: 'Excel-Arbeitsmappe (.xlsx)',
    formatOpenDocumentText: 'OpenDocument-Text (.odt)',
    formatOpenDocumentSheet: 'OpenDocument-Tabelle (.ods)',
    noneSelected: 'Nichts ausgewählt',
    exportFailed: 'Export fehlgeschlagen: {message}',
    exportFormat: 'Exportformat',
    pagesToExport: 'Zu exportierende Seiten',
    currentPageOption: 'Aktuelle Seite ({page})',
    allPages: 'Alle Seiten',
    customSelection: 'Eigene Auswahl',
    pageNumbersLabel: 'Seitenzahlen (durch Kommas getrennt)',
    pageNumbersPlaceholder: '1, 3, 5',
    qualityLabel: 'Qualität (DPI)',
    quality72: '72 DPI (Bildschirm)',
    quality150: '150 DPI (Standard)',
    quality300: '300 DPI (hohe Qualität)',
    quality600: '600 DPI (sehr hoch)',
    previewTitle: 'Exportvorschau',
    formatLabel: 'Format: {format}',
    pagesLabel: 'Seiten: {pages}',
    exporting: 'Wird exportiert...',
    officeNote:
      'Der Word-Export verwendet Microsoft Word oder LibreOffice, wenn vorhanden, für ein möglichst getreues Layout, sonst die Textextraktion. Der Excel-Export baut Zeilen und Spalten aus der Textanordnung jeder Seite auf.',
    openDocumentNote:
      'Der Export als OpenDocument-Text verwendet LibreOffice oder OnlyOffice, wenn vorhanden, für ein möglichst getreues Layout, sonst die eingebaute Textextraktion.',
    builtinWordNote:
      'Es wurde kein Konverter gefunden, daher hat Vellumo das Dokument selbst umgewandelt: Absätze, Überschriften, Fett und Kursiv bleiben erhalten, Bilder und das genaue Seitenlayout nicht. Installieren Sie Microsoft Word oder LibreOffice für eine Umwandlung, die das Layout erhält.',
    builtinOpenDocumentNote:
      'Es wurde kein Konverter gefunden, daher hat Vellumo das Dokument selbst umgewandelt: Absätze, Überschriften, Fett und Kursiv bleiben erhalten, Bilder und das genaue Seitenlayout nicht. Installieren Sie LibreOffice oder OnlyOffice für eine Umwandlung, die das Layout erhält.',
    builtinFlatpakNote:
      'Vellumo von Flathub kann das auf Ihrem Computer installierte LibreOffice nicht verwenden — Flatpak-Apps sind von anderen Programmen getrennt —, daher hat Vellumo das Dokument selbst umgewandelt: Absätze, Überschriften, Fett und Kursiv bleiben erhalten, Bilder und das genaue Seitenlayout nicht.\n\nFür eine Umwandlung, die das Layout erhält, öffnen Sie das PDF direkt in LibreOffice oder verwenden Sie Vellumo von unserer Website, das direkt mit Ihrem LibreOffice arbeitet.',
    progress: 'Seite {done} von {total}',
    chooseFolder: 'Ordner für die Bilder wählen',
    written:
      '{count} Bild(er) in {folder} geschrieben. Dort wurde nichts ersetzt; ein schon vergebener Name wurde nummeriert.',
    lowered:
      'Die Seiten {pages} sind für ein Bild mit {dpi} DPI zu groß und wurden mit der größten möglichen Auflösung geschrieben ({used} DPI).',
    stopped: 'Der Export wurde angehalten. Die bis dahin geschriebenen Dateien bleiben erhalten.',
    textNotYet:
      'Der Export als reiner Text ist in dieser Version von Vellumo noch nicht verfügbar.',
  },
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
