/**
 * The question before a save replaces a file its owner marked read-only, and the
 * one when the words a person replaced could not be taken out of the file.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '«{name}» è di sola lettura. Sostituirlo comunque con questo salvataggio?',
      title: 'File di sola lettura',
      replace: 'Sostituisci',
      keep: 'Mantieni il file',
    },
    coveredText: {
      title: 'Parole sostituite ancora nel file',
      question:
        'Non è stato possibile togliere dal file le parole sostituite. Salvando ora restano leggibili sotto le coperture per la copia, la ricerca e i lettori di schermo. Salvare comunque o lasciare il documento com’è, senza salvarlo?',
      saveAnyway: 'Salva comunque',
      keep: 'Non salvare',
      notSaved:
        'Non è stato possibile togliere dal file le parole sostituite, quindi non è stato scritto nulla. Il documento resta com’è.',
    },
  },
}

export default savingTexts
