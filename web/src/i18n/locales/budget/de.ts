/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'Dieses Dokument ist zu groß, um es auf einmal zu durchlaufen: {megabytes} MB in {count} Objekt, und das Programm liest von einem Dokument dieser Größe höchstens {limit} Objekte mit dem Speicher, den es sich erlaubt. | Dieses Dokument ist zu groß, um es auf einmal zu durchlaufen: {megabytes} MB in {count} Objekten, und das Programm liest von einem Dokument dieser Größe höchstens {limit} Objekte mit dem Speicher, den es sich erlaubt.',
  },
}

export default budgetTexts
