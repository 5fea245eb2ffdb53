/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'Este documento é grande demais para ser percorrido de uma vez: {megabytes} MB em {count} objeto, e o programa lê no máximo {limit} objetos de um documento deste tamanho com a memória que se permite. | Este documento é grande demais para ser percorrido de uma vez: {megabytes} MB em {count} objetos, e o programa lê no máximo {limit} objetos de um documento deste tamanho com a memória que se permite.',
    tooSlow:
      'Percorrer este documento de {megabytes} MB levou mais que o {seconds} segundo que o programa se permite, e foi interrompido. | Percorrer este documento de {megabytes} MB levou mais que os {seconds} segundos que o programa se permite, e foi interrompido.',
    tooMuchMemory:
      'Percorrer este documento de {megabytes} MB precisa de mais que os {limit} MB de memória que o programa se permite, e foi interrompido.',
  },
}

export default budgetTexts
