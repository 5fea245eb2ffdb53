import type { MessageSchema } from './en'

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
}

export default it
