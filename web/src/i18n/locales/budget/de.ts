/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'Dieses Dokument ist zu groß, um es auf einmal zu durchlaufen: {megabytes} MB in {count} Objekt, und das Programm liest von einem Dokument dieser Größe höchstens {limit} Objekte mit dem Speicher, den es sich erlaubt. | Dieses Dokument ist zu groß, um es auf einmal zu durchlaufen: {megabytes} MB in {count} Objekten, und das Programm liest von einem Dokument dieser Größe höchstens {limit} Objekte mit dem Speicher, den es sich erlaubt.',
    tooSlow:
      'Das Durchlaufen dieses Dokuments von {megabytes} MB dauerte länger als die {seconds} Sekunde, die sich das Programm erlaubt, und wurde angehalten. | Das Durchlaufen dieses Dokuments von {megabytes} MB dauerte länger als die {seconds} Sekunden, die sich das Programm erlaubt, und wurde angehalten.',
    tooMuchMemory:
      'Das Durchlaufen dieses Dokuments von {megabytes} MB braucht mehr als die {limit} MB Speicher, die sich das Programm erlaubt, und wurde angehalten.',
  },
}

export default budgetTexts
