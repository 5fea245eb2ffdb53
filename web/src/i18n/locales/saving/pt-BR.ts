/**
 * The question before a save replaces a file its owner marked read-only.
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
  },
}

export default savingTexts
