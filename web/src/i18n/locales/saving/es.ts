/**
 * The question before a save replaces a file its owner marked read-only, and the
 * one when the words a person replaced could not be taken out of the file.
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
    coveredText: {
      title: 'Palabras reemplazadas aún en el archivo',
      question:
        'No se pudieron quitar del archivo las palabras que reemplazó. Si guarda ahora, seguirán legibles bajo sus coberturas al copiar, buscar y para los lectores de pantalla. ¿Guardar de todos modos o dejar el documento como está, sin guardar?',
      saveAnyway: 'Guardar de todos modos',
      keep: 'No guardar',
      notSaved:
        'No se pudieron quitar del archivo las palabras que reemplazó, así que no se escribió nada. El documento se queda como está.',
    },
  },
}

export default savingTexts
