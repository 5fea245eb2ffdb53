/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Modifica oggetti della pagina',
  },
}

export default objectTexts
