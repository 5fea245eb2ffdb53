/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Modifica oggetti della pagina',
  },
  objectEdit: {
    replaceImage: 'Sostituisci immagine…',
    replaceImageHint: 'Sostituisci questa immagine con un’altra, nello stesso punto della pagina',
    copyToPage: 'Copia nella pagina…',
    copyToPageHint: 'Aggiungi una copia della selezione a un’altra pagina',
    copyToPageLabel: 'Pagina:',
    samePage: 'La selezione è già in quella pagina.',
    mixedStreams:
      'Questa selezione comprende due parti diverse della pagina e non si può copiare in una volta. Seleziona da una parte alla volta.',
    imageReadFailed: 'Impossibile leggere quel file come immagine.',
    textWidthsUnknown:
      'Quel testo non si può eliminare qui: il suo carattere non indica la larghezza delle lettere, quindi il testo che lo segue sulla riga si sposterebbe.',
    delete: 'Elimina',
    deleteHint: 'Rimuovi questo elemento dalla pagina',
    duplicate: 'Duplica',
    duplicateHint: 'Aggiungi una copia di questo elemento alla pagina',
    dragHint: 'Trascina per spostarlo. Canc lo elimina; Ctrl+D ne crea una copia.',
    resizeHint:
      'Trascina per spostarlo; trascina un angolo per ridimensionarlo (tieni premuto Maiusc per deformarlo). Canc lo elimina; Ctrl+D ne crea una copia.',
    selectedPartly:
      '{count} elemento selezionato, non spostabile. Si può comunque eliminare. | {count} elementi selezionati, di cui {movable} spostabili. Gli altri si possono comunque eliminare.',
    selectedCount:
      '{count} elemento selezionato. Trascinalo per spostarlo; Canc lo elimina; Ctrl+D lo copia. | {count} elementi selezionati. Trascinali per spostarli; Canc li elimina; Ctrl+D li copia.',
    sharedElement:
      'Questo elemento è condiviso con altri nella pagina, quindi non si può modificare da solo.',
    pinnedText:
      'Questo testo non si può spostare né copiare da solo: le parole successive iniziano dove finisce. Si può comunque eliminare.',
    fixedElement: 'Questo elemento non si può spostare, ridimensionare né eliminare da solo.',
    tooDense:
      'Questa pagina ha {count} elemento separato: troppi per sceglierli uno alla volta. Il resto di Vellumo funziona come sempre. | Questa pagina ha {count} elementi separati: troppi per sceglierli uno alla volta. Il resto di Vellumo funziona come sempre.',
    reading: 'Lettura della pagina…',
    working: 'Elaborazione in corso…',
    selectHint: 'Fai clic su un elemento per selezionarlo. Maiusc+clic aggiunge e toglie.',
    undo: 'Annulla',
  },
}

export default objectTexts
