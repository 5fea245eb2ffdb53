import layerTexts from './layers/nl'
import type { MessageSchema } from './en'
import windowTexts from './window/nl'
import toolTexts from './tools/nl'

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
    unavailable: {
      notYet: '{feature} is nog niet beschikbaar in deze versie van Vellumo.',
      newDocument: 'Nieuw leeg document',
      mergePdfs: 'PDF’s samenvoegen',
      imagesToPdf: 'Een PDF maken van afbeeldingen',
      print: 'Afdrukken',
      preferences: 'Voorkeuren',
      findReplace: 'Zoeken en vervangen',
    },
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
      notPdf:
        '„{name}” kon niet worden geopend: het is geen PDF-bestand, of het is onherstelbaar beschadigd.',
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
    closeFailed:
      'Vellumo kon het sluiten niet voltooien: {error}\n\nHet venster blijft open, zodat er geen werk verloren gaat.',
    protection: {
      title: 'Met wachtwoord beveiligd document',
      question:
        '‘{name}’ is met een wachtwoord geopend. Opslaan zonder het wachtwoord? Dan kan iedereen het opgeslagen bestand openen.',
      saveUnprotected: 'Opslaan zonder wachtwoord',
      keepPassword: 'Wachtwoord behouden',
      failed: 'Het opgeslagen bestand kon niet met het wachtwoord worden beveiligd: {error}',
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
  header: {
    open: 'Openen',
    searchPlaceholder: 'Zoeken...',
    noResults: '0 resultaten',
    previousResult: 'Vorig resultaat',
    nextResult: 'Volgend resultaat',
    clearSearch: 'Zoekopdracht wissen',
    closeTab: 'Tabblad sluiten',
  },
  saveConfirm: {
    title: 'Niet-opgeslagen wijzigingen',
    singleMessage: '"{name}" heeft niet-opgeslagen wijzigingen.',
    multipleMessage: '{count} documenten hebben niet-opgeslagen wijzigingen.',
    question: 'Wijzigingen opslaan voor het sluiten?',
    dontSave: 'Niet opslaan',
  },
  fileNotFound: {
    title: 'Bestand niet toegankelijk',
    message: 'Het bestand "{name}" kon niet worden geopend.',
    flatpakInfo:
      '<strong>Let op:</strong> als Flatpak zijn recente bestanden uit eerdere sessies mogelijk niet toegankelijk door de beveiligingsbeperkingen van de sandbox. Gebruik <em>Bestand → Openen</em> om het bestand opnieuw te kiezen.',
    movedOrDeleted: 'Het is mogelijk verplaatst, hernoemd of verwijderd.',
    removedFromRecent: 'Dit bestand is uit de lijst met recente bestanden verwijderd.',
  },
  passwordPrompt: {
    title: 'Wachtwoord vereist',
    fileLabelPrefix: 'Het bestand',
    protectedSuffix: 'is met een wachtwoord beveiligd. Voer het wachtwoord in om het te openen.',
    password: 'Wachtwoord',
    enterPasswordPlaceholder: 'Voer wachtwoord in',
    showPassword: 'Wachtwoord tonen',
    hidePassword: 'Wachtwoord verbergen',
    open: 'Openen',
    enterPasswordError: 'Voer een wachtwoord in',
  },
  security: {
    contentTitleFiles: 'Deze PDF bevat ingesloten bestanden',
    contentTitleBoth: 'Deze PDF bevat actieve inhoud en ingesloten bestanden',
    explanationFiles:
      'Dit document draagt andere bestanden in zich mee. Vellumo opent ze nooit; deze melding gaat over wat ze elders geopend zouden kunnen doen, en of ze in het bestand moeten blijven.',
    title: 'Beveiligingsmelding',
    contentTitle: 'Deze PDF bevat actieve inhoud',
    explanation:
      'Dit document bevat scripts of acties die een PDF-lezer zou kunnen uitvoeren. Vellumo voert ze nooit uit; deze melding gaat over wat het bestand in andere lezers zou kunnen doen, en of u ze erin wilt houden.',
    noteLabel: 'Let op:',
    featureNote:
      '"Ongewijzigd openen" laat het document zoals het is, zodat de berekeningen van een formulier in andere lezers blijven werken. "Opgeschoond openen" verwijdert scripts en acties; het formulier blijft invulbaar.',
    detectedLabel: 'Wat is gevonden:',
    riskLabel: 'RISICO {level}',
    level_high: 'HOOG',
    level_medium: 'GEMIDDELD',
    level_low: 'LAAG',
    rememberChoice:
      'Niet meer vragen bij vergelijkbare bestanden (te wijzigen in het menu Bewerken)',
    openSanitized: 'Opgeschoond openen',
    openWithScripts: 'Ongewijzigd openen',
    uncheckedTitle: 'Deze PDF kon niet op actieve inhoud worden gecontroleerd',
    uncheckedExplanation:
      'Vellumo kon dit document niet op scripts of acties doorzoeken ({error}), dus het kan ze bevatten. Vellumo voert ze nooit uit. Open het alleen als u de herkomst vertrouwt; "Opgeschoond openen" verwijdert wat het vindt.',
    threat: {
      document_script: 'Automatisch script',
      launch: 'Startactie',
      field_script: 'Formulierveldscript',
      submit_form: 'Formulier verzenden',
      import_data: 'Gegevensimport',
      embedded_files: 'Ingesloten bestanden',
      xfa_scripts: 'XFA-formulier met scripts',
      other_script: 'Los script',
      form_formatting: 'Formulieropmaak',
      xfa: 'XFA-formulier',
      auto_open: 'Openingsactie',
    },
    threatHint: {
      document_script:
        'Wordt vanzelf uitgevoerd wanneer het document of een pagina opent, sluit, wordt opgeslagen of afgedrukt.',
      launch: "Kan andere programma's op uw computer starten.",
      field_script:
        'Wordt uitgevoerd als een veld wordt ingevuld of ergens op wordt geklikt, en doet meer dan standaardopmaak.',
      submit_form: 'Kan wat u in het formulier typt naar een server sturen.',
      import_data: 'Kan gegevens van elders in het formulier laden.',
      embedded_files: "Bevat andere bestanden, mogelijk ook programma's.",
      xfa_scripts: 'Een Adobe XFA-formulier waarvan de opmaak scripts bevat.',
      other_script: 'Een script dat aan geen pagina, veld of koppeling is gekoppeld.',
      form_formatting:
        'Standaardopmaak van datums, getallen en totalen in formuliervelden, alleen met de ingebouwde functies van Acrobat.',
      xfa: 'Een Adobe XFA-formulier, zonder scripts.',
      auto_open: 'Doet bij het openen iets anders dan een script uitvoeren.',
    },
  },
  xfa: {
    title: 'Adobe-formulier',
    dynamicHeading: 'Dit formulier kan niet worden opgemaakt',
    hybridHeading: 'Dit document bevat twee formulierindelingen',
    dynamicExplanation:
      'Het formulier in dit document is niet in de PDF opgeslagen. Het is een XFA-beschrijving — een Adobe-indeling die bij het openen van het bestand tot een formulier moet worden samengesteld.',
    dynamicPlaceholder:
      'Vellumo maakt de meeste hiervan op, maar deze niet. Wat overblijft is de eigen vervangende pagina van het document, meestal een bericht dat vraagt het bestand in Adobe Reader te openen — en die pagina is echt alles wat de PDF bevat.',
    dynamicAdvice:
      "Om dit formulier in te vullen hebt u Adobe Acrobat Reader nodig. U kunt het hier wel openen om de pagina's te lezen, te annoteren of af te drukken, en als de afzender in plaats daarvan een gewoon PDF-formulier kan leveren, werkt dat normaal.",
    hybridExplanation:
      "Het bevat een Adobe XFA-beschrijving naast een gewoon PDF-formulier. Vellumo gebruikt het gewone, dat op de pagina's zelf is getekend.",
    hybridFieldsFound: 'Die laag bevat de velden, dus dit document opent en vult hier gewoon in.',
    hybridNoFields:
      "Die laag bevat geen velden, dus hier valt niets in te vullen. De pagina's zelf openen gewoon.",
    openFormLayer: 'Formulier openen',
    openAsIs: 'Toch openen',
    toolDoesNotApplyTitle: 'Dit geldt niet voor een Adobe-formulier',
    toolDoesNotApply:
      "De pagina's van een XFA-formulier bevatten alleen de vervangende inhoud — het formulier zelf is een beschrijving die Vellumo bij het openen samenstelt, bewaard naast de pagina's in plaats van erop.\n\nEen hulpmiddel dat op de pagina's werkt, heeft hier dus niets om mee te werken, en een dat het bestand opnieuw wegschrijft, zou het zonder het formulier teruggeven.\n\nU kunt dit document lezen, invullen, opslaan en afdrukken.",
  },
  history: {
    title: 'Geschiedenis ongedaan maken',
    empty: 'Er is nog niets met dit document gedaan.',
    hint: 'Kies een stap om terug te gaan naar direct daarna. Ongedaan gemaakte stappen zijn grijs en kunnen op dezelfde manier opnieuw worden uitgevoerd.',
    start: 'Zoals geopend',
    unnamed: 'Stap',
    type_item: 'Markering',
    type_redaction: 'Weglakmarkering',
    type_measure: 'Meting',
    type_formfield: 'Formulierveld',
    add: '{type} toevoegen',
    addMany: '{type} toevoegen ({count})',
    update: '{type} wijzigen',
    delete: '{type} verwijderen',
    deleteMany: '{type} verwijderen ({count})',
    move: '{type} verplaatsen',
    rotate: "Pagina's draaien ({count})",
    reorder: "Pagina's herschikken",
    movePages: "Pagina's verplaatsen",
    deletePage: 'Pagina {page} verwijderen',
    bates: 'Bates-nummering',
    redactionsApplied: 'Weglakkingen toepassen',
    headerFooter: 'Kop- en voetteksten',
    crop: "Pagina's bijsnijden",
    ocr: 'Doorzoekbaar maken (OCR)',
    accessibility: 'Toegankelijkheidscorrecties',
    xfaSections: 'Formuliersecties toevoegen of verwijderen',
    addPages: "Pagina's toevoegen",
    findReplace: 'Tekst vervangen ({count})',
    removeRedactionMarks: 'Weglakmarkeringen verwijderen ({count})',
    redactionMarksRemoved:
      '{count} weglakmarkeringen verwijderd. Bewerken → Ongedaan maken zet ze terug.',
    repair: 'Document herstellen',
  },
  toolbar: {
    highlight: 'Markering',
    underline: 'Onderstreping',
    strikethrough: 'Doorhaling',
    comment: 'Opmerking',
    text: 'Tekst',
    freehand: 'Uit de vrije hand',
    rectangle: 'Rechthoek',
    circle: 'Cirkel',
    arrow: 'Pijl',
    link: 'Koppeling',
    image: 'Afbeelding',
    stamp: 'Stempel',
    signature: 'Handtekening',
    zoomIn: 'Inzoomen',
    zoomOut: 'Uitzoomen',
    zoomLevel: 'Zoomniveau',
    zoomLevelHint: 'Typ een zoomniveau, zoals 150, en druk op Enter',
    previousPage: 'Vorige pagina',
    nextPage: 'Volgende pagina',
    pageNumber: 'Paginanummer',
    pageNumberHint: 'Typ een paginanummer en druk op Enter',
    pageOf: 'van {count}',
  },
  menu: {
    actualSize: 'Werkelijke grootte',
    fitPage: 'Passend op pagina',
    fitWidth: 'Passend op breedte',
    ...windowTexts.menu,
  },
  viewer: {
    ...toolTexts.viewer,
    pageAlt: 'Pagina {page}',
    ...layerTexts.viewer,
  },
  clipboard: layerTexts.clipboard,
  share: {
    checkout: {
      mine: "Voor u uitgecheckt om de pagina's te wijzigen. Sla op om het aan het kantoor terug te geven.",
      theirs: "{name} wijzigt de pagina's. U kunt dit document lezen tot er wordt opgeslagen.",
    },
    library: {
      tabTooltip: '{path} in de bibliotheek van kantoor {office}',
    },
    markup: {
      alreadyShared: 'Uw markeringen staan al in het kantoor: iedereen ziet ze terwijl u ze maakt.',
    },
    ...windowTexts.share,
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
  ...windowTexts.sections,
  ...toolTexts.sections,
}

export default nl
