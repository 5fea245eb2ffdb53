/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'Este documento é grande demais para ser percorrido de uma vez: {megabytes} MB em {count} objeto, e o programa lê no máximo {limit} objetos de um documento deste tamanho com a memória que se permite. | Este documento é grande demais para ser percorrido de uma vez: {megabytes} MB em {count} objetos, e o programa lê no máximo {limit} objetos de um documento deste tamanho com a memória que se permite.',
  },
}

export default budgetTexts
