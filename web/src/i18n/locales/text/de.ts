/** Texts of page text: the search's progress, Find and Redact. */
const textTexts = {
  pageText: {
    progress: 'Seite {page} von {pages}…',
  },
  redactSearch: {
    title: 'Suchen und schwärzen',
    intro:
      'Persönliche Angaben und gewählte Wörter im ganzen Dokument finden und zum Schwärzen markieren. Entfernt wird erst, wenn Sie die Schwärzungen anwenden; so lässt sich jede Markierung vorher auf der Seite prüfen.',
    find: 'Suchen',
    kind_email: 'E-Mail-Adressen',
    kind_phone: 'Telefonnummern',
    kind_ssn: 'Sozialversicherungsnummern',
    kind_card: 'Zahlungskartennummern',
    kind_iban: 'Kontonummern (IBAN)',
    kind_term: 'Wort oder Ausdruck',
    where_actualText: 'Ersatztext (ActualText)',
    where_offPage: 'außerhalb der Seitenränder',
    where_noWidget: 'ein Feld ohne Widget',
    noPage: 'Auf keiner Seite (wird beim Anwenden der Schwärzungen entfernt)',
    outside:
      'Außerhalb des sichtbaren Textes gefunden: {places}. Markieren schwärzt, was die Seite dort zeichnet, oder die ganze Seite.',
    terms: 'Auch diese Wörter oder Ausdrücke suchen (einer pro Zeile)',
    termsPlaceholder: 'z. B. ein Name, ein Aktenzeichen, eine Firma',
    wholeWords: 'Nur ganze Wörter',
    search: 'Dokument durchsuchen',
    searching: 'Suche läuft…',
    found:
      '{count} auf {pages} Seite gefunden. Entfernen Sie das Häkchen bei allem, was bleiben soll. | {count} auf {pages} Seiten gefunden. Entfernen Sie das Häkchen bei allem, was bleiben soll.',
    nothing: 'Nichts gefunden.',
    noText:
      'Seite {pages} enthält keinen durchsuchbaren Text – vermutlich gescannt. Führen Sie zuerst eine Texterkennung aus und suchen Sie dann erneut. | Seiten {pages} enthalten keinen durchsuchbaren Text – vermutlich gescannt. Führen Sie zuerst eine Texterkennung aus und suchen Sie dann erneut.',
    selectAll: 'Alle auswählen',
    selectNone: 'Keine auswählen',
    page: 'Seite {page}',
    mark: '{count} zum Schwärzen markieren',
    failed: 'Die Suche ist fehlgeschlagen: {error}',
    marked:
      '{count} Fundstelle zum Schwärzen markiert. Prüfen Sie die Markierungen auf der Seite und entfernen Sie den Inhalt dann endgültig mit „Schwärzungen anwenden“. | {count} Fundstellen zum Schwärzen markiert. Prüfen Sie die Markierungen auf der Seite und entfernen Sie den Inhalt dann endgültig mit „Schwärzungen anwenden“.',
  },
  redactApply: {
    alsoIn: 'Die verborgenen Wörter stehen auch in:\n{places}\n\nDort ebenfalls entfernen?',
    bookmark: 'Lesezeichen',
    pageLabel: 'Seitenbeschriftung',
    linkAddress: 'Linkadresse',
    destination: 'Benanntes Ziel',
    removeThere: 'Dort auch entfernen',
    keepThere: 'Behalten',
    attachmentsLost:
      'Angehängte Dateien werden nicht übernommen, da sie den verborgenen Inhalt enthalten können: {names}.',
    tagsLost: 'Die Tags des Dokuments (seine Struktur für Bildschirmleser) gehen verloren.',
    fieldsCovered:
      '{count} Formularfeld oder Kommentar unter den Markierungen wird ganz entfernt, mit seinem Wert und dem, was es zeigt. | {count} Formularfelder und Kommentare unter den Markierungen werden ganz entfernt, mit ihren Werten und dem, was sie zeigen.',
    info_Title: 'Titel',
    info_Author: 'Autor',
    info_Creator: 'Erstellt mit',
    info_Producer: 'PDF-Erzeuger',
    info_custom: 'Dokumenteigenschaft {name}',
    xmp: 'Dokument-Metadaten (XMP)',
    info_Subject: 'Thema',
    info_Keywords: 'Stichwörter',
    info_VellumoKeywords: 'Stichwörter',
  },
  findReplace: {
    title: 'Suchen und ersetzen',
    find: 'Suchen',
    replaceWith: 'Ersetzen durch',
    matchCase: 'Groß-/Kleinschreibung beachten',
    wholeWords: 'Nur ganze Wörter',
    findAll: 'Alle suchen',
    searching: 'Suche läuft…',
    failed: 'Das Dokument konnte nicht durchsucht werden: {error}',
    found:
      '{count} auf {pages} Seite gefunden. Entfernen Sie das Häkchen bei allem, was bleiben soll. | {count} auf {pages} Seiten gefunden. Entfernen Sie das Häkchen bei allem, was bleiben soll.',
    nothing: 'Nicht gefunden.',
    page: 'Seite {page}',
    blocked_spansLines: 'reicht in die nächste Zeile – bitte von Hand bearbeiten',
    blocked_notHorizontal: 'nicht waagerecht gesetzt – bitte von Hand bearbeiten',
    note: 'Jede geänderte Zeile wird abgedeckt und in der ähnlichsten Schrift neu gesetzt; prüfen Sie also das Ergebnis. Seiten, die Bilder von Text sind, enthalten nichts zu finden; machen Sie sie zuerst durchsuchbar.',
    removedOnSave:
      'Beim Speichern werden die alten Wörter unter den neuen aus den Seiten entfernt; Kopieren und Suchen finden nur noch den neuen Text. Um Wörter zu verbergen, ohne sie zu ersetzen, verwenden Sie „Suchen und schwärzen“.',
    replace: '{count} ersetzen',
    done: '{count} Zeile geändert. Prüfen Sie sie vor dem Speichern. | {count} Zeilen geändert. Prüfen Sie sie vor dem Speichern.',
    grew: 'Eine Zeile passte nicht und bricht in ihrer Spalte um: Der Text wurde {count} Zeile länger. | Zeilen, die nicht passten, brechen in ihren Spalten um: Der Text wurde {count} Zeilen länger.',
  },
  accessibility: {
    title: 'Barrierefreiheit prüfen',
    checking: 'Prüfung läuft…',
    checkAgain: 'Erneut prüfen',
    failed: 'Das Dokument konnte nicht geprüft werden: {error}',
    intro:
      'Prüft, was einen Bildschirmleser an der Nutzung dieses Dokuments hindert. Wo die Antwort hier angegeben werden kann, lässt es sich hier beheben; Korrekturen bleiben beim Speichern erhalten.',
    summary:
      '{problems} Problem, {considerations} zu bedenken. | {problems} Probleme, {considerations} zu bedenken.',
    summaryClean:
      'Nichts, was ein Programm prüfen kann, ist falsch. Die Punkte unten muss trotzdem ein Mensch prüfen.',
    fixed: 'Behoben. Speichern Sie das Dokument, um die Änderung zu behalten.',
    fix: 'Beheben',
    fixFailed: 'Die Korrektur konnte nicht angewendet werden: {error}',
    status_pass: 'Bestanden',
    status_fail: 'Problem',
    status_warn: 'Zu bedenken',
    status_unknown: 'Nicht prüfbar',
    check_tagged: 'Tags',
    check_rearranged: 'Tags gehen beim Speichern verloren',
    check_language: 'Dokumentsprache',
    check_title: 'Titel',
    check_displayTitle: 'Titel statt Dateiname anzeigen',
    check_text: 'Echter Text',
    check_altText: 'Beschreibungen für Bilder',
    check_formTooltips: 'Beschriftungen für Formularfelder',
    check_tabOrder: 'Tab-Reihenfolge',
    check_headings: 'Überschriften',
    check_bookmarks: 'Lesezeichen',
    why_tagged:
      'Das Dokument hat keine Tags, daher kann ein Bildschirmleser Überschriften nicht vom Fließtext unterscheiden und sich nicht durch Listen und Tabellen bewegen. Tags lassen sich nachträglich nicht zuverlässig hinzufügen: Exportieren Sie das Dokument erneut aus dem Programm, mit dem es erstellt wurde, mit eingeschalteten Tags – in Word mit der Option für Barrierefreiheits-Tags beim Speichern als PDF, in LibreOffice mit der PDF/UA-Option beim Export.',
    why_rearranged:
      'Seiten wurden gelöscht oder verschoben; beim Speichern entsteht daher eine neue Datei aus den Seiten, und die Tags kommen nicht mit. Nehmen Sie Seitenänderungen im Original vor und exportieren Sie erneut, oder behalten Sie die Tags dieser Datei, indem Sie ohne Umstellen der Seiten speichern.',
    why_language:
      'Ohne Sprachangabe muss ein Bildschirmleser raten, wie der Text ausgesprochen wird, und liegt oft falsch.',
    why_title:
      'Der Titel ist das, was ein Bildschirmleser ansagt und was ein Anzeigeprogramm oben im Fenster zeigt.',
    why_displayTitle:
      'Anzeigeprogramme sollten angewiesen werden, den Titel des Dokuments statt des Dateinamens zu zeigen, wie es die Regeln zur Barrierefreiheit verlangen.',
    why_text:
      'Seite {pages} enthält keinen Text: Es ist ein Bild von Text, die ein Bildschirmleser nicht lesen kann. Machen Sie sie mit Texterkennung durchsuchbar. | Seiten {pages} enthalten keinen Text: Es sind Bilder von Text, die ein Bildschirmleser nicht lesen kann. Machen Sie sie mit Texterkennung durchsuchbar.',
    openOcr: 'Durchsuchbar machen…',
    why_altTextUnknown:
      'Ohne Tags lässt sich das nicht prüfen, denn erst Tags kennzeichnen etwas als Bild.',
    why_altText:
      '{count} von {total} Bildern hat keine Beschreibung; ein Bildschirmleser überspringt es oder sagt nur „Bild“. Beschreiben Sie, was es zeigt. | {count} von {total} Bildern haben keine Beschreibung; ein Bildschirmleser überspringt sie oder sagt nur „Bild“. Beschreiben Sie, was jedes zeigt.',
    page: 'Seite {page}',
    pageUnknown: 'Seite unbekannt',
    describePicture: 'Was dieses Bild zeigt',
    saveDescriptions: 'Beschreibungen speichern',
    why_formTooltips:
      '{count} Feld hat keine Beschreibung; ein Bildschirmleser sagt nur den internen Namen des Feldes an. | {count} Felder haben keine Beschreibung; ein Bildschirmleser sagt nur den internen Namen des Feldes an.',
    describeField: 'Was hier eingetragen werden soll',
    why_tabOrder:
      'Auf Seite {pages} springt die Tab-Taste in einer Reihenfolge durch Links und Felder, die nicht der Struktur des Dokuments folgt. | Auf Seiten {pages} springt die Tab-Taste in einer Reihenfolge durch Links und Felder, die nicht der Struktur des Dokuments folgt.',
    why_headings:
      'Die Tags enthalten keine Überschriften, daher kann ein Nutzer eines Bildschirmlesers nicht von Abschnitt zu Abschnitt springen. Kennzeichnen Sie Überschriften im Originaldokument als Überschriften.',
    why_bookmarks:
      'Ein so langes Dokument sollte Lesezeichen haben, damit man sich darin zurechtfindet. Fügen Sie sie im Bereich Lesezeichen hinzu.',
    manualTitle: 'Noch selbst zu prüfen',
    manualReadingOrder:
      'Lesereihenfolge: Der Text wird in sinnvoller Reihenfolge gelesen, auch Spalten, Randspalten und Fußnoten.',
    manualColour:
      'Farbe: Der Text hebt sich deutlich vom Hintergrund ab, und nichts wird allein durch Farbe gezeigt.',
    manualLinks: 'Links: Der Text jedes Links sagt, wohin er führt, nicht „hier klicken“.',
    manualTables: 'Tabellen: Kopfzellen sind als Kopfzellen gekennzeichnet.',
  },
}

export default textTexts
