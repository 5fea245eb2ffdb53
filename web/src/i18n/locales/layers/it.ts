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
}

export default layerTexts
