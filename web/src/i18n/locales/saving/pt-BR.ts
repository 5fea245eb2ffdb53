/**
 * The question before a save replaces a file its owner marked read-only, and the
 * one when the words a person replaced could not be taken out of the file.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question:
        '“{name}” está marcado como somente leitura. Substituí-lo mesmo assim por este salvamento?',
      title: 'Arquivo somente leitura',
      replace: 'Substituir',
      keep: 'Manter o arquivo',
    },
    coveredText: {
      title: 'Palavras substituídas ainda no arquivo',
      question:
        'Não foi possível tirar do arquivo as palavras que você substituiu. Salvas agora, elas continuam legíveis sob as coberturas ao copiar, pesquisar e para leitores de tela. Salvar mesmo assim ou deixar o documento como está, sem salvar?',
      saveAnyway: 'Salvar mesmo assim',
      keep: 'Não salvar',
      notSaved:
        'Não foi possível tirar do arquivo as palavras que você substituiu, então nada foi gravado. O documento continua como está.',
    },
  },
}

export default savingTexts
