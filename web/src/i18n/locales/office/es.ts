const officeTexts = {
  share: {
    title: 'Compartir en la oficina',
    tabDesk: 'Conectarse a una oficina',
    tabHost: 'Alojar desde este equipo',
    desk: {
      roleChanged: 'Su función en {office} es ahora {role}.',
      connectedTo: 'Conectado a {office}',
      signedInAs: 'Sesión iniciada como {name} ({role})',
      disconnect: 'Desconectar',
      intro:
        'Conéctese al equipo que aloja su oficina. Empareje este equipo una vez con el código que muestra el anfitrión y luego inicie sesión con su nombre y contraseña.',
      pairedHeading: 'Oficinas con las que se ha emparejado este equipo',
      signIn: 'Iniciar sesión',
      forget: 'Olvidar esta oficina',
      login: 'Nombre',
      password: 'Contraseña',
      connecting: 'Conectando…',
      connect: 'Conectar',
      forgetConfirm:
        '¿Olvidar {office}? Necesitará un código nuevo del anfitrión para volver a emparejar.',
      pairHeading: 'Emparejar con una oficina',
      pairIntro:
        'En el equipo anfitrión, abra Compartir en la oficina y elija Añadir un equipo. Después busque aquí el anfitrión y escriba el código que muestra.',
      look: 'Buscar en la red',
      looking: 'Buscando…',
      byAddress: 'Emparejar por dirección',
      noneFound:
        'No se encontró ninguna oficina. Compruebe que el anfitrión está compartiendo, o empareje por dirección.',
      addressPlaceholder: 'La dirección del anfitrión, p. ej. 192.168.1.10',
      codePlaceholder: 'XXXX-XXXX',
      pair: 'Emparejar',
      checkFingerprint: 'La pantalla del anfitrión debería mostrar la huella {fingerprint}.',
    },
    pair: {
      notPairing:
        'Ese equipo no está listo para emparejar. En el anfitrión, elija primero Añadir un equipo.',
      expired: 'Ese código ha caducado. Pida uno nuevo al anfitrión.',
      incorrect: 'Ese código no es correcto. Intentos restantes: {count}.',
      impostor:
        'El equipo que respondió no pudo demostrar que es el que muestra el código. No continúe en esta red.',
    },
    signIn: {
      throttled:
        'Demasiados intentos de inicio de sesión. Espere {count} segundo y vuelva a intentarlo. | Demasiados intentos de inicio de sesión. Espere {count} segundos y vuelva a intentarlo.',
      notPaired: 'Este equipo ya no está emparejado con la oficina. Vuelva a emparejarlo.',
      wrongPassword: 'Ese nombre y esa contraseña no corresponden a ninguna cuenta activa.',
      noAccounts:
        'Todavía nadie tiene cuenta en esta oficina. En el anfitrión, abra Compartir en la oficina, añada una persona y luego inicie sesión aquí.',
      full: 'Ya hay {count} equipo conectado a esta oficina. Vuelva a intentarlo cuando se desconecte. | Ya hay {count} equipos conectados a esta oficina. Vuelva a intentarlo cuando se desconecte uno.',
    },
    denied: {
      deviceRevoked:
        'Se ha revocado el emparejamiento de este equipo con la oficina. Vuelva a emparejarlo desde el anfitrión.',
      accountGone: 'Su cuenta en esta oficina se ha suspendido o eliminado.',
    },
    err: {
      protocol:
        'El anfitrión usa otra versión de Vellumo (protocolo {theirs}; esta copia usa {ours}). Actualice ambos a la misma versión.',
      connection: 'Falló la conexión con el anfitrión: {detail}',
      internal: 'Algo salió mal: {detail}',
      linkLocal:
        'Ese equipo solo ofreció una dirección que no se puede alcanzar desde aquí. Compruebe que ambos equipos están en la misma red.',
      noAnswer:
        '{address} no respondió. Puede que el equipo esté apagado o que un cortafuegos lo bloquee.',
      identityChanged:
        'El equipo en {address} no es el anfitrión con el que se emparejó este equipo: su identidad ha cambiado. No continúe; consulte a quien se ocupa de la oficina.',
      hostBusy:
        'El anfitrión está ocupado con otras conexiones. Vuelva a intentarlo en un momento.',
      connectionLost:
        'Se perdió la conexión con {host}. Vuelva a conectarse desde Compartir en la oficina.',
      searchUnavailable:
        'La búsqueda en la red no está disponible en este equipo. Empareje por dirección.',
      noAddress:
        'Ese equipo no ofreció ninguna dirección que este pueda alcanzar. Compruebe que ambos equipos están en la misma red.',
      hostingHere: 'Este equipo aloja una oficina. Deje de compartir antes de conectarse a otra.',
      notPaired: 'Este equipo aún no se ha emparejado con esa oficina.',
      hostNotFound:
        'No se encontró en la red el anfitrión de esa oficina. Compruebe que está encendido y compartiendo.',
      notConnected: 'Este equipo no está conectado a ninguna oficina.',
      connectedElsewhere:
        'Este equipo está conectado a otra oficina. Desconéctese antes de alojar.',
      notHosting: 'Este equipo no está compartiendo.',
      tooLong:
        'Ese nombre es demasiado largo para la oficina: como máximo {count} byte. | Ese nombre es demasiado largo para la oficina: como máximo {count} bytes.',
    },
    host: {
      intro:
        'Este equipo guarda la oficina: sus personas, los equipos emparejados con ella y los documentos que comparte. Los demás equipos se conectan a él por la red de la oficina, cifrado.',
      officeName: 'Nombre de la oficina',
      library: 'Carpeta de la biblioteca de la oficina',
      noLibrary:
        'Aún no se comparte ninguna carpeta. Cada PDF de la carpeta que elija, incluidas sus subcarpetas, pasa a ser un documento de la oficina.',
      changeLibrary: 'Cambiar…',
      chooseLibrary: 'Elegir carpeta…',
      chooseLibraryTitle: 'Elija la carpeta que se compartirá con la oficina',
      stopLibrary: 'Dejar de compartir la carpeta',
      sharing: 'Compartiendo en la red',
      fingerprint: 'Huella {fingerprint}',
      stop: 'Dejar de compartir',
      codeIntro: 'En el otro equipo, escriba este código:',
      codeExpires: 'Caduca en {time}',
      addComputer: 'Añadir un equipo',
      connectedHeading: 'Conectados ahora ({count})',
      nobodyConnected: 'No hay nadie conectado.',
      start: 'Empezar a compartir',
      disconnectFirst: 'Desconéctese primero de la otra oficina.',
      noNetwork:
        'No se encontró ninguna red: solo este equipo puede llegar a la oficina, en {address}.',
      versionsKept:
        'La biblioteca guarda la versión antigua más reciente de cada documento. | La biblioteca guarda las {count} versiones antiguas más recientes de cada documento.',
      versionsKeptBytes:
        'La biblioteca guarda la versión antigua más reciente de cada documento, hasta {size}. | La biblioteca guarda las {count} versiones antiguas más recientes de cada documento, hasta {size}.',
      versionsCount: 'Versiones antiguas guardadas',
      versionsSize: 'Hasta (MB)',
      versionsNoSize: 'sin límite de tamaño',
      versionsKeep: 'Aplicar',
      versionsRange:
        'Guarde de 1 a {most} versiones antiguas, con un tamaño mayor que 0 MB (o sin límite de tamaño).',
    },
    people: {
      heading: 'Personas',
      none: 'Todavía nadie tiene cuenta. Añada a las personas que iniciarán sesión desde otros equipos.',
      suspended: 'suspendida',
      role: 'Función',
      resetPassword: 'Restablecer contraseña',
      newPassword: 'Nueva contraseña',
      reinstate: 'Readmitir',
      suspend: 'Suspender',
      remove: 'Quitar',
      removeConfirm: '¿Quitar a {name} de la oficina? Su sesión se cierra de inmediato.',
      displayName: 'Nombre completo',
      login: 'Nombre de inicio de sesión',
      password: 'Contraseña',
      add: 'Añadir persona',
      nameRequired: 'Una persona necesita un nombre completo y un nombre de inicio de sesión.',
      loginTaken: 'Alguien ya inicia sesión como {login}.',
      passwordShort:
        'Una contraseña necesita al menos {count} carácter. | Una contraseña necesita al menos {count} caracteres.',
      passwordLong:
        'Una contraseña puede tener como máximo {count} carácter. | Una contraseña puede tener como máximo {count} caracteres.',
      notFound: 'Esa persona ya no está en la oficina.',
    },
    devices: {
      heading: 'Equipos emparejados',
      none: 'Todavía no se ha emparejado ningún equipo.',
      paired: 'Emparejado el {date}',
      revoke: 'Revocar',
      revokeConfirm:
        '¿Revocar {name}? Se desconecta de inmediato y debe emparejarse de nuevo para volver.',
      notFound: 'Ese equipo ya no está emparejado.',
    },
    banner: {
      notAnswering: '{office} no responde. Esperando…',
      answeringAgain: '{office} vuelve a responder.',
      connected: 'Conectado a {office} como {name}',
      hostingNamed: 'Anfitrión de {office}',
      hosting: 'Anfitrión de la oficina',
      computers: 'Ningún equipo conectado | 1 equipo conectado | {count} equipos conectados',
      open: 'Abrir Compartir en la oficina',
    },
    checkout: {
      badge: 'Reservado por {name}',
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
      title: 'Biblioteca de la oficina',
      titleOf: 'Biblioteca de la oficina: {office}',
      unavailable:
        'No hay ninguna biblioteca de la oficina que mostrar. Conéctese a una oficina, o elija una carpeta para compartir, en Compartir en la oficina.',
      openSharing: 'Abrir Compartir en la oficina',
      filter: 'Buscar un documento',
      refresh: 'Actualizar',
      addCurrent: 'Añadir el documento actual',
      addCurrentHint: 'Abra un documento propio para añadirlo a la oficina.',
      roleEditorLive:
        'Los comentarios, resaltados y demás marcas llegan a todos mientras los hace. Guardar envía a la oficina sus cambios de páginas y contenido como una nueva versión, con las marcas incluidas; la versión anterior se conserva.',
      roleReviewerLive:
        'Los comentarios, resaltados y demás marcas llegan a todos mientras los hace; no hay nada que guardar. Solo los editores pueden cambiar las páginas; use Guardar como para tener una copia propia.',
      roleViewer:
        'Puede leer e imprimir los documentos de la oficina. Use Guardar como para tener una copia propia que marcar.',
      loading: 'Cargando…',
      empty: 'La biblioteca de la oficina está vacía.',
      noMatch: 'Ningún documento coincide.',
      openHere: 'Abierto',
      savedBy: 'Guardado por {name}, {when}',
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
      diskFull:
        'El disco que guarda la biblioteca de la oficina está lleno. Libere espacio y vuelva a intentarlo.',
      otherOffice:
        'Este documento procede de la oficina {office}, no de la oficina a la que está unido ahora este equipo, así que no se ha enviado.',
      tooBroad:
        '{folder} contiene demasiado para compartirse como biblioteca de la oficina. Elija una carpeta dentro de ella.',
    },
    history: {
      open: 'Historial',
      title: 'Historial del documento',
      titleOf: 'Historial: {name}',
      intro:
        'Todas las versiones que la oficina conserva de este documento. Abra una copia de cualquiera para verla.',
      introEditor:
        'Todas las versiones que la oficina conserva de este documento. Restaurar una la convierte de nuevo en la versión actual, con las marcas que tenía; la versión que sustituye se conserva, así que también se puede deshacer una restauración.',
      version: 'Versión {version}',
      current: 'Actual',
      by: 'Por {name}',
      kindFound: 'Encontrado en la carpeta de la biblioteca',
      kindAdded: 'Añadido a la biblioteca',
      kindSave: 'Guardado',
      kindCheckIn: 'Páginas cambiadas',
      kindRestore: 'Restaurado desde la versión {version}',
      kindDisk: 'Cambiado en el equipo anfitrión',
      notKept: 'Ya no se conserva: solo se guardan las 20 versiones más recientes.',
      openCopy: 'Abrir una copia',
      openCopyHint:
        'Abre esta versión como documento propio. Nada de lo que haga con ella llega a la oficina.',
      restore: 'Restaurar',
      restoreTitle: 'Restaurar una versión anterior',
      restoreConfirm:
        '¿Convertir de nuevo la versión {version} de {name} en la versión actual? Todos la verán, con las marcas que tenía. La versión actual se conserva en el historial.',
      restored: 'La versión {version} se ha restaurado como versión {now}.',
      copyName: '{name} (versión {version}).pdf',
      gone: 'La versión {version} ya no se conserva.',
    },
    forms: {
      heldBy: '{name} está rellenando este campo.',
    },
    busy: {
      opening: 'Abriendo {name} desde la oficina…',
      saving: 'Guardando {name} en la oficina…',
      adding: 'Añadiendo {name} a la oficina…',
    },
  },
}

export default officeTexts
