import layerTexts from './layers/es'
import type { MessageSchema } from './en'
import windowTexts from './window/es'
import toolTexts from './tools/es'

const es: MessageSchema = {
  common: {
    cancel: 'Cancelar',
    close: 'Cerrar',
    ok: 'Aceptar',
    save: 'Guardar',
    apply: 'Aplicar',
    delete: 'Eliminar',
    remove: 'Quitar',
    clear: 'Limpiar',
    yes: 'Sí',
    no: 'No',
    error: 'Error',
    pages: 'Páginas',
    selectFiles: 'Seleccionar archivos',
    download: 'Descargar',
    print: 'Imprimir',
    export: 'Exportar',
    retry: 'Reintentar',
    maximize: 'Maximizar',
    restore: 'Restaurar',
  },
  app: {
    unavailable: {
      notYet: '{feature} aún no está disponible en esta versión de Vellumo.',
      newDocument: 'Nuevo documento en blanco',
      mergePdfs: 'Combinar PDF',
      imagesToPdf: 'Crear un PDF a partir de imágenes',
      print: 'La impresión',
      preferences: 'Las preferencias',
      findReplace: 'Buscar y reemplazar',
    },
    saveFailed: {
      message: 'No se pudo guardar "{name}". ¿Cerrar de todos modos y perder los cambios?',
      title: 'Error al guardar',
      closeAnyway: 'Cerrar de todos modos',
    },
    flatten: {
      success: 'Documento guardado y aplanado correctamente.',
    },
    updates: {
      managedExternally:
        'Las actualizaciones de Vellumo se distribuyen a través de tu tienda de aplicaciones (p. ej., Flathub). Úsala para actualizar.',
      upToDate: 'Estás usando la última versión de Vellumo ({version}).',
      checkFailed: 'No se pueden buscar actualizaciones. Comprueba tu conexión a Internet.',
    },
    ocr: {
      viewerUnavailable: 'PDFViewer no disponible',
      gettingPage: 'Obteniendo la página {page}...',
      pageDataError: 'No se pudieron obtener los datos de la página {page}',
      failed: 'Error de OCR: {error}',
    },
    compression: {
      complete:
        '¡Compresión completada!\n\nOriginal: {original}\nComprimido: {compressed}\nReducido en un {savings}%\n\nGuardado en: {path}',
    },
    encrypt: {
      success: 'Documento guardado con protección por contraseña.',
    },
    password: {
      incorrect: 'Contraseña incorrecta. Inténtalo de nuevo.',
      decryptFailed: 'No se pudo descifrar: {error}',
    },
    errors: {
      notPdf:
        'No se pudo abrir «{name}»: no es un archivo PDF o está dañado sin posibilidad de reparación.',
      openFile: 'Error al abrir el archivo: {error}',
      addPages: 'No se pudieron añadir las páginas: {error}',
      saveFile: 'Error al guardar el archivo: {error}',
      saveFlattened: 'Error al guardar el archivo aplanado: {error}',
      print: 'Error al imprimir: {error}',
      loadMetadata: 'Error al cargar los metadatos del documento: {error}',
      saveMetadata: 'Error al guardar los metadatos del documento: {error}',
      scanToPdf: 'No se pudo crear el PDF a partir del escaneo: {error}',
      saveCompressed: 'No se pudo guardar el documento comprimido: {error}',
      crop: 'Error al recortar: {error}',
      encrypt: 'No se pudo cifrar el documento: {error}',
      loadPdf: 'No se pudo cargar el PDF: {error}',
      sanitize: 'No se pudo sanear el PDF: {error}',
    },
    redact: {
      none: 'No hay marcas de censura que aplicar. Usa primero la herramienta de censura para marcar zonas.',
      confirm:
        '¿Aplicar de forma permanente {count} marca(s) de censura en {pages} página(s)?\n\nEl contenido bajo cada marca se eliminará del documento y no se podrá recuperar. Las páginas con censuras se convertirán en imágenes aplanadas y se eliminarán sus elementos interactivos (enlaces, campos de formulario).\n\nEditar → Deshacer lo revierte hasta que guardes. Una vez guardado, el contenido desaparece del archivo para siempre; cierra sin guardar para conservar el original.',
      error: 'Error al aplicar las censuras: {error}',
      unapplied:
        'Este documento tiene {count} marca(s) de censura sin aplicar. Hasta que se apliquen, solo ocultan el contenido visualmente: los datos que hay debajo siguen en el archivo y pueden extraerse.\n\n¿Aplicarlas ahora de forma permanente antes de guardar?',
      confirmTitle: 'Aplicar censuras',
      saveWithout: 'Guardar sin aplicar',
    },
    repair: {
      offerTitle: 'Documento dañado',
      offerMessage:
        'No se pudo abrir «{name}»: su índice interno parece estar dañado. Vellumo puede intentar reparar una copia y abrirla en su lugar. Tu archivo original no se modificará.',
      repairAndOpen: 'Reparar y abrir',
      repair: 'Reparar',
      confirmTitle: 'Reparar documento',
      confirmMessage:
        '¿Reconstruir el índice interno de este documento? Así se puede recuperar contenido que aparece en blanco o que falta. La versión reparada no se guarda automáticamente, así que puedes revisarla antes de conservarla.',
      done: 'Documento reparado: se recuperaron {pages} página(s). Comprueba que se vea bien y luego guarda.',
      donePartial:
        'Documento reparado, pero solo se pudieron recuperar {pages} de {before} página(s). Revísalo antes de guardar y conserva tu archivo original.',
      openedRepaired:
        'Se abrió una copia reparada: se recuperaron {pages} página(s). Tu archivo original no ha cambiado.',
      failed: 'No se pudo reparar el documento: {error}',
      unavailable:
        'Para reparar documentos se necesita qpdf, que no se encontró. Instala qpdf e inténtalo de nuevo.',
    },
    drop: {
      hint: 'Suelta para abrir',
      notPdf: 'Solo se pueden abrir PDF e imágenes soltándolos aquí. No abiertos: {names}',
    },
    closeFailed:
      'Vellumo no pudo terminar de cerrarse: {error}\n\nLa ventana sigue abierta para que no se pierda ningún trabajo.',
    protection: {
      title: 'Documento protegido con contraseña',
      question:
        '«{name}» se abrió con una contraseña. ¿Guardarlo sin la contraseña? Cualquiera podría abrir entonces el archivo guardado.',
      saveUnprotected: 'Guardar sin contraseña',
      keepPassword: 'Mantener la contraseña',
      failed: 'No se pudo proteger el archivo guardado con su contraseña: {error}',
    },
  },
  welcome: {
    tagline: 'Un editor de PDF moderno para Linux',
    openPdf: 'Abrir PDF',
    openPdfHint: 'Abrir un documento existente',
    newBlank: 'Nuevo documento en blanco',
    newBlankHint: 'Empieza con una página en blanco: crea formularios, añade texto e imágenes',
    mergePdfs: 'Combinar PDF',
    mergePdfsHint: 'Unir varios archivos',
    features: {
      viewNavigate: 'Ver y navegar por PDF',
      addText: 'Añadir texto y anotaciones',
      drawHighlight: 'Dibujar y resaltar',
      mergeSplit: 'Combinar y dividir páginas',
    },
    toOpenFile: 'para abrir un archivo',
  },
  header: {
    open: 'Abrir',
    searchPlaceholder: 'Buscar...',
    noResults: '0 resultados',
    previousResult: 'Resultado anterior',
    nextResult: 'Resultado siguiente',
    clearSearch: 'Borrar búsqueda',
    closeTab: 'Cerrar pestaña',
  },
  saveConfirm: {
    title: 'Cambios sin guardar',
    singleMessage: '"{name}" tiene cambios sin guardar.',
    multipleMessage: '{count} documentos tienen cambios sin guardar.',
    question: '¿Guardar los cambios antes de cerrar?',
    dontSave: 'No guardar',
  },
  fileNotFound: {
    title: 'Archivo no accesible',
    message: 'No se pudo abrir el archivo "{name}".',
    flatpakInfo:
      '<strong>Nota:</strong> Si se ejecuta como Flatpak, es posible que los archivos recientes de sesiones anteriores no sean accesibles por las restricciones de seguridad del entorno aislado. Use <em>Archivo → Abrir</em> para seleccionar el archivo de nuevo.',
    movedOrDeleted: 'Puede que se haya movido, renombrado o eliminado.',
    removedFromRecent: 'Este archivo se ha quitado de la lista de archivos recientes.',
  },
  passwordPrompt: {
    title: 'Se requiere contraseña',
    fileLabelPrefix: 'El archivo',
    protectedSuffix: 'está protegido con contraseña. Introduzca la contraseña para abrirlo.',
    password: 'Contraseña',
    enterPasswordPlaceholder: 'Introduzca la contraseña',
    showPassword: 'Mostrar contraseña',
    hidePassword: 'Ocultar contraseña',
    open: 'Abrir',
    enterPasswordError: 'Introduzca una contraseña',
  },
  security: {
    contentTitleFiles: 'Este PDF contiene archivos incrustados',
    contentTitleBoth: 'Este PDF contiene contenido activo y archivos incrustados',
    explanationFiles:
      'Este documento lleva otros archivos en su interior. Vellumo nunca los abre; este aviso trata de lo que podrían hacer si se abrieran en otro lugar y de si conservarlos en el archivo.',
    title: 'Aviso de seguridad',
    contentTitle: 'Este PDF contiene contenido activo',
    explanation:
      'Este documento contiene scripts o acciones que un lector de PDF podría ejecutar. Vellumo nunca los ejecuta; este aviso trata de lo que el archivo podría hacer en otros lectores y de si conservarlos en él.',
    noteLabel: 'Nota:',
    featureNote:
      '"Abrir tal cual" deja el documento sin cambios, así que los cálculos de un formulario siguen funcionando en otros lectores. "Abrir saneado" quita los scripts y las acciones; el formulario sigue pudiéndose rellenar.',
    detectedLabel: 'Lo que se detectó:',
    riskLabel: 'RIESGO {level}',
    level_high: 'ALTO',
    level_medium: 'MEDIO',
    level_low: 'BAJO',
    rememberChoice:
      'No volver a preguntar por archivos similares (se puede cambiar en el menú Editar)',
    openSanitized: 'Abrir saneado',
    openWithScripts: 'Abrir tal cual',
    uncheckedTitle: 'No se pudo comprobar si este PDF tiene contenido activo',
    uncheckedExplanation:
      'Vellumo no pudo buscar scripts o acciones dentro de este documento ({error}), así que podría contener alguno. Vellumo nunca los ejecuta. Ábralo solo si confía en su procedencia; "Abrir saneado" quita los que encuentre.',
    threat: {
      document_script: 'Script automático',
      launch: 'Acción de ejecución',
      field_script: 'Script de campo de formulario',
      submit_form: 'Envío de formulario',
      import_data: 'Importación de datos',
      embedded_files: 'Archivos incrustados',
      xfa_scripts: 'Formulario XFA con scripts',
      other_script: 'Script no vinculado',
      form_formatting: 'Formato de formulario',
      xfa: 'Formulario XFA',
      auto_open: 'Acción de apertura',
    },
    threatHint: {
      document_script:
        'Se ejecuta solo cuando el documento o una página se abre, se cierra, se guarda o se imprime.',
      launch: 'Puede iniciar otros programas en su equipo.',
      field_script:
        'Se ejecuta al rellenar un campo o al hacer clic en algo, y hace más que el formato estándar.',
      submit_form: 'Puede enviar a un servidor lo que escriba en el formulario.',
      import_data: 'Puede cargar datos en el formulario desde otro lugar.',
      embedded_files: 'Lleva otros archivos dentro, que podrían incluir programas.',
      xfa_scripts: 'Un formulario XFA de Adobe cuyo diseño incluye scripts.',
      other_script: 'Un script no vinculado a ninguna página, campo o enlace.',
      form_formatting:
        'Formato estándar de fechas, números y totales en campos de formulario, usando solo las funciones integradas de Acrobat.',
      xfa: 'Un formulario XFA de Adobe, sin scripts.',
      auto_open: 'Hace algo distinto de ejecutar un script al abrirse.',
    },
  },
  xfa: {
    title: 'Formulario de Adobe',
    dynamicHeading: 'Este formulario no se puede componer',
    hybridHeading: 'Este documento contiene dos diseños de formulario',
    dynamicExplanation:
      'El formulario de este documento no está guardado en el PDF. Es una descripción XFA, un formato de Adobe que debe montarse como formulario al abrir el archivo.',
    dynamicPlaceholder:
      'Vellumo compone la mayoría, pero no este. Lo que queda es la página de reserva del propio documento, normalmente un mensaje que pide abrir el archivo en Adobe Reader, y esa página es realmente todo lo que contiene el PDF.',
    dynamicAdvice:
      'Para rellenar este formulario necesitará Adobe Acrobat Reader. Aun así puede abrirlo aquí para leer, anotar o imprimir las páginas, y si quien lo envió puede facilitar un formulario PDF normal, funcionará con normalidad.',
    hybridExplanation:
      'Contiene una descripción XFA de Adobe junto a un formulario PDF normal. Vellumo usa el normal, que está dibujado en las propias páginas.',
    hybridFieldsFound:
      'Esa capa contiene los campos, así que este documento se abre y se rellena con normalidad aquí.',
    hybridNoFields:
      'Esa capa no tiene campos, así que aquí no hay nada que rellenar. Las páginas se abrirán con normalidad.',
    openFormLayer: 'Abrir el formulario',
    openAsIs: 'Abrir de todos modos',
    toolDoesNotApplyTitle: 'Esto no se aplica a un formulario de Adobe',
    toolDoesNotApply:
      'Las páginas de un formulario XFA solo contienen su marcador de posición: el formulario es una descripción que Vellumo monta al abrir el archivo, guardada junto a las páginas y no en ellas.\n\nAsí que una herramienta que trabaja sobre las páginas no tiene aquí nada con qué trabajar, y una que vuelva a escribir el archivo lo devolvería sin el formulario.\n\nPuede leer este documento, rellenarlo, guardarlo e imprimirlo.',
  },
  history: {
    title: 'Historial de deshacer',
    empty: 'Todavía no se ha hecho nada en este documento.',
    hint: 'Elija un paso para volver justo después de él. Los pasos deshechos aparecen en gris y pueden rehacerse del mismo modo.',
    start: 'Como se abrió',
    unnamed: 'Paso',
    type_item: 'Marca',
    type_redaction: 'Marca de censura',
    type_measure: 'Medida',
    type_formfield: 'Campo de formulario',
    add: 'Añadir {type}',
    addMany: 'Añadir {type} ({count})',
    update: 'Cambiar {type}',
    delete: 'Eliminar {type}',
    deleteMany: 'Eliminar {type} ({count})',
    move: 'Mover {type}',
    rotate: 'Girar páginas ({count})',
    reorder: 'Reordenar páginas',
    movePages: 'Mover páginas',
    deletePage: 'Eliminar la página {page}',
    bates: 'Numeración Bates',
    redactionsApplied: 'Aplicar censuras',
    headerFooter: 'Encabezados y pies de página',
    crop: 'Recortar páginas',
    ocr: 'Hacer buscable (OCR)',
    accessibility: 'Correcciones de accesibilidad',
    xfaSections: 'Añadir o quitar secciones del formulario',
    addPages: 'Añadir páginas',
    findReplace: 'Reemplazar texto ({count})',
    removeRedactionMarks: 'Quitar marcas de censura ({count})',
    redactionMarksRemoved:
      'Se quitaron {count} marcas de censura. Editar → Deshacer las vuelve a poner.',
    repair: 'Reparar documento',
  },
  toolbar: {
    highlight: 'Resaltado',
    underline: 'Subrayado',
    strikethrough: 'Tachado',
    comment: 'Comentario',
    text: 'Texto',
    freehand: 'A mano alzada',
    rectangle: 'Rectángulo',
    circle: 'Círculo',
    arrow: 'Flecha',
    link: 'Enlace',
    image: 'Imagen',
    stamp: 'Sello',
    signature: 'Firma',
    zoomIn: 'Acercar',
    zoomOut: 'Alejar',
    zoomLevel: 'Nivel de zoom',
    zoomLevelHint: 'Escriba un nivel de zoom, como 150, y pulse Intro',
    previousPage: 'Página anterior',
    nextPage: 'Página siguiente',
    pageNumber: 'Número de página',
    pageNumberHint: 'Escriba un número de página y pulse Intro',
    pageOf: 'de {count}',
  },
  menu: {
    actualSize: 'Tamaño real',
    fitPage: 'Ajustar a la página',
    fitWidth: 'Ajustar al ancho',
    ...windowTexts.menu,
  },
  viewer: {
    ...toolTexts.viewer,
    pageAlt: 'Página {page}',
    ...layerTexts.viewer,
  },
  clipboard: layerTexts.clipboard,
  share: {
    checkout: {
      mine: 'Reservado para usted para cambiar las páginas. Guarde para devolverlo a la oficina.',
      theirs: '{name} está cambiando las páginas. Puede leer este documento hasta que guarde.',
    },
    library: {
      tabTooltip: '{path} en la biblioteca de la oficina {office}',
    },
    markup: {
      alreadyShared: 'Sus marcas ya están en la oficina: todos las ven mientras las hace.',
    },
    ...windowTexts.share,
  },
  metadata: {
    title: 'Metadatos del documento',
    headerDescription: 'Edite las propiedades y los metadatos del documento.',
    titleLabel: 'Título',
    titlePlaceholder: 'Título del documento',
    author: 'Autor',
    authorPlaceholder: 'Nombre del autor',
    subject: 'Asunto',
    subjectPlaceholder: 'Asunto del documento',
    keywords: 'Palabras clave',
    keywordsPlaceholder: 'Palabras clave, separadas por comas',
    creatorApplication: 'Aplicación de creación',
    creatorPlaceholder: 'Aplicación con la que se creó el documento',
    producerLabel: 'Productor:',
    createdLabel: 'Creado:',
    modifiedLabel: 'Modificado:',
    unknown: 'Desconocido',
  },
  ...windowTexts.sections,
  ...toolTexts.sections,
}

export default es
