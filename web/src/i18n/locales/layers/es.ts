/**
 * Texts of the viewer's layers: the text context menu, copying and links.
 * Each language's catalogue spreads its own copy into its sections.
 */
const layerTexts = {
  viewer: {
    selectedText: 'Texto seleccionado',
    edit: 'Editar',
    editTextHint: 'Reemplazar por un campo de texto editable',
    editParagraph: 'Editar el párrafo entero',
    editParagraphHint:
      'Reemplaza el párrafo entero, de modo que lo que escriba se reajuste en lugar de pasar del margen.',
    commentAction: 'Comentario',
    commentActionHint: 'Añadir una nota de comentario',
    copyToClipboard: 'Copiar al portapapeles',
    notYet: 'Aún no disponible en esta versión de Vellumo.',
    copy: 'Copiar',
    cut: 'Cortar',
    paste: 'Pegar',
    duplicate: 'Duplicar',
    color: 'Color',
    applyToAllPages: 'Aplicar a todas las páginas',
    opacity: 'Opacidad',
  },
  clipboard: {
    itemsCount: 'Portapapeles ({count})',
    clearAll: 'Borrar todo',
    empty: 'No hay elementos en el portapapeles',
    emptyHint: 'Seleccione texto y use «Copiar al portapapeles» en el menú contextual',
    typeText: 'Texto',
    typeAnnotation: 'Anotación',
    copyToSystem: 'Copiar al portapapeles del sistema',
    justNow: 'Ahora mismo',
    minutesAgo: 'hace {count} min',
    hoursAgo: 'hace {count} h',
    daysAgo: 'hace {count} d',
  },
}

export default layerTexts
