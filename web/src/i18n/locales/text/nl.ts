/** Texts of page text: the search's progress, Find and Redact. */
const textTexts = {
  pageText: {
    progress: 'Pagina {page} van {pages}…',
  },
  redactSearch: {
    title: 'Zoeken en zwartlakken',
    intro:
      'Zoek persoonsgegevens en gekozen woorden in het hele document en markeer ze om zwart te lakken. Er wordt niets verwijderd totdat u de zwartlakkingen toepast, zodat u elke markering eerst op de pagina kunt controleren.',
    find: 'Zoeken',
    kind_email: 'E-mailadressen',
    kind_phone: 'Telefoonnummers',
    kind_ssn: 'Burgerservicenummers',
    kind_card: 'Betaalkaartnummers',
    kind_iban: 'Bankrekeningnummers (IBAN)',
    kind_term: 'Woord of zin',
    terms: 'Zoek ook deze woorden of zinnen (één per regel)',
    termsPlaceholder: 'bijv. een naam, een zaaknummer, een bedrijf',
    wholeWords: 'Alleen hele woorden',
    search: 'Document doorzoeken',
    searching: 'Bezig met zoeken…',
    found: '{count} gevonden op {pages} pagina(’s). Vink uit wat moet blijven.',
    nothing: 'Niets gevonden.',
    noText:
      'Pagina(’s) {pages} bevatten geen doorzoekbare tekst — waarschijnlijk gescand. Voer eerst tekstherkenning uit en zoek dan opnieuw.',
    selectAll: 'Alles selecteren',
    selectNone: 'Niets selecteren',
    page: 'Pagina {page}',
    mark: '{count} markeren om zwart te lakken',
    failed: 'Het zoeken is mislukt: {error}',
    marked:
      '{count} item(s) gemarkeerd om zwart te lakken. Controleer de markeringen op de pagina en gebruik dan Zwartlakkingen toepassen om de inhoud definitief te verwijderen.',
  },
  redactApply: {
    alsoIn: 'De verborgen woorden staan ook in:\n{places}\n\nOok daar verwijderen?',
    bookmark: 'Bladwijzer',
    removeThere: 'Ook daar verwijderen',
    keepThere: 'Behouden',
    attachmentsLost:
      'Bijgevoegde bestanden worden niet behouden, omdat ze de verborgen inhoud kunnen bevatten: {names}.',
    tagsLost: 'De tags van het document (de structuur voor schermlezers) gaan verloren.',
    info_Title: 'Titel',
    info_Subject: 'Onderwerp',
    info_Keywords: 'Trefwoorden',
    info_VellumoKeywords: 'Trefwoorden',
  },
  findReplace: {
    title: 'Zoeken en vervangen',
    find: 'Zoeken',
    replaceWith: 'Vervangen door',
    matchCase: 'Hoofdlettergevoelig',
    wholeWords: 'Alleen hele woorden',
    findAll: 'Alles zoeken',
    searching: 'Bezig met zoeken…',
    failed: 'Kan het document niet doorzoeken: {error}',
    found: '{count} gevonden op {pages} pagina(’s). Vink uit wat u wilt houden.',
    nothing: 'Niet gevonden.',
    page: 'Pagina {page}',
    blocked_spansLines: 'loopt door op de volgende regel — pas het met de hand aan',
    blocked_notHorizontal: 'staat niet horizontaal — pas het met de hand aan',
    note: 'Elke gewijzigde regel wordt afgedekt en opnieuw gezet in het best passende lettertype; controleer dus het resultaat. Pagina’s die afbeeldingen van tekst zijn, hebben niets om te vinden; maak ze eerst doorzoekbaar.',
    underneath:
      'De oude woorden blijven onder de nieuwe in het bestand staan: ze kunnen nog worden gekopieerd of uitgelezen. Gebruik Zoeken en zwartlakken om woorden definitief te verwijderen.',
    replace: '{count} vervangen',
    done: '{count} regel(s) gewijzigd. Controleer ze voordat u opslaat.',
  },
}

export default textTexts
