/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    changedElsewhere:
      'Otro programa cambió o eliminó {count} marca de este documento desde que se guardó aquí. Sus cambios se conservan. | Otro programa cambió o eliminó {count} marcas de este documento desde que se guardó aquí. Sus cambios se conservan.',
  },
}

export default markTexts
