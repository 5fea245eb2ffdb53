/** Texts of the annotation tools: stamps, links, redaction and crop marks, measuring and signatures. */
const toolTexts = {
  viewer: {
    selectStamp: 'Seleccionar un sello',
    yourStamps: 'Sus sellos',
    removeStamp: 'Quitar sello',
    customStamp: 'Personalizado…',
    createCustomStamp: 'Crear sello personalizado',
    customStampTextLabel: 'Texto (admite varias líneas):',
    customStampPlaceholder: 'Escriba el texto del sello…\nUse Intro para nuevas líneas',
    customStampColorLabel: 'Color:',
    back: 'Atrás',
    createStamp: 'Crear sello',
    enterUrl: 'Introduzca la URL:',
    addLink: 'Añadir enlace',
    linkRefused:
      'Solo se pueden enlazar direcciones web (http, https) y de correo (mailto) sin espacios.',
    redactionNotice:
      'Las marcas de censura solo tapan el contenido en pantalla. Sigue en el archivo hasta que aplique la censura.',
    cropHint: 'Arrastre los bordes para fijar el área de recorte',
    cropThisPage: 'Recortar esta página',
    cropAllPages: 'Recortar todas las páginas',
    cropArea: 'Área de recorte (las flechas la mueven; con Mayús, de 10 en 10)',
    cropHandle: 'Borde de recorte (las flechas lo mueven; con Mayús, de 10 en 10)',
    editComment: 'Editar comentario',
    addComment: 'Añadir comentario',
    addNote: 'Añadir nota',
    stickyNoteHint:
      'Nota adhesiva: haga clic en cualquier lugar para colocar una nota sin seleccionar texto.',
    commentPlaceholder: 'Escriba su comentario…',
    ctrlEnterToSave: 'Ctrl+Intro para guardar',
    update: 'Actualizar',
    viewComment: 'Ver comentario',
  },
  sections: {
    measure: {
      scaleTitle: 'Escala de medición',
      current: 'En uso: {scale}',
      preset: 'Una escala estándar',
      custom: 'Una escala propia',
      onPaper: 'En papel',
      onPaperEquals: 'en papel son',
      inReality: 'En la realidad',
      drawToCalibrate: 'Trazar una línea para calibrar…',
      calibrateHint:
        'Trace a lo largo de una medida conocida, como una pared acotada en 4,5 m. Ideal para planos escaneados.',
      calibrateStart: 'Arrastre una línea a lo largo de algo cuya longitud conozca.',
      calibrateAsk: '¿Cuánto mide en realidad la línea que trazó?',
      knownLength: 'Longitud real',
      note: 'Cada medición conserva la escala con la que se hizo; cambiar la escala solo afecta a las nuevas.',
      useScale: 'Usar esta escala',
    },
    signature: {
      title: 'Firmas',
      draw: 'Dibujar',
      type: 'Escribir',
      upload: 'Importar',
      savedCount: 'Guardadas ({count})',
      nameLabel: 'Nombre de la firma (opcional)',
      namePlaceholder: 'Mi firma',
      defaultName: 'Firma {n}',
      typeNameLabel: 'Escriba su nombre',
      typePlaceholder: 'Juana Pérez',
      typeHint: 'Escriba su nombre arriba para ver los estilos',
      saveSignature: 'Guardar firma',
      uploadHint:
        'Importar una imagen de firma desde un archivo (PNG, JPG, GIF — un PNG con fondo transparente funciona mejor)',
      removeBackground: 'Quitar fondo blanco',
      chooseImage: 'Elegir imagen…',
      emptyMessage: 'No hay firmas guardadas. ¡Dibuje o escriba una para empezar!',
      use: 'Usar',
      unreadablePicture: 'No se puede leer esta imagen. Use un archivo PNG, JPEG, GIF, BMP o WebP.',
      saveFailed:
        'No se pudieron guardar las firmas; el cambio solo dura hasta que se cierre el programa.',
    },
  },
}

export default toolTexts
