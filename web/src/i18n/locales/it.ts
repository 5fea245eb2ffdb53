import layerTexts from './layers/it'
import type { MessageSchema } from './en'
import windowTexts from './window/it'
import toolTexts from './tools/it'

const it: MessageSchema = {
  common: {
    cancel: 'Annulla',
    close: 'Chiudi',
    ok: 'OK',
    save: 'Salva',
    apply: 'Applica',
    delete: 'Elimina',
    remove: 'Rimuovi',
    clear: 'Cancella',
    yes: 'Sì',
    no: 'No',
    error: 'Errore',
    pages: 'Pagine',
    selectFiles: 'Seleziona file',
    download: 'Scarica',
    print: 'Stampa',
    export: 'Esporta',
    retry: 'Riprova',
    maximize: 'Massimizza',
    restore: 'Ripristina',
  },
  app: {
    unavailable: {
      notYet: '{feature}: la funzione non è ancora disponibile in questa versione di Vellumo.',
      newDocument: 'Nuovo documento vuoto',
      mergePdfs: 'Unisci PDF',
      imagesToPdf: 'Creare un PDF da immagini',
      print: 'Stampa',
      preferences: 'Preferenze',
      findReplace: 'Trova e sostituisci',
    },
    saveFailed: {
      message: 'Impossibile salvare "{name}". Chiudere comunque e perdere le modifiche?',
      title: 'Salvataggio non riuscito',
      closeAnyway: 'Chiudi comunque',
    },
    flatten: {
      success: 'Documento salvato e appiattito correttamente.',
    },
    updates: {
      managedExternally:
        'Gli aggiornamenti di Vellumo vengono distribuiti tramite il tuo store di app (ad es. Flathub). Usalo per aggiornare.',
      upToDate: 'Stai usando l’ultima versione di Vellumo ({version}).',
      checkFailed:
        'Impossibile verificare la presenza di aggiornamenti. Controlla la connessione a Internet.',
    },
    ocr: {
      viewerUnavailable: 'PDFViewer non disponibile',
      gettingPage: 'Recupero della pagina {page}...',
      pageDataError: 'Impossibile ottenere i dati della pagina {page}',
      failed: 'OCR non riuscito: {error}',
    },
    compression: {
      complete:
        'Compressione completata!\n\nOriginale: {original}\nCompresso: {compressed}\nRidotto del {savings}%\n\nSalvato in: {path}',
    },
    encrypt: {
      success: 'Documento salvato con protezione tramite password.',
    },
    password: {
      incorrect: 'Password errata. Riprova.',
      decryptFailed: 'Decrittografia non riuscita: {error}',
    },
    errors: {
      notPdf:
        'Impossibile aprire «{name}»: non è un file PDF oppure è danneggiato in modo irreparabile.',
      openFile: 'Errore durante l’apertura del file: {error}',
      addPages: 'Impossibile aggiungere le pagine: {error}',
      saveFile: 'Errore durante il salvataggio del file: {error}',
      saveFlattened: 'Errore durante il salvataggio del file appiattito: {error}',
      print: 'Errore di stampa: {error}',
      loadMetadata: 'Errore durante il caricamento dei metadati del documento: {error}',
      saveMetadata: 'Errore durante il salvataggio dei metadati del documento: {error}',
      scanToPdf: 'Impossibile creare il PDF dalla scansione: {error}',
      saveCompressed: 'Impossibile salvare il documento compresso: {error}',
      crop: 'Ritaglio non riuscito: {error}',
      encrypt: 'Impossibile crittografare il documento: {error}',
      loadPdf: 'Impossibile caricare il PDF: {error}',
      sanitize: 'Impossibile ripulire il PDF: {error}',
    },
    redact: {
      none: 'Non ci sono segni di oscuramento da applicare. Usa prima lo strumento di oscuramento per contrassegnare le aree.',
      confirm:
        'Applicare in modo permanente {count} segno/i di oscuramento su {pages} pagina/e?\n\nIl contenuto sotto ogni segno verrà rimosso dal documento e non potrà essere recuperato. Le pagine con oscuramenti verranno convertite in immagini appiattite e gli elementi interattivi di quelle pagine (collegamenti, campi modulo) verranno rimossi.\n\nModifica → Annulla lo revoca finché non salvi. Dopo il salvataggio il contenuto sparisce definitivamente dal file; chiudi senza salvare per mantenere l’originale.',
      error: 'Errore durante l’applicazione degli oscuramenti: {error}',
      unapplied:
        'Questo documento ha {count} segno/i di oscuramento non applicato/i. Finché non vengono applicati, coprono il contenuto solo visivamente — i dati sottostanti restano nel file e possono essere estratti.\n\nApplicarli ora in modo permanente prima di salvare?',
      confirmTitle: 'Applica oscuramenti',
      saveWithout: 'Salva senza applicare',
    },
    repair: {
      offerTitle: 'Documento danneggiato',
      offerMessage:
        'Impossibile aprire “{name}”: il suo indice interno sembra danneggiato. Vellumo può provare a riparare una copia e aprire quella. Il file originale non verrà modificato.',
      repairAndOpen: 'Ripara e apri',
      repair: 'Ripara',
      confirmTitle: 'Ripara documento',
      confirmMessage:
        'Ricostruire l’indice interno di questo documento? Può recuperare contenuti che appaiono vuoti o mancanti. La versione riparata non viene salvata automaticamente, così puoi controllarla prima di tenerla.',
      done: 'Documento riparato — {pages} pagina/e recuperata/e. Controlla che sia corretto, poi salva.',
      donePartial:
        'Documento riparato, ma è stato possibile recuperare solo {pages} di {before} pagina/e. Controllalo prima di salvare e conserva il file originale.',
      openedRepaired:
        'È stata aperta una copia riparata — {pages} pagina/e recuperata/e. Il file originale non è stato modificato.',
      failed: 'Impossibile riparare il documento: {error}',
      unavailable:
        'Per riparare i documenti è necessario qpdf, che non è stato trovato. Installa qpdf e riprova.',
    },
    drop: {
      hint: 'Rilascia per aprire',
      notPdf: 'Qui si possono aprire trascinandoli solo PDF e immagini. Non aperti: {names}',
    },
    closeFailed:
      'Vellumo non è riuscito a completare la chiusura: {error}\n\nLa finestra resta aperta perché nessun lavoro vada perso.',
    protection: {
      title: 'Documento protetto da password',
      question:
        '«{name}» è stato aperto con una password. Salvarlo senza password? Chiunque potrebbe poi aprire il file salvato.',
      saveUnprotected: 'Salva senza password',
      keepPassword: 'Mantieni la password',
      failed: 'Impossibile proteggere il file salvato con la sua password: {error}',
    },
  },
  welcome: {
    tagline: 'Un moderno editor PDF per Linux',
    openPdf: 'Apri PDF',
    openPdfHint: 'Apri un documento esistente',
    newBlank: 'Nuovo documento vuoto',
    newBlankHint: 'Parti da una pagina vuota — crea moduli, aggiungi testo e immagini',
    mergePdfs: 'Unisci PDF',
    mergePdfsHint: 'Combina più file',
    features: {
      viewNavigate: 'Visualizza e sfoglia i PDF',
      addText: 'Aggiungi testo e annotazioni',
      drawHighlight: 'Disegna ed evidenzia',
      mergeSplit: 'Unisci e dividi pagine',
    },
    toOpenFile: 'per aprire un file',
  },
  header: {
    open: 'Apri',
    searchPlaceholder: 'Cerca...',
    noResults: '0 risultati',
    previousResult: 'Risultato precedente',
    nextResult: 'Risultato successivo',
    clearSearch: 'Cancella ricerca',
    closeTab: 'Chiudi scheda',
  },
  saveConfirm: {
    title: 'Modifiche non salvate',
    singleMessage: '"{name}" ha modifiche non salvate.',
    multipleMessage: '{count} documenti hanno modifiche non salvate.',
    question: 'Salvare le modifiche prima di chiudere?',
    dontSave: 'Non salvare',
  },
  fileNotFound: {
    title: 'File non accessibile',
    message: 'Impossibile aprire il file "{name}".',
    flatpakInfo:
      '<strong>Nota:</strong> se eseguito come Flatpak, i file recenti delle sessioni precedenti potrebbero non essere accessibili a causa delle restrizioni di sicurezza della sandbox. Usa <em>File → Apri</em> per selezionare di nuovo il file.',
    movedOrDeleted: 'Potrebbe essere stato spostato, rinominato o eliminato.',
    removedFromRecent: "Questo file è stato rimosso dall'elenco dei file recenti.",
  },
  passwordPrompt: {
    title: 'Password richiesta',
    fileLabelPrefix: 'Il file',
    protectedSuffix: 'è protetto da password. Inserisci la password per aprirlo.',
    password: 'Password',
    enterPasswordPlaceholder: 'Inserisci la password',
    showPassword: 'Mostra password',
    hidePassword: 'Nascondi password',
    open: 'Apri',
    enterPasswordError: 'Inserisci una password',
  },
  security: {
    contentTitleFiles: 'Questo PDF contiene file incorporati',
    contentTitleBoth: 'Questo PDF contiene contenuti attivi e file incorporati',
    explanationFiles:
      'Questo documento contiene al suo interno altri file. Vellumo non li apre mai; questo avviso riguarda ciò che potrebbero fare se aperti altrove e se conservarli nel file.',
    title: 'Avviso di sicurezza',
    contentTitle: 'Questo PDF contiene contenuti attivi',
    explanation:
      'Questo documento contiene script o azioni che un lettore PDF potrebbe eseguire. Vellumo non li esegue mai; questo avviso riguarda ciò che il file potrebbe fare in altri lettori e se conservarli al suo interno.',
    noteLabel: 'Nota:',
    featureNote:
      '"Apri così com\'è" lascia il documento invariato, quindi i calcoli di un modulo continuano a funzionare in altri lettori. "Apri ripulito" rimuove script e azioni; il modulo resta compilabile.',
    detectedLabel: 'Cosa è stato rilevato:',
    riskLabel: 'RISCHIO {level}',
    level_high: 'ALTO',
    level_medium: 'MEDIO',
    level_low: 'BASSO',
    rememberChoice: 'Non chiedere più per file simili (modificabile dal menu Modifica)',
    openSanitized: 'Apri ripulito',
    openWithScripts: "Apri così com'è",
    uncheckedTitle: 'Impossibile verificare se questo PDF contiene contenuti attivi',
    uncheckedExplanation:
      'Vellumo non è riuscito a cercare script o azioni in questo documento ({error}), quindi potrebbe contenerne. Vellumo non li esegue mai. Aprilo solo se ti fidi della sua provenienza; "Apri ripulito" rimuove quelli che trova.',
    threat: {
      document_script: 'Script automatico',
      launch: 'Azione di avvio',
      field_script: 'Script di campo modulo',
      submit_form: 'Invio modulo',
      import_data: 'Importazione dati',
      embedded_files: 'File incorporati',
      xfa_scripts: 'Modulo XFA con script',
      other_script: 'Script non collegato',
      form_formatting: 'Formattazione modulo',
      xfa: 'Modulo XFA',
      auto_open: 'Azione di apertura',
    },
    threatHint: {
      document_script:
        'Si esegue da solo quando il documento o una pagina viene aperto, chiuso, salvato o stampato.',
      launch: 'Può avviare altri programmi sul computer.',
      field_script:
        'Si esegue quando si compila un campo o si fa clic su qualcosa, e fa più della formattazione standard.',
      submit_form: 'Può inviare a un server ciò che scrivi nel modulo.',
      import_data: 'Può caricare nel modulo dati provenienti da altrove.',
      embedded_files: 'Contiene altri file, che potrebbero includere programmi.',
      xfa_scripts: 'Un modulo Adobe XFA il cui layout include script.',
      other_script: 'Uno script non collegato ad alcuna pagina, campo o link.',
      form_formatting:
        'Formattazione standard di date, numeri e totali nei campi modulo, con le sole funzioni integrate di Acrobat.',
      xfa: 'Un modulo Adobe XFA, senza script.',
      auto_open: "Fa qualcosa di diverso dall'eseguire uno script all'apertura.",
    },
  },
  xfa: {
    title: 'Modulo Adobe',
    dynamicHeading: 'Questo modulo non può essere impaginato',
    hybridHeading: 'Questo documento contiene due layout di modulo',
    dynamicExplanation:
      "Il modulo di questo documento non è memorizzato nel PDF. È una descrizione XFA — un formato Adobe che deve essere assemblato in un modulo all'apertura del file.",
    dynamicPlaceholder:
      'Vellumo impagina la maggior parte di questi, ma non questo. Resta la pagina segnaposto del documento, di solito un messaggio che chiede di aprire il file in Adobe Reader — e quella pagina è davvero tutto ciò che il PDF contiene.',
    dynamicAdvice:
      'Per compilare questo modulo ti servirà Adobe Acrobat Reader. Puoi comunque aprirlo qui per leggere, annotare o stampare le pagine e, se chi lo ha inviato può fornire un normale modulo PDF, quello funzionerà normalmente.',
    hybridExplanation:
      'Contiene una descrizione Adobe XFA accanto a un normale modulo PDF. Vellumo usa quello normale, disegnato sulle pagine stesse.',
    hybridFieldsFound:
      'Quel livello contiene i campi, quindi questo documento si apre e si compila normalmente qui.',
    hybridNoFields:
      "Quel livello non contiene campi, quindi qui non c'è nulla da compilare. Le pagine si apriranno normalmente.",
    openFormLayer: 'Apri il modulo',
    openAsIs: 'Apri comunque',
    toolDoesNotApplyTitle: 'Non si applica a un modulo Adobe',
    toolDoesNotApply:
      "Le pagine di un modulo XFA contengono solo il segnaposto — il modulo è una descrizione che Vellumo assembla all'apertura del file, conservata accanto alle pagine e non su di esse.\n\nQuindi uno strumento che lavora sulle pagine qui non ha nulla su cui lavorare, e uno che riscrive il file lo restituirebbe senza il modulo.\n\nPuoi leggere questo documento, compilarlo, salvarlo e stamparlo.",
  },
  history: {
    title: 'Cronologia annullamenti',
    empty: 'Non è stato ancora fatto nulla su questo documento.',
    hint: 'Scegli un passaggio per tornare subito dopo di esso. I passaggi annullati sono in grigio e si possono ripetere allo stesso modo.',
    start: 'Come aperto',
    unnamed: 'Passaggio',
    type_item: 'Segno',
    type_redaction: 'Segno di oscuramento',
    type_measure: 'Misurazione',
    type_formfield: 'Campo modulo',
    add: 'Aggiungi {type}',
    addMany: 'Aggiungi {type} ({count})',
    update: 'Modifica {type}',
    delete: 'Elimina {type}',
    deleteMany: 'Elimina {type} ({count})',
    move: 'Sposta {type}',
    rotate: 'Ruota pagine ({count})',
    reorder: 'Riordina pagine',
    movePages: 'Sposta pagine',
    deletePage: 'Elimina pagina {page}',
    bates: 'Numerazione Bates',
    redactionsApplied: 'Applica oscuramenti',
    headerFooter: 'Intestazioni e piè di pagina',
    crop: 'Ritaglia pagine',
    ocr: 'Rendi ricercabile (OCR)',
    accessibility: 'Correzioni di accessibilità',
    xfaSections: 'Aggiungi o rimuovi sezioni del modulo',
    addPages: 'Aggiungi pagine',
    findReplace: 'Sostituisci testo ({count})',
    removeRedactionMarks: 'Rimuovi segni di oscuramento ({count})',
    redactionMarksRemoved:
      '{count} segni di oscuramento rimossi. Modifica → Annulla li ripristina.',
    repair: 'Ripara documento',
  },
  toolbar: {
    highlight: 'Evidenziazione',
    underline: 'Sottolineatura',
    strikethrough: 'Barrato',
    comment: 'Commento',
    text: 'Testo',
    freehand: 'Mano libera',
    rectangle: 'Rettangolo',
    circle: 'Cerchio',
    arrow: 'Freccia',
    link: 'Collegamento',
    image: 'Immagine',
    stamp: 'Timbro',
    signature: 'Firma',
    zoomIn: 'Ingrandisci',
    zoomOut: 'Riduci',
    zoomLevel: 'Livello di zoom',
    zoomLevelHint: 'Digita un livello di zoom, ad esempio 150, e premi Invio',
    previousPage: 'Pagina precedente',
    nextPage: 'Pagina successiva',
    pageNumber: 'Numero di pagina',
    pageNumberHint: 'Digita un numero di pagina e premi Invio',
    pageOf: 'di {count}',
  },
  menu: {
    actualSize: 'Dimensioni reali',
    fitPage: 'Adatta alla pagina',
    fitWidth: 'Adatta alla larghezza',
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
      mine: "Riservato a te per modificare le pagine. Salva per restituirlo all'ufficio.",
      theirs: '{name} sta modificando le pagine. Puoi leggere questo documento finché non salva.',
    },
    library: {
      tabTooltip: "{path} nella libreria dell'ufficio {office}",
    },
    markup: {
      alreadyShared: "Le tue annotazioni sono già nell'ufficio: tutti le vedono mentre le fai.",
    },
    ...windowTexts.share,
  },
  metadata: {
    title: 'Metadati del documento',
    headerDescription: 'Modifica le proprietà e i metadati del documento.',
    titleLabel: 'Titolo',
    titlePlaceholder: 'Titolo del documento',
    author: 'Autore',
    authorPlaceholder: 'Nome dell’autore',
    subject: 'Oggetto',
    subjectPlaceholder: 'Oggetto del documento',
    keywords: 'Parole chiave',
    keywordsPlaceholder: 'Parole chiave, separate da virgole',
    creatorApplication: 'Applicazione di origine',
    creatorPlaceholder: 'Applicazione usata per creare il documento',
    producerLabel: 'Produttore:',
    createdLabel: 'Creato:',
    modifiedLabel: 'Modificato:',
    unknown: 'Sconosciuto',
  },
  ...windowTexts.sections,
  ...toolTexts.sections,
}

export default it
