/** Texts of page text: the search's progress, Find and Redact. */
const textTexts = {
  pageText: {
    progress: 'Pagina {page} di {pages}…',
  },
  redactSearch: {
    title: 'Trova e oscura',
    intro:
      'Trova dati personali e parole scelte in tutto il documento e contrassegnali per l’oscuramento. Nulla viene rimosso finché non applichi gli oscuramenti, quindi ogni segno può essere controllato prima sulla pagina.',
    find: 'Trova',
    kind_email: 'Indirizzi e-mail',
    kind_phone: 'Numeri di telefono',
    kind_ssn: 'Numeri di previdenza sociale',
    kind_card: 'Numeri di carte di pagamento',
    kind_iban: 'Numeri di conto bancario (IBAN)',
    kind_term: 'Parola o frase',
    where_actualText: 'testo sostitutivo (ActualText)',
    where_offPage: 'fuori dai bordi della pagina',
    where_noWidget: 'un campo senza widget',
    noPage: 'In nessuna pagina (rimosso quando si applicano le redazioni)',
    outside:
      "Trovato fuori dal testo visibile: {places}. Contrassegnarlo annerisce ciò che la pagina vi disegna, o l'intera pagina.",
    terms: 'Trova anche queste parole o frasi (una per riga)',
    termsPlaceholder: 'ad es. un nome, un numero di pratica, un’azienda',
    wholeWords: 'Solo parole intere',
    search: 'Cerca nel documento',
    searching: 'Ricerca in corso…',
    found:
      'Trovati {count} su {pages} pagina. Togli la spunta a ciò che deve restare. | Trovati {count} su {pages} pagine. Togli la spunta a ciò che deve restare.',
    nothing: 'Nessun risultato.',
    noText:
      'La pagina {pages} non ha testo da cercare: probabilmente è una scansione. Esegui prima l’OCR, poi cerca di nuovo. | Le pagine {pages} non hanno testo da cercare: probabilmente sono scansioni. Esegui prima l’OCR, poi cerca di nuovo.',
    selectAll: 'Seleziona tutto',
    selectNone: 'Deseleziona tutto',
    page: 'Pagina {page}',
    mark: 'Contrassegna {count} per l’oscuramento',
    failed: 'La ricerca non è riuscita: {error}',
    marked:
      '{count} elemento contrassegnato per l’oscuramento. Controlla i segni sulla pagina, poi usa Applica oscuramenti per rimuovere il contenuto definitivamente. | {count} elementi contrassegnati per l’oscuramento. Controlla i segni sulla pagina, poi usa Applica oscuramenti per rimuovere il contenuto definitivamente.',
  },
  redactApply: {
    alsoIn: 'Le parole nascoste compaiono anche in:\n{places}\n\nRimuoverle anche lì?',
    bookmark: 'Segnalibro',
    pageLabel: 'Etichetta di pagina',
    linkAddress: 'Indirizzo del collegamento',
    destination: 'Destinazione con nome',
    removeThere: 'Rimuovi anche lì',
    keepThere: 'Mantienile',
    attachmentsLost:
      'I file allegati non vengono mantenuti, perché possono contenere il contenuto nascosto: {names}.',
    tagsLost: 'I tag del documento (la sua struttura per i lettori di schermo) vanno persi.',
    fieldsCovered:
      '{count} campo modulo o annotazione sotto i segni viene rimosso per intero, con il suo valore e ciò che mostra. | {count} campi modulo e annotazioni sotto i segni vengono rimossi per intero, con i loro valori e ciò che mostrano.',
    info_Title: 'Titolo',
    info_Author: 'Autore',
    info_Creator: 'Creatore',
    info_Producer: 'Produttore',
    info_custom: 'Proprietà del documento {name}',
    xmp: 'Metadati del documento (XMP)',
    info_Subject: 'Oggetto',
    info_Keywords: 'Parole chiave',
    info_VellumoKeywords: 'Parole chiave',
  },
  findReplace: {
    title: 'Trova e sostituisci',
    find: 'Trova',
    replaceWith: 'Sostituisci con',
    matchCase: 'Maiuscole/minuscole',
    wholeWords: 'Solo parole intere',
    findAll: 'Trova tutto',
    searching: 'Ricerca in corso…',
    failed: 'Impossibile cercare nel documento: {error}',
    found:
      'Trovati {count} su {pages} pagina. Togli la spunta a quelli da mantenere. | Trovati {count} su {pages} pagine. Togli la spunta a quelli da mantenere.',
    nothing: 'Non trovato.',
    page: 'Pagina {page}',
    blocked_spansLines: 'prosegue sulla riga successiva: modificalo a mano',
    blocked_notHorizontal: 'non è orizzontale: modificalo a mano',
    note: 'Ogni riga modificata viene coperta e ricomposta nel carattere più simile, quindi controlla il risultato. Le pagine che sono immagini di testo non hanno nulla da trovare; rendile prima ricercabili.',
    removedOnSave:
      'Al salvataggio, le vecchie parole vengono tolte dalle pagine sotto le nuove, così copia e ricerca trovano solo il nuovo testo. Per nascondere parole senza sostituirle, usa Trova e oscura.',
    replace: 'Sostituisci {count}',
    done: '{count} riga modificata. Controllala prima di salvare. | {count} righe modificate. Controllale prima di salvare.',
    grew: 'Una riga non entrava e va a capo nella sua colonna: il testo è cresciuto di {count} riga. | Le righe che non entravano vanno a capo nelle loro colonne: il testo è cresciuto di {count} righe.',
  },
  accessibility: {
    title: 'Verifica accessibilità',
    checking: 'Verifica in corso…',
    checkAgain: 'Verifica di nuovo',
    failed: 'Impossibile verificare il documento: {error}',
    intro:
      'Verifica ciò che impedisce a un lettore di schermo di usare questo documento. Dove la risposta può essere data qui, si può correggere qui; le correzioni restano al salvataggio.',
    summary:
      '{problems} problema, {considerations} da valutare. | {problems} problemi, {considerations} da valutare.',
    summaryClean:
      'Nulla di ciò che un programma può verificare è sbagliato. I punti in fondo richiedono comunque una persona.',
    fixed: 'Corretto. Salva il documento per mantenere la modifica.',
    fix: 'Correggi',
    fixFailed: 'Impossibile applicare la correzione: {error}',
    status_pass: 'Superato',
    status_fail: 'Problema',
    status_warn: 'Da valutare',
    status_unknown: 'Non verificabile',
    check_tagged: 'Tag',
    check_rearranged: 'I tag andranno persi al salvataggio',
    check_language: 'Lingua del documento',
    check_title: 'Titolo',
    check_displayTitle: 'Titolo mostrato al posto del nome file',
    check_text: 'Testo reale',
    check_altText: 'Descrizioni delle immagini',
    check_formTooltips: 'Etichette dei campi modulo',
    check_tabOrder: 'Ordine di tabulazione',
    check_headings: 'Intestazioni',
    check_bookmarks: 'Segnalibri',
    why_tagged:
      'Il documento non ha tag, quindi un lettore di schermo non distingue le intestazioni dal testo né si orienta in elenchi e tabelle. I tag non si possono aggiungere in modo affidabile dopo: esporta di nuovo il documento dal programma che l’ha creato, con i tag attivati — in Word, l’opzione dei tag di accessibilità al salvataggio in PDF; in LibreOffice, l’opzione PDF/UA all’esportazione.',
    why_rearranged:
      'Alcune pagine sono state eliminate o spostate, quindi il salvataggio crea un nuovo file dalle pagine e i tag non vengono inclusi. Modifica le pagine nell’originale ed esporta di nuovo, oppure mantieni i tag di questo file salvando senza riordinare le pagine.',
    why_language:
      'Senza lingua, un lettore di schermo deve indovinare come pronunciare il testo, e spesso sbaglia.',
    why_title:
      'Il titolo è ciò che un lettore di schermo annuncia e ciò che un visualizzatore mostra in cima alla finestra.',
    why_displayTitle:
      'I visualizzatori vanno istruiti a mostrare il titolo del documento invece del nome del file, come richiedono le regole di accessibilità.',
    why_text:
      'La pagina {pages} non ha testo: è un’immagine di testo, che un lettore di schermo non può leggere. Rendila ricercabili con l’OCR. | Le pagine {pages} non hanno testo: sono immagini di testo, che un lettore di schermo non può leggere. Rendile ricercabili con l’OCR.',
    openOcr: 'Rendi ricercabile…',
    why_altTextUnknown:
      'Non è verificabile senza tag, perché sono i tag a indicare che qualcosa è un’immagine.',
    why_altText:
      '{count} immagine su {total} non ha descrizione, quindi un lettore di schermo la salta o dice solo “immagine”. Scrivi cosa mostra. | {count} immagini su {total} non hanno descrizione, quindi un lettore di schermo le salta o dice solo “immagine”. Scrivi cosa mostra ciascuna.',
    page: 'Pagina {page}',
    pageUnknown: 'Pagina sconosciuta',
    describePicture: 'Cosa mostra questa immagine',
    saveDescriptions: 'Salva descrizioni',
    why_formTooltips:
      '{count} campo senza descrizione: un lettore di schermo annuncia solo il nome interno del campo. | {count} campi senza descrizione: un lettore di schermo annuncia solo il nome interno del campo.',
    describeField: 'Cosa va inserito qui',
    why_tabOrder:
      'Nella pagina {pages} il tasto Tab scorre link e campi in un ordine che non segue la struttura del documento. | Nelle pagine {pages} il tasto Tab scorre link e campi in un ordine che non segue la struttura del documento.',
    why_headings:
      'I tag non contengono intestazioni, quindi chi usa un lettore di schermo non può saltare da una sezione all’altra. Contrassegna le intestazioni come tali nel documento originale.',
    why_bookmarks:
      'Un documento così lungo dovrebbe avere segnalibri per orientarsi. Aggiungili nel pannello Segnalibri.',
    manualTitle: 'Da verificare personalmente',
    manualReadingOrder:
      'Ordine di lettura: il testo si legge in un ordine sensato, comprese colonne, riquadri e note a piè di pagina.',
    manualColour:
      'Colore: il testo risalta chiaramente sullo sfondo e il colore non è l’unico modo per mostrare qualcosa.',
    manualLinks: 'Link: il testo di ogni link dice dove porta, non “fai clic qui”.',
    manualTables: 'Tabelle: le celle di intestazione sono contrassegnate come intestazioni.',
  },
}

export default textTexts
