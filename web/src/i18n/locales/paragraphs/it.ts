/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'Impossibile capire di quale paragrafo si tratti. Prova a selezionare un punto al suo centro.',
    paragraphTooLong:
      'Il testo non entra più nello spazio del paragrafo: serve {lines} riga in più. Accorcialo, altrimenti l’eccedenza andrà oltre la fine del paragrafo. | Il testo non entra più nello spazio del paragrafo: servono {lines} righe in più. Accorcialo, altrimenti l’eccedenza andrà oltre la fine del paragrafo.',
    editRemovesWords:
      'Al salvataggio, le vecchie parole vengono tolte dalla pagina e il nuovo testo prende il loro posto.',
    coverKeepsPicture:
      'Sotto il nuovo testo c’è un’immagine nel contenuto della pagina: non si può togliere e resta nel file sotto il nuovo testo.',
    coverKeepsText:
      'Alcune delle vecchie parole non si possono togliere dalla pagina (il loro font non indica le larghezze, oppure fanno parte di un disegno usato altrove): restano nel file sotto il nuovo testo.',
  },
}

export default paragraphTexts
