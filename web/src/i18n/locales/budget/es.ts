/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'Este documento es demasiado grande para recorrerlo de una vez: {megabytes} MB en {count} objeto, y el programa lee como máximo {limit} objetos de un documento de este tamaño con la memoria que se permite. | Este documento es demasiado grande para recorrerlo de una vez: {megabytes} MB en {count} objetos, y el programa lee como máximo {limit} objetos de un documento de este tamaño con la memoria que se permite.',
    tooSlow:
      'Recorrer este documento de {megabytes} MB tardó más que el {seconds} segundo que se permite el programa, y se detuvo. | Recorrer este documento de {megabytes} MB tardó más que los {seconds} segundos que se permite el programa, y se detuvo.',
    tooMuchMemory:
      'Recorrer este documento de {megabytes} MB necesita más que los {limit} MB de memoria que se permite el programa, y se detuvo.',
  },
}

export default budgetTexts
