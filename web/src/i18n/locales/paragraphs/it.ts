/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'Impossibile capire di quale paragrafo si tratti. Prova a selezionare un punto al suo centro.',
    paragraphTooLong:
      'Il testo non entra più nello spazio del paragrafo: serve {lines} riga in più. Accorcialo, altrimenti l’eccedenza andrà oltre la fine del paragrafo. | Il testo non entra più nello spazio del paragrafo: servono {lines} righe in più. Accorcialo, altrimenti l’eccedenza andrà oltre la fine del paragrafo.',
    editKeepsWords:
      'Le vecchie parole restano nel file per la copia e la ricerca. Per rimuoverle, usa l’oscuramento.',
  },
}

export default paragraphTexts
