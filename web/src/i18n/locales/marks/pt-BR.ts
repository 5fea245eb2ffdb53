/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    stampCorner: 'Onde na página',
    corner_topLeft: 'Superior esquerdo',
    corner_topRight: 'Superior direito',
    corner_bottomLeft: 'Inferior esquerdo',
    corner_bottomRight: 'Inferior direito',
    authorLabel: 'Seu nome nas marcações',
    authorHint:
      'Outros programas o mostram como autor das marcações que você faz. Deixe vazio para não indicar nenhum.',
    changedElsewhere:
      'Outro programa alterou ou excluiu {count} marcação deste documento desde que foi salvo aqui. As alterações dele são mantidas. | Outro programa alterou ou excluiu {count} marcações deste documento desde que foi salvo aqui. As alterações dele são mantidas.',
  },
}

export default markTexts
