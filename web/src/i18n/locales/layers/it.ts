/**
 * Texts of the viewer's layers: the text context menu, copying and links.
 * Each language's catalogue spreads its own copy into its sections.
 */
const layerTexts = {
  viewer: {
    selectedText: 'Testo selezionato',
    edit: 'Modifica',
    editTextHint: 'Sostituisci con un campo di testo modificabile',
    editParagraph: "Modifica l'intero paragrafo",
    editParagraphHint:
      "Sostituisce l'intero paragrafo, così ciò che scrivi va a capo invece di superare il margine.",
    commentAction: 'Commento',
    commentActionHint: 'Aggiungi una nota di commento',
    copyToClipboard: 'Copia negli appunti',
    notYet: 'Non ancora disponibile in questa versione di Vellumo.',
    copy: 'Copia',
    cut: 'Taglia',
    paste: 'Incolla',
    duplicate: 'Duplica',
    color: 'Colore',
    applyToAllPages: 'Applica a tutte le pagine',
    opacity: 'Opacità',
  },
  clipboard: {
    itemsCount: 'Appunti ({count})',
    clearAll: 'Cancella tutto',
    empty: 'Nessun elemento negli appunti',
    emptyHint: 'Seleziona del testo e usa «Copia negli appunti» dal menu contestuale',
    typeText: 'Testo',
    typeAnnotation: 'Annotazione',
    copyToSystem: 'Copia negli appunti di sistema',
    justNow: 'Proprio ora',
    minutesAgo: '{count} min fa',
    hoursAgo: '{count} h fa',
    daysAgo: '{count} g fa',
  },
  sidebar: {
    outline: 'Struttura',
    clipboard: 'Appunti',
  },
  pageSidebar: {
    selectedCount: '{count} selezionate',
    pagesCount: 'Pagine ({count})',
    deleteSelected: 'Elimina {count} pagina/e selezionata/e',
    rotateLeft: 'Ruota a sinistra',
    rotateRight: 'Ruota a destra',
    rotateLeftCount: 'Ruota {count} pagine a sinistra',
    rotateRightCount: 'Ruota {count} pagine a destra',
    deletePage: 'Elimina pagina',
    pageAlt: 'Pagina {number}',
  },
  outline: {
    add: 'Aggiungi un segnalibro per la pagina corrente',
    addChild: 'Aggiungi un segnalibro sotto questo',
    rename: 'Rinomina',
    empty: 'Questo documento non ha segnalibri.',
    pageTitle: 'Pagina {page}',
    edit: 'Modifica segnalibri',
    expand: 'Espandi',
    collapse: 'Comprimi',
  },
}

export default layerTexts
