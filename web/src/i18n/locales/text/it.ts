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
    terms: 'Trova anche queste parole o frasi (una per riga)',
    termsPlaceholder: 'ad es. un nome, un numero di pratica, un’azienda',
    wholeWords: 'Solo parole intere',
    search: 'Cerca nel documento',
    searching: 'Ricerca in corso…',
    found: 'Trovati {count} su {pages} pagina/e. Togli la spunta a ciò che deve restare.',
    nothing: 'Nessun risultato.',
    noText:
      'Le pagine {pages} non hanno testo da cercare: probabilmente sono scansioni. Esegui prima l’OCR, poi cerca di nuovo.',
    selectAll: 'Seleziona tutto',
    selectNone: 'Deseleziona tutto',
    page: 'Pagina {page}',
    mark: 'Contrassegna {count} per l’oscuramento',
    failed: 'La ricerca non è riuscita: {error}',
    marked:
      '{count} elemento/i contrassegnato/i per l’oscuramento. Controlla i segni sulla pagina, poi usa Applica oscuramenti per rimuovere il contenuto definitivamente.',
  },
  redactApply: {
    alsoIn: 'Le parole nascoste compaiono anche in:\n{places}\n\nRimuoverle anche lì?',
    bookmark: 'Segnalibro',
    removeThere: 'Rimuovi anche lì',
    keepThere: 'Mantienile',
    attachmentsLost:
      'I file allegati non vengono mantenuti, perché possono contenere il contenuto nascosto: {names}.',
    tagsLost: 'I tag del documento (la sua struttura per i lettori di schermo) vanno persi.',
    info_Title: 'Titolo',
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
    found: 'Trovati {count} su {pages} pagina/e. Togli la spunta a quelli da mantenere.',
    nothing: 'Non trovato.',
    page: 'Pagina {page}',
    blocked_spansLines: 'prosegue sulla riga successiva: modificalo a mano',
    blocked_notHorizontal: 'non è orizzontale: modificalo a mano',
    note: 'Ogni riga modificata viene coperta e ricomposta nel carattere più simile, quindi controlla il risultato. Le pagine che sono immagini di testo non hanno nulla da trovare; rendile prima ricercabili.',
    underneath:
      'Le vecchie parole restano nel file sotto le nuove: si possono ancora copiare o estrarre. Per rimuovere parole definitivamente, usa Trova e oscura.',
    replace: 'Sostituisci {count}',
    done: '{count} riga/e modificata/e. Controllale prima di salvare.',
  },
}

export default textTexts
