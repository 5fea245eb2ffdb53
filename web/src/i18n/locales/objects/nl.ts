/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Pagina-objecten bewerken',
  },
}

export default objectTexts
