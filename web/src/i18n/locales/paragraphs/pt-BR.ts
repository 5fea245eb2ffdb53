/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'Não foi possível saber qual é o parágrafo. Tente selecionar algum ponto no meio dele.',
    paragraphTooLong:
      'Isto não cabe mais no espaço que o parágrafo tinha — precisa de mais {lines} linha. Encurte o texto, ou o excesso passará do ponto onde o parágrafo terminava. | Isto não cabe mais no espaço que o parágrafo tinha — precisa de mais {lines} linhas. Encurte o texto, ou o excesso passará do ponto onde o parágrafo terminava.',
    editRemovesWords:
      'Ao salvar, as palavras antigas são retiradas da página e o novo texto fica no lugar delas.',
    coverKeepsPicture:
      'Sob o novo texto há uma imagem dentro do conteúdo da página: ela não pode ser retirada e continua no arquivo por baixo do novo texto.',
    coverKeepsText:
      'Algumas das palavras antigas não podem ser retiradas da página (a fonte delas não informa larguras, ou fazem parte de um desenho usado em outro lugar): continuam no arquivo por baixo do novo texto.',
  },
}

export default paragraphTexts
