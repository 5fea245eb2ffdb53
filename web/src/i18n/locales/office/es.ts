const officeTexts = {
  share: {
    banner: {
      connected: 'Conectado a {office} como {name}',
      hostingNamed: 'Anfitrión de {office}',
      hosting: 'Anfitrión de la oficina',
      computers: 'Ningún equipo conectado | 1 equipo conectado | {count} equipos conectados',
      open: 'Abrir Compartir en la oficina',
    },
    checkout: {
      editorsOnly:
        'Solo los editores pueden cambiar las páginas de los documentos de la oficina. Se ha deshecho su cambio; use Guardar como para tener una copia propia que pueda cambiar.',
      busy: '{name} está cambiando las páginas de este documento ahora mismo. Puede leerlo hasta que guarde.',
      newer:
        'Hay una versión más reciente de este documento en la oficina. Se ha vuelto a abrir; haga su cambio de nuevo.',
      newerBy:
        '{name} guardó una versión más reciente de este documento. Se ha vuelto a abrir; haga su cambio de nuevo.',
      lapsed: 'Este documento ya no está reservado para usted.',
      mine: 'Reservado para usted para cambiar las páginas. Guarde para devolverlo a la oficina.',
      theirs: '{name} está cambiando las páginas. Puede leer este documento hasta que guarde.',
    },
    markup: {
      alreadyShared: 'Sus marcas ya están en la oficina: todos las ven mientras las hace.',
      busy: '{name} está editando esto ahora mismo.',
      viewersCannot:
        'Los lectores pueden leer los documentos de la oficina, pero no marcarlos. Use Guardar como para tener una copia propia.',
      stale: 'Alguien cambió esto en el mismo momento; se ha conservado su versión.',
      staleBy: '{name} cambió esto en el mismo momento; se ha conservado su versión.',
      invalid: 'Esa marca no se pudo compartir.',
      tooLarge: 'Ese elemento es demasiado grande para compartirlo con la oficina.',
    },
    library: {
      tabTooltip: '{path} en la biblioteca de la oficina {office}',
      editorsOnly:
        'Solo un editor puede añadir o sustituir documentos en la biblioteca de la oficina.',
      openFailed: 'No se pudo abrir el documento: {error}',
      added:
        '{name} está ahora en la biblioteca de la oficina {office}. Al guardarlo se envía a la oficina.',
      addFailed: 'No se pudo añadir el documento a la oficina: {error}',
      saveFailedTitle: 'No se guardó en la oficina',
      saveCopyInstead: '¿Guardar una copia propia en su lugar?',
      saveCopy: 'Guardar una copia…',
      changedWhileEditing:
        '{name} se cambió en la oficina mientras usted tiene cambios sin guardar. Si guarda ahora, se rechazará; guarde una copia propia para conservar su trabajo.',
      changedWhileEditingBy:
        '{by} guardó una nueva versión de {name} mientras usted tiene cambios sin guardar. Si guarda ahora, se rechazará; guarde una copia propia para conservar su trabajo.',
      stale:
        'Alguien cambió este documento en el equipo anfitrión el {when}, después de que usted lo abriera.',
      staleBy:
        '{name} guardó una versión más reciente de este documento el {when}, después de que usted lo abriera.',
      notFound: 'Ese documento ya no está en la biblioteca de la oficina.',
      missing:
        'La carpeta {folder} de la biblioteca de la oficina no está. ¿Está conectada la unidad?',
      none: 'El equipo anfitrión aún no ha elegido una carpeta para compartir como biblioteca de la oficina.',
      notPdf: 'Solo se pueden poner documentos PDF en la biblioteca de la oficina.',
      otherOffice:
        'Este documento procede de la oficina {office}, no de la oficina a la que está unido ahora este equipo, así que no se ha enviado.',
    },
    history: {
      copyName: '{name} (versión {version}).pdf',
      gone: 'La versión {version} ya no se conserva.',
    },
    forms: {
      heldBy: '{name} está rellenando este campo.',
    },
  },
}

export default officeTexts
