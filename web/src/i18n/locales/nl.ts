import type { MessageSchema } from './en'

const nl: MessageSchema = {
  common: {
    cancel: 'Annuleren',
    close: 'Sluiten',
    ok: 'OK',
    save: 'Opslaan',
    apply: 'Toepassen',
    delete: 'Verwijderen',
    remove: 'Verwijderen',
    clear: 'Wissen',
    yes: 'Ja',
    no: 'Nee',
    error: 'Fout',
    pages: "Pagina's",
    selectFiles: 'Bestanden selecteren',
    download: 'Downloaden',
    print: 'Afdrukken',
    export: 'Exporteren',
    retry: 'Opnieuw proberen',
    maximize: 'Maximaliseren',
    restore: 'Herstellen',
  },
  app: {
    saveFailed: {
      message: 'Kan "{name}" niet opslaan. Toch sluiten en de wijzigingen verliezen?',
      title: 'Opslaan mislukt',
      closeAnyway: 'Toch sluiten',
    },
    flatten: {
      success: 'Document opgeslagen en afgevlakt.',
    },
    updates: {
      managedExternally:
        'Updates voor Vellumo worden geleverd via je appwinkel (bijv. Flathub). Werk de app daar bij.',
      upToDate: 'Je gebruikt de nieuwste versie van Vellumo ({version}).',
      checkFailed: 'Kan niet controleren op updates. Controleer je internetverbinding.',
    },
    ocr: {
      viewerUnavailable: 'PDFViewer niet beschikbaar',
      gettingPage: 'Pagina {page} ophalen...',
      pageDataError: 'Kan de gegevens van pagina {page} niet ophalen',
      failed: 'OCR mislukt: {error}',
    },
    compression: {
      complete:
        'Compressie voltooid!\n\nOrigineel: {original}\nGecomprimeerd: {compressed}\n{savings}% kleiner\n\nOpgeslagen in: {path}',
    },
    encrypt: {
      success: 'Document opgeslagen met wachtwoordbeveiliging.',
    },
    password: {
      incorrect: 'Onjuist wachtwoord. Probeer het opnieuw.',
      decryptFailed: 'Ontsleutelen mislukt: {error}',
    },
    errors: {
      openFile: 'Fout bij het openen van het bestand: {error}',
      addPages: "Kan pagina's niet toevoegen: {error}",
      saveFile: 'Fout bij het opslaan van het bestand: {error}',
      saveFlattened: 'Fout bij het opslaan van het afgevlakte bestand: {error}',
      print: 'Fout bij het afdrukken: {error}',
      loadMetadata: 'Fout bij het laden van de documentmetadata: {error}',
      saveMetadata: 'Fout bij het opslaan van de documentmetadata: {error}',
      scanToPdf: 'Kan geen PDF maken van de scan: {error}',
      saveCompressed: 'Kan het gecomprimeerde document niet opslaan: {error}',
      crop: 'Bijsnijden mislukt: {error}',
      encrypt: 'Kan het document niet versleutelen: {error}',
      loadPdf: 'Kan de PDF niet laden: {error}',
      sanitize: 'Kan de PDF niet opschonen: {error}',
    },
    redact: {
      none: 'Er zijn geen weglakmarkeringen om toe te passen. Markeer eerst gebieden met het weglakgereedschap.',
      confirm:
        "{count} weglakmarkering(en) op {pages} pagina('s) definitief toepassen?\n\nDe inhoud onder elke markering wordt uit het document verwijderd en kan niet worden hersteld. Pagina's met weggelakte inhoud worden omgezet in afgevlakte afbeeldingen, en interactieve elementen op die pagina's (koppelingen, formuliervelden) worden verwijderd.\n\nBewerken → Ongedaan maken draait dit terug tot je opslaat. Na het opslaan is de inhoud voorgoed uit het bestand verdwenen; sluit zonder op te slaan om het origineel te behouden.",
      error: 'Fout bij het toepassen van het weglakken: {error}',
      unapplied:
        'Dit document heeft {count} niet-toegepaste weglakmarkering(en). Zolang ze niet zijn toegepast, bedekken ze de inhoud alleen visueel — de gegevens eronder blijven in het bestand en kunnen worden uitgelezen.\n\nNu definitief toepassen voordat je opslaat?',
      confirmTitle: 'Weglakken toepassen',
      saveWithout: 'Opslaan zonder toepassen',
    },
    repair: {
      offerTitle: 'Beschadigd document',
      offerMessage:
        '“{name}” kan niet worden geopend — de interne index lijkt beschadigd. Vellumo kan proberen een kopie te herstellen en die in plaats daarvan te openen. Je oorspronkelijke bestand wordt niet gewijzigd.',
      repairAndOpen: 'Herstellen en openen',
      repair: 'Herstellen',
      confirmTitle: 'Document herstellen',
      confirmMessage:
        'De interne index van dit document opnieuw opbouwen? Daarmee kan inhoud terugkomen die leeg lijkt of ontbreekt. De herstelde versie wordt niet automatisch opgeslagen, zodat je die kunt controleren voordat je hem bewaart.',
      done: "Document hersteld — {pages} pagina('s) teruggehaald. Controleer of alles klopt en sla het daarna op.",
      donePartial:
        "Document hersteld, maar slechts {pages} van {before} pagina('s) konden worden teruggehaald. Controleer het voordat je opslaat en bewaar je oorspronkelijke bestand.",
      openedRepaired:
        "Een herstelde kopie is geopend — {pages} pagina('s) teruggehaald. Je oorspronkelijke bestand is ongewijzigd.",
      failed: 'Kan het document niet herstellen: {error}',
      unavailable:
        'Voor het herstellen van documenten is qpdf nodig, maar dat is niet gevonden. Installeer qpdf en probeer het opnieuw.',
    },
    drop: {
      hint: 'Loslaten om te openen',
      notPdf:
        "Alleen PDF's en afbeeldingen kunnen hier worden geopend door ze neer te zetten. Niet geopend: {names}",
    },
  },
  welcome: {
    tagline: 'Een moderne PDF-editor voor Linux',
    openPdf: 'PDF openen',
    openPdfHint: 'Een bestaand document openen',
    newBlank: 'Nieuw leeg document',
    newBlankHint: 'Begin met een lege pagina — maak formulieren, voeg tekst en afbeeldingen toe',
    mergePdfs: "PDF's samenvoegen",
    mergePdfsHint: 'Meerdere bestanden combineren',
    features: {
      viewNavigate: "PDF's bekijken en doorbladeren",
      addText: 'Tekst en aantekeningen toevoegen',
      drawHighlight: 'Tekenen en markeren',
      mergeSplit: "Pagina's samenvoegen en splitsen",
    },
    toOpenFile: 'om een bestand te openen',
  },
  metadata: {
    title: 'Documentmetadata',
    headerDescription: 'Bewerk de eigenschappen en metadata van het document.',
    titleLabel: 'Titel',
    titlePlaceholder: 'Titel van het document',
    author: 'Auteur',
    authorPlaceholder: 'Naam van de auteur',
    subject: 'Onderwerp',
    subjectPlaceholder: 'Onderwerp van het document',
    keywords: 'Trefwoorden',
    keywordsPlaceholder: 'Trefwoorden, gescheiden door komma’s',
    creatorApplication: 'Gemaakt met',
    creatorPlaceholder: 'Toepassing waarmee het document is gemaakt',
    producerLabel: 'Producent:',
    createdLabel: 'Gemaakt:',
    modifiedLabel: 'Gewijzigd:',
    unknown: 'Onbekend',
  },
}

export default nl
