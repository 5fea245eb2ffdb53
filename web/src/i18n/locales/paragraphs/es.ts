/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'No se pudo saber de qué párrafo se trata. Pruebe a seleccionar en algún punto de su parte central.',
    paragraphTooLong:
      'Esto ya no cabe en el espacio que tenía el párrafo: necesita {lines} línea más. Acórtelo, o lo que sobre pasará de donde terminaba el párrafo. | Esto ya no cabe en el espacio que tenía el párrafo: necesita {lines} líneas más. Acórtelo, o lo que sobre pasará de donde terminaba el párrafo.',
    editKeepsWords:
      'Las palabras antiguas siguen en el archivo para copiarlas y buscarlas. Para quitarlas, use la redacción (tachado definitivo).',
  },
}

export default paragraphTexts
