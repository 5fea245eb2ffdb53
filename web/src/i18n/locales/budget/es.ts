/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'Este documento es demasiado grande para recorrerlo de una vez: {megabytes} MB en {count} objeto, y el programa lee como máximo {limit} objetos de un documento de este tamaño con la memoria que se permite. | Este documento es demasiado grande para recorrerlo de una vez: {megabytes} MB en {count} objetos, y el programa lee como máximo {limit} objetos de un documento de este tamaño con la memoria que se permite.',
  },
}

export default budgetTexts
