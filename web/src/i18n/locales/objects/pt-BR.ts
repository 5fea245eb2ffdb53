/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Editar objetos da página',
  },
}

export default objectTexts
