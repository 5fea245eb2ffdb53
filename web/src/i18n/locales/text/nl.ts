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
    where_actualText: 'vervangende tekst (ActualText)',
    where_offPage: 'buiten de randen van de pagina',
    where_noWidget: 'een veld zonder widget',
    noPage: 'Op geen pagina (verwijderd bij het toepassen van de redacties)',
    outside:
      'Gevonden buiten de zichtbare tekst: {places}. Markeren maakt zwart wat de pagina daar tekent, of de hele pagina.',
    terms: 'Zoek ook deze woorden of zinnen (één per regel)',
    termsPlaceholder: 'bijv. een naam, een zaaknummer, een bedrijf',
    wholeWords: 'Alleen hele woorden',
    search: 'Document doorzoeken',
    searching: 'Bezig met zoeken…',
    found:
      '{count} gevonden op {pages} pagina. Vink uit wat moet blijven. | {count} gevonden op {pages} pagina’s. Vink uit wat moet blijven.',
    nothing: 'Niets gevonden.',
    noText:
      'Pagina {pages} bevat geen doorzoekbare tekst — waarschijnlijk gescand. Voer eerst tekstherkenning uit en zoek dan opnieuw. | Pagina’s {pages} bevatten geen doorzoekbare tekst — waarschijnlijk gescand. Voer eerst tekstherkenning uit en zoek dan opnieuw.',
    selectAll: 'Alles selecteren',
    selectNone: 'Niets selecteren',
    page: 'Pagina {page}',
    mark: '{count} markeren om zwart te lakken',
    failed: 'Het zoeken is mislukt: {error}',
    marked:
      '{count} item gemarkeerd om zwart te lakken. Controleer de markeringen op de pagina en gebruik dan Zwartlakkingen toepassen om de inhoud definitief te verwijderen. | {count} items gemarkeerd om zwart te lakken. Controleer de markeringen op de pagina en gebruik dan Zwartlakkingen toepassen om de inhoud definitief te verwijderen.',
  },
  redactApply: {
    alsoIn: 'De verborgen woorden staan ook in:\n{places}\n\nOok daar verwijderen?',
    bookmark: 'Bladwijzer',
    pageLabel: 'Paginalabel',
    linkAddress: 'Linkadres',
    destination: 'Benoemde bestemming',
    removeThere: 'Ook daar verwijderen',
    keepThere: 'Behouden',
    attachmentsLost:
      'Bijgevoegde bestanden worden niet behouden, omdat ze de verborgen inhoud kunnen bevatten: {names}.',
    tagsLost: 'De tags van het document (de structuur voor schermlezers) gaan verloren.',
    fieldsCovered:
      '{count} formulierveld of aantekening onder de markeringen wordt helemaal verwijderd, met de waarde en wat het toont. | {count} formuliervelden en aantekeningen onder de markeringen worden helemaal verwijderd, met hun waarden en wat ze tonen.',
    info_Title: 'Titel',
    info_Author: 'Auteur',
    info_Creator: 'Maker',
    info_Producer: 'Producent',
    info_custom: 'Documenteigenschap {name}',
    xmp: 'Documentmetadata (XMP)',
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
    found:
      '{count} gevonden op {pages} pagina. Vink uit wat u wilt houden. | {count} gevonden op {pages} pagina’s. Vink uit wat u wilt houden.',
    nothing: 'Niet gevonden.',
    page: 'Pagina {page}',
    blocked_spansLines: 'loopt door op de volgende regel — pas het met de hand aan',
    blocked_notHorizontal: 'staat niet horizontaal — pas het met de hand aan',
    note: 'Elke gewijzigde regel wordt afgedekt en opnieuw gezet in het best passende lettertype; controleer dus het resultaat. Pagina’s die afbeeldingen van tekst zijn, hebben niets om te vinden; maak ze eerst doorzoekbaar.',
    removedOnSave:
      "Bij het opslaan worden de oude woorden onder de nieuwe uit de pagina's gehaald, zodat kopiëren en zoeken alleen de nieuwe tekst vinden. Gebruik Zoeken en zwartlakken om woorden te verbergen zonder ze te vervangen.",
    replace: '{count} vervangen',
    done: '{count} regel gewijzigd. Controleer hem voordat u opslaat. | {count} regels gewijzigd. Controleer ze voordat u opslaat.',
    grew: 'Een regel paste niet en loopt door binnen zijn kolom: de tekst werd {count} regel langer. | Regels die niet pasten lopen door binnen hun kolommen: de tekst werd {count} regels langer.',
  },
  accessibility: {
    title: 'Toegankelijkheidscontrole',
    checking: 'Bezig met controleren…',
    checkAgain: 'Opnieuw controleren',
    failed: 'Kan het document niet controleren: {error}',
    intro:
      'Controleert wat een schermlezer belet dit document te gebruiken. Waar het antwoord hier kan worden gegeven, kan het hier worden hersteld; herstellingen blijven bewaard bij opslaan.',
    summary:
      '{problems} probleem, {considerations} om te overwegen. | {problems} problemen, {considerations} om te overwegen.',
    summaryClean:
      'Niets wat een programma kan controleren is fout. De punten onderaan vragen nog steeds om een mens.',
    fixed: 'Hersteld. Sla het document op om de wijziging te bewaren.',
    fix: 'Herstellen',
    fixFailed: 'Kan de herstelling niet toepassen: {error}',
    status_pass: 'Geslaagd',
    status_fail: 'Probleem',
    status_warn: 'Het overwegen waard',
    status_unknown: 'Niet te controleren',
    check_tagged: 'Tags',
    check_rearranged: 'Tags gaan verloren bij opslaan',
    check_language: 'Documenttaal',
    check_title: 'Titel',
    check_displayTitle: 'Titel tonen in plaats van bestandsnaam',
    check_text: 'Echte tekst',
    check_altText: 'Beschrijvingen van afbeeldingen',
    check_formTooltips: 'Labels van formuliervelden',
    check_tabOrder: 'Tabvolgorde',
    check_headings: 'Koppen',
    check_bookmarks: 'Bladwijzers',
    why_tagged:
      'Het document heeft geen tags, dus een schermlezer kan koppen niet van lopende tekst onderscheiden en zijn weg niet vinden in lijsten en tabellen. Tags zijn achteraf niet betrouwbaar toe te voegen: exporteer het document opnieuw vanuit het programma waarmee het is gemaakt, met tags ingeschakeld — in Word de optie voor toegankelijkheidstags bij opslaan als PDF; in LibreOffice de PDF/UA-optie bij exporteren.',
    why_rearranged:
      'Er zijn pagina’s verwijderd of verplaatst, dus bij opslaan wordt een nieuw bestand uit de pagina’s gemaakt en komen de tags niet mee. Wijzig pagina’s in het origineel en exporteer opnieuw, of behoud de tags van dit bestand door op te slaan zonder pagina’s te herschikken.',
    why_language:
      'Zonder taal moet een schermlezer raden hoe de tekst wordt uitgesproken, en raadt vaak verkeerd.',
    why_title:
      'De titel is wat een schermlezer aankondigt en wat een lezer boven in het venster toont.',
    why_displayTitle:
      'Lezers moeten de titel van het document tonen in plaats van de bestandsnaam, zoals de toegankelijkheidsregels vereisen.',
    why_text:
      'Pagina {pages} bevat geen tekst: het is een afbeelding van tekst, die een schermlezer niet kan lezen. Maak hem doorzoekbaar met tekstherkenning. | Pagina’s {pages} bevatten geen tekst: het zijn afbeeldingen van tekst, die een schermlezer niet kan lezen. Maak ze doorzoekbaar met tekstherkenning.',
    openOcr: 'Doorzoekbaar maken…',
    why_altTextUnknown:
      'Dit is niet te controleren zonder tags, omdat tags iets als afbeelding markeren.',
    why_altText:
      '{count} van {total} afbeeldingen heeft geen beschrijving, dus een schermlezer slaat hem over of zegt alleen “afbeelding”. Beschrijf wat hij toont. | {count} van {total} afbeeldingen hebben geen beschrijving, dus een schermlezer slaat ze over of zegt alleen “afbeelding”. Beschrijf wat elke afbeelding toont.',
    page: 'Pagina {page}',
    pageUnknown: 'Pagina onbekend',
    describePicture: 'Wat deze afbeelding toont',
    saveDescriptions: 'Beschrijvingen opslaan',
    why_formTooltips:
      '{count} veld heeft geen beschrijving, dus een schermlezer noemt alleen de interne naam van het veld. | {count} velden hebben geen beschrijving, dus een schermlezer noemt alleen de interne naam van het veld.',
    describeField: 'Wat hier moet worden ingevuld',
    why_tabOrder:
      'Op pagina {pages} gaat de Tab-toets door koppelingen en velden in een volgorde die de structuur van het document niet volgt. | Op pagina’s {pages} gaat de Tab-toets door koppelingen en velden in een volgorde die de structuur van het document niet volgt.',
    why_headings:
      'De tags bevatten geen koppen, dus een gebruiker van een schermlezer kan niet van sectie naar sectie springen. Markeer koppen als koppen in het oorspronkelijke document.',
    why_bookmarks:
      'Een document van deze lengte hoort bladwijzers te hebben om je weg te vinden. Voeg ze toe in het paneel Bladwijzers.',
    manualTitle: 'Nog zelf te controleren',
    manualReadingOrder:
      'Leesvolgorde: de tekst wordt in een logische volgorde gelezen, ook kolommen, kaders en voetnoten.',
    manualColour:
      'Kleur: tekst steekt duidelijk af tegen de achtergrond, en kleur is niet de enige manier waarop iets wordt getoond.',
    manualLinks:
      'Koppelingen: de tekst van elke koppeling zegt waarheen die leidt, niet “klik hier”.',
    manualTables: 'Tabellen: kopcellen zijn als kopcellen gemarkeerd.',
  },
}

export default textTexts
