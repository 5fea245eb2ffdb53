/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'ページのオブジェクトを編集',
  },
}

export default objectTexts
