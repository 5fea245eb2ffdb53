/**
 * The question before a save replaces a file its owner marked read-only.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question:
        '«{name}» está marcado como de solo lectura. ¿Reemplazarlo de todos modos con lo que se guarda?',
      title: 'Archivo de solo lectura',
      replace: 'Reemplazar',
      keep: 'Conservar el archivo',
    },
  },
}

export default savingTexts
