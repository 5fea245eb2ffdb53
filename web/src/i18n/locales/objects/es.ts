/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Editar objetos de la página',
  },
}

export default objectTexts
