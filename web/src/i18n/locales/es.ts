import type { MessageSchema } from './en'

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
}

export default es
