/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Modifier des objets de la page',
  },
}

export default objectTexts
