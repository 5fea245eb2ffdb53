/**
 * Texts of the viewer's fillable fields and XFA forms. Each language's
 * catalogue spreads its own copy into its sections.
 */
const formTexts = {
  viewer: {
    formValuesNotWritten:
      'Non è stato salvato nulla: il valore inserito nel campo {names} non è stato scritto nel modulo di questo file. | Non è stato salvato nulla: i valori inseriti nei campi {names} non sono stati scritti nel modulo di questo file.',
    selectOption: '-- Seleziona --',
    signHere: 'Firma qui',
    calculationsNotWorkedOut:
      'Alcuni totali di questo modulo sono calcolati da script che Vellumo non esegue, quindi qui non vengono aggiornati. Controllali prima di fidarti.',
    dismissNotice: 'Chiudi',
  },
  xfa: {
    viewingNotice:
      'Questo è un modulo XFA di Adobe. Puoi leggerlo, compilarlo, salvarlo e stamparlo, ma gli strumenti di annotazione, modifica e pagina non si applicano a questo tipo di documento.',
    computesValuesNotice:
      'Questo modulo calcola da sé alcuni valori: un totale, una tassa, una scadenza. Vellumo non può farlo, quindi quei campi restano come sono. Controllali prima di inviarlo.',
    noPagesToPrint: 'Questo modulo non ha prodotto pagine da stampare.',
  },
}

export default formTexts
