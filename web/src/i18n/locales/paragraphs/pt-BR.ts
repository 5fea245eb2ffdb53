/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'Não foi possível saber qual é o parágrafo. Tente selecionar algum ponto no meio dele.',
    paragraphTooLong:
      'Isto não cabe mais no espaço que o parágrafo tinha — precisa de mais {lines} linha. Encurte o texto, ou o excesso passará do ponto onde o parágrafo terminava. | Isto não cabe mais no espaço que o parágrafo tinha — precisa de mais {lines} linhas. Encurte o texto, ou o excesso passará do ponto onde o parágrafo terminava.',
    editKeepsWords:
      'As palavras antigas continuam no arquivo para cópia e busca. Para removê-las, use a redação (tarja).',
  },
}

export default paragraphTexts
