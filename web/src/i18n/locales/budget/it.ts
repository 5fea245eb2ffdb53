/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'Questo documento è troppo grande per essere percorso in una volta: {megabytes} MB in {count} oggetto, e il programma legge al massimo {limit} oggetti di un documento di queste dimensioni con la memoria che si concede. | Questo documento è troppo grande per essere percorso in una volta: {megabytes} MB in {count} oggetti, e il programma legge al massimo {limit} oggetti di un documento di queste dimensioni con la memoria che si concede.',
    tooSlow:
      'Percorrere questo documento di {megabytes} MB ha richiesto più del {seconds} secondo che il programma si concede, ed è stato interrotto. | Percorrere questo documento di {megabytes} MB ha richiesto più dei {seconds} secondi che il programma si concede, ed è stato interrotto.',
    tooMuchMemory:
      'Percorrere questo documento di {megabytes} MB richiede più dei {limit} MB di memoria che il programma si concede, ed è stato interrotto.',
  },
}

export default budgetTexts
