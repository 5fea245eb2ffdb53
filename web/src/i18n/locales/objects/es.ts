/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Editar objetos de la página',
  },
  objectEdit: {
    replaceImage: 'Reemplazar imagen…',
    replaceImageHint: 'Cambiar esta imagen por otra, en el mismo lugar de la página',
    copyToPage: 'Copiar a la página…',
    copyToPageHint: 'Añadir una copia de la selección a otra página',
    copyToPageLabel: 'Página:',
    samePage: 'Esa es la página en la que ya está la selección.',
    mixedStreams:
      'Esta selección abarca dos partes distintas de la página y no se puede copiar de una vez. Seleccione de una parte cada vez.',
    imageReadFailed: 'Ese archivo no se pudo leer como imagen.',
    textWidthsUnknown:
      'Ese texto no se puede eliminar aquí: su fuente no indica el ancho de sus letras, así que el texto que lo sigue en su línea se movería.',
    delete: 'Eliminar',
    deleteHint: 'Quitar este elemento de la página',
    duplicate: 'Duplicar',
    duplicateHint: 'Añadir una copia de este elemento a la página',
    dragHint: 'Arrastre para moverlo. Supr lo elimina; Ctrl+D hace una copia.',
    resizeHint:
      'Arrastre para moverlo; arrastre una esquina para cambiar su tamaño (mantenga Mayús para estirarlo). Supr lo elimina; Ctrl+D hace una copia.',
    selectedPartly:
      '{count} elemento seleccionado, que no se puede mover. Se puede eliminar igualmente. | {count} elementos seleccionados, de los que {movable} se pueden mover. Los demás se pueden eliminar igualmente.',
    selectedCount:
      '{count} elemento seleccionado. Arrástrelo para moverlo; Supr lo elimina; Ctrl+D lo copia. | {count} elementos seleccionados. Arrástrelos para moverlos; Supr los elimina; Ctrl+D los copia.',
    sharedElement:
      'Este elemento se comparte con otros de la página, así que no se puede cambiar por separado.',
    pinnedText:
      'Este texto no se puede mover ni copiar por separado: las palabras siguientes empiezan donde termina. Sí se puede eliminar.',
    fixedElement: 'Este elemento no se puede mover, redimensionar ni eliminar por separado.',
    tooDense:
      'Esta página tiene {count} elemento separado: demasiados para elegirlos uno a uno. El resto de Vellumo funciona con ella como siempre. | Esta página tiene {count} elementos separados: demasiados para elegirlos uno a uno. El resto de Vellumo funciona con ella como siempre.',
    reading: 'Leyendo la página…',
    working: 'Trabajando…',
    selectHint: 'Haga clic en un elemento para seleccionarlo. Mayús+clic añade y quita.',
    undo: 'Deshacer',
  },
}

export default objectTexts
