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
}

export default layerTexts
