/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    placeStamp:
      'Pulse en el lugar de la página donde va la firma, o muévala con las flechas y pulse Intro. Esc cancela.',
    authorLabel: 'Su nombre en las marcas',
    authorHint:
      'Otros programas lo muestran como autor de las marcas que usted hace. Déjelo vacío para no dar ninguno.',
    changedElsewhere:
      'Otro programa cambió o eliminó {count} marca de este documento desde que se guardó aquí. Sus cambios se conservan. | Otro programa cambió o eliminó {count} marcas de este documento desde que se guardó aquí. Sus cambios se conservan.',
  },
}

export default markTexts
