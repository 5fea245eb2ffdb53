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
    terms: 'Auch diese Wörter oder Ausdrücke suchen (einer pro Zeile)',
    termsPlaceholder: 'z. B. ein Name, ein Aktenzeichen, eine Firma',
    wholeWords: 'Nur ganze Wörter',
    search: 'Dokument durchsuchen',
    searching: 'Suche läuft…',
    found:
      '{count} auf {pages} Seite(n) gefunden. Entfernen Sie das Häkchen bei allem, was bleiben soll.',
    nothing: 'Nichts gefunden.',
    noText:
      'Seite(n) {pages} enthalten keinen durchsuchbaren Text – vermutlich gescannt. Führen Sie zuerst eine Texterkennung aus und suchen Sie dann erneut.',
    selectAll: 'Alle auswählen',
    selectNone: 'Keine auswählen',
    page: 'Seite {page}',
    mark: '{count} zum Schwärzen markieren',
    failed: 'Die Suche ist fehlgeschlagen: {error}',
    marked:
      '{count} Fundstelle(n) zum Schwärzen markiert. Prüfen Sie die Markierungen auf der Seite und entfernen Sie den Inhalt dann endgültig mit „Schwärzungen anwenden“.',
  },
  redactApply: {
    alsoIn: 'Die verborgenen Wörter stehen auch in:\n{places}\n\nDort ebenfalls entfernen?',
    bookmark: 'Lesezeichen',
    removeThere: 'Dort auch entfernen',
    keepThere: 'Behalten',
    attachmentsLost:
      'Angehängte Dateien werden nicht übernommen, da sie den verborgenen Inhalt enthalten können: {names}.',
    tagsLost: 'Die Tags des Dokuments (seine Struktur für Bildschirmleser) gehen verloren.',
    info_Title: 'Titel',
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
      '{count} auf {pages} Seite(n) gefunden. Entfernen Sie das Häkchen bei allem, was bleiben soll.',
    nothing: 'Nicht gefunden.',
    page: 'Seite {page}',
    blocked_spansLines: 'reicht in die nächste Zeile – bitte von Hand bearbeiten',
    blocked_notHorizontal: 'nicht waagerecht gesetzt – bitte von Hand bearbeiten',
    note: 'Jede geänderte Zeile wird abgedeckt und in der ähnlichsten Schrift neu gesetzt; prüfen Sie also das Ergebnis. Seiten, die Bilder von Text sind, enthalten nichts zu finden; machen Sie sie zuerst durchsuchbar.',
    underneath:
      'Die alten Wörter bleiben unter den neuen in der Datei: Sie lassen sich weiterhin kopieren oder auslesen. Um Wörter endgültig zu entfernen, verwenden Sie „Suchen und schwärzen“.',
    replace: '{count} ersetzen',
    done: '{count} Zeile(n) geändert. Prüfen Sie sie vor dem Speichern.',
  },
}

export default textTexts
