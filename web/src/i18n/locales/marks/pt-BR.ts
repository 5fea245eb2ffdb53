/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    changedElsewhere:
      'Outro programa alterou ou excluiu {count} marcação deste documento desde que foi salvo aqui. As alterações dele são mantidas. | Outro programa alterou ou excluiu {count} marcações deste documento desde que foi salvo aqui. As alterações dele são mantidas.',
  },
}

export default markTexts
