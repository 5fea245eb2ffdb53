/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'No se pudo saber de qué párrafo se trata. Pruebe a seleccionar en algún punto de su parte central.',
    paragraphTooLong:
      'Esto ya no cabe en el espacio que tenía el párrafo: necesita {lines} línea más. Acórtelo, o lo que sobre pasará de donde terminaba el párrafo. | Esto ya no cabe en el espacio que tenía el párrafo: necesita {lines} líneas más. Acórtelo, o lo que sobre pasará de donde terminaba el párrafo.',
    editRemovesWords:
      'Al guardar, las palabras antiguas se quitan de la página y el texto nuevo queda en su lugar.',
    coverKeepsPicture:
      'Bajo el texto nuevo hay una imagen dentro del contenido de la página: no se puede quitar y sigue en el archivo debajo del texto nuevo.',
    coverKeepsText:
      'Algunas de las palabras antiguas no se pueden quitar de la página (su fuente no indica anchos o forman parte de un dibujo usado en otro lugar): siguen en el archivo debajo del texto nuevo.',
  },
}

export default paragraphTexts
