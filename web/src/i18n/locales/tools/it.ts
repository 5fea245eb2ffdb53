/** Texts of the annotation tools: stamps, links, redaction and crop marks, measuring and signatures. */
const toolTexts = {
  viewer: {
    selectStamp: 'Seleziona un timbro',
    yourStamps: 'I tuoi timbri',
    removeStamp: 'Rimuovi timbro',
    customStamp: 'Personalizzato…',
    createCustomStamp: 'Crea timbro personalizzato',
    customStampTextLabel: 'Testo (anche su più righe):',
    customStampPlaceholder: 'Inserisci il testo del timbro…\nUsa Invio per andare a capo',
    customStampColorLabel: 'Colore:',
    back: 'Indietro',
    createStamp: 'Crea timbro',
    enterUrl: 'Inserisci l’URL:',
    addLink: 'Aggiungi collegamento',
    linkRefused:
      'Si possono collegare solo indirizzi web (http, https) ed e-mail (mailto) senza spazi.',
    redactionNotice:
      'I segni di oscuramento coprono il contenuto solo sullo schermo. Resta nel file finché non applichi l’oscuramento.',
    cropHint: 'Trascina i bordi per impostare l’area di ritaglio',
    cropThisPage: 'Ritaglia questa pagina',
    cropAllPages: 'Ritaglia tutte le pagine',
    cropArea: 'Area di ritaglio (le frecce la spostano, Maiusc di 10)',
    cropHandle: 'Bordo di ritaglio (le frecce lo spostano, Maiusc di 10)',
    editComment: 'Modifica commento',
    addComment: 'Aggiungi commento',
    addNote: 'Aggiungi nota',
    stickyNoteHint:
      'Nota adesiva — fai clic in un punto qualsiasi per inserire una nota senza selezionare testo.',
    commentPlaceholder: 'Inserisci il tuo commento…',
    ctrlEnterToSave: 'Ctrl+Invio per salvare',
    update: 'Aggiorna',
    viewComment: 'Visualizza commento',
  },
  sections: {
    measure: {
      scaleTitle: 'Scala di misura',
      current: 'In uso: {scale}',
      preset: 'Una scala standard',
      custom: 'Una scala mia',
      onPaper: 'Su carta',
      onPaperEquals: 'su carta corrispondono a',
      inReality: 'In realtà',
      drawToCalibrate: 'Traccia una linea per calibrare…',
      calibrateHint:
        'Traccia lungo una misura nota, come una parete quotata 4,5 m. Ideale per piante scansionate.',
      calibrateStart: 'Trascina una linea lungo qualcosa di cui conosci la lunghezza.',
      calibrateAsk: 'Quanto è lunga in realtà la linea che hai tracciato?',
      knownLength: 'Lunghezza reale',
      note: 'Ogni misura conserva la scala con cui è stata fatta; cambiare scala vale solo per le nuove.',
      useScale: 'Usa questa scala',
    },
    signature: {
      title: 'Firme',
      draw: 'Disegna',
      type: 'Scrivi',
      upload: 'Importa',
      savedCount: 'Salvate ({count})',
      nameLabel: 'Nome della firma (facoltativo)',
      namePlaceholder: 'La mia firma',
      defaultName: 'Firma {n}',
      typeNameLabel: 'Scrivi il tuo nome',
      typePlaceholder: 'Maria Rossi',
      typeHint: 'Scrivi il tuo nome qui sopra per vedere gli stili',
      saveSignature: 'Salva firma',
      uploadHint:
        'Importa l’immagine di una firma da un file (PNG, JPG, GIF — un PNG con sfondo trasparente funziona meglio)',
      removeBackground: 'Rimuovi sfondo bianco',
      chooseImage: 'Scegli immagine…',
      emptyMessage: 'Nessuna firma salvata. Disegnane o scrivine una per iniziare!',
      use: 'Usa',
      unreadablePicture:
        'Impossibile leggere questa immagine. Usa un file PNG, JPEG, GIF, BMP o WebP.',
      saveFailed:
        'Impossibile memorizzare le firme; la modifica vale solo fino alla chiusura del programma.',
    },
  },
}

export default toolTexts
