/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    placeStamp:
      'Clique no lugar da página onde vai a assinatura, ou mova-a com as setas e pressione Enter. Esc cancela.',
    authorLabel: 'Seu nome nas marcações',
    authorHint:
      'Outros programas o mostram como autor das marcações que você faz. Deixe vazio para não indicar nenhum.',
    changedElsewhere:
      'Outro programa alterou ou excluiu {count} marcação deste documento desde que foi salvo aqui. As alterações dele são mantidas. | Outro programa alterou ou excluiu {count} marcações deste documento desde que foi salvo aqui. As alterações dele são mantidas.',
  },
}

export default markTexts
