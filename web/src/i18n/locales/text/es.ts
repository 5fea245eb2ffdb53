/** Texts of page text: the search's progress, Find and Redact. */
const textTexts = {
  pageText: {
    progress: 'Página {page} de {pages}…',
  },
  redactSearch: {
    title: 'Buscar y censurar',
    intro:
      'Busque datos personales y palabras elegidas en todo el documento y márquelos para censurarlos. No se elimina nada hasta que aplique las censuras, así que cada marca puede revisarse antes en la página.',
    find: 'Buscar',
    kind_email: 'Direcciones de correo',
    kind_phone: 'Números de teléfono',
    kind_ssn: 'Números de la seguridad social',
    kind_card: 'Números de tarjeta de pago',
    kind_iban: 'Números de cuenta bancaria (IBAN)',
    kind_term: 'Palabra o frase',
    where_actualText: 'texto de sustitución (ActualText)',
    where_offPage: 'fuera de los bordes de la página',
    where_noWidget: 'un campo sin widget',
    noPage: 'En ninguna página (se quita al aplicar las censuras)',
    outside:
      'Encontrado fuera del texto visible: {places}. Marcarlo ennegrece lo que la página dibuja allí, o la página entera.',
    terms: 'Buscar también estas palabras o frases (una por línea)',
    termsPlaceholder: 'p. ej., un nombre, un número de expediente, una empresa',
    wholeWords: 'Solo palabras completas',
    search: 'Buscar en el documento',
    searching: 'Buscando…',
    found:
      'Se encontraron {count} en {pages} página. Desmarque lo que deba quedarse. | Se encontraron {count} en {pages} páginas. Desmarque lo que deba quedarse.',
    nothing: 'No se encontró nada.',
    noText:
      'La página {pages} no tiene texto que buscar; probablemente está escaneada. Ejecute primero el OCR y vuelva a buscar. | Las páginas {pages} no tienen texto que buscar; probablemente están escaneadas. Ejecute primero el OCR y vuelva a buscar.',
    selectAll: 'Seleccionar todo',
    selectNone: 'No seleccionar nada',
    page: 'Página {page}',
    mark: 'Marcar {count} para censurar',
    failed: 'La búsqueda falló: {error}',
    marked:
      '{count} elemento marcado para censurar. Revise las marcas en la página y luego use Aplicar censuras para eliminar el contenido definitivamente. | {count} elementos marcados para censurar. Revise las marcas en la página y luego use Aplicar censuras para eliminar el contenido definitivamente.',
  },
  redactApply: {
    alsoIn: 'Las palabras ocultas también aparecen en:\n{places}\n\n¿Eliminarlas también allí?',
    bookmark: 'Marcador',
    pageLabel: 'Etiqueta de página',
    linkAddress: 'Dirección del enlace',
    destination: 'Destino con nombre',
    removeThere: 'Eliminar también allí',
    keepThere: 'Conservarlas',
    attachmentsLost:
      'Los archivos adjuntos no se conservan, ya que pueden contener el contenido oculto: {names}.',
    tagsLost: 'Se pierden las etiquetas del documento (su estructura para lectores de pantalla).',
    fieldsCovered:
      '{count} campo de formulario o anotación bajo las marcas se elimina entero, con su valor y lo que muestra. | {count} campos de formulario y anotaciones bajo las marcas se eliminan enteros, con sus valores y lo que muestran.',
    info_Title: 'Título',
    info_Author: 'Autor',
    info_Creator: 'Creador',
    info_Producer: 'Productor',
    info_custom: 'Propiedad del documento {name}',
    xmp: 'Metadatos del documento (XMP)',
    info_Subject: 'Asunto',
    info_Keywords: 'Palabras clave',
    info_VellumoKeywords: 'Palabras clave',
  },
  findReplace: {
    title: 'Buscar y reemplazar',
    find: 'Buscar',
    replaceWith: 'Reemplazar por',
    matchCase: 'Coincidir mayúsculas y minúsculas',
    wholeWords: 'Solo palabras completas',
    findAll: 'Buscar todo',
    searching: 'Buscando…',
    failed: 'No se pudo buscar en el documento: {error}',
    found:
      'Se encontraron {count} en {pages} página. Desmarque los que quiera conservar. | Se encontraron {count} en {pages} páginas. Desmarque los que quiera conservar.',
    nothing: 'No se encontró.',
    page: 'Página {page}',
    blocked_spansLines: 'continúa en la línea siguiente: edítelo a mano',
    blocked_notHorizontal: 'no está en horizontal: edítelo a mano',
    note: 'Cada línea cambiada se cubre y se vuelve a componer en la fuente más parecida, así que revise el resultado. Las páginas que son imágenes de texto no tienen nada que buscar; hágalas buscables primero.',
    removedOnSave:
      'Al guardar, las palabras antiguas se quitan de las páginas debajo de las nuevas, de modo que copiar y buscar solo encuentran el texto nuevo. Para ocultar palabras sin sustituirlas, use Buscar y censurar.',
    replace: 'Reemplazar {count}',
    done: '{count} línea cambiada. Revísela antes de guardar. | {count} líneas cambiadas. Revíselas antes de guardar.',
    grew: 'Una línea no cabía y se ajusta dentro de su columna: el texto creció {count} línea. | Las líneas que no cabían se ajustan dentro de sus columnas: el texto creció {count} líneas.',
  },
  accessibility: {
    title: 'Comprobación de accesibilidad',
    checking: 'Comprobando…',
    checkAgain: 'Comprobar de nuevo',
    failed: 'No se pudo comprobar el documento: {error}',
    intro:
      'Comprueba lo que impide a un lector de pantalla usar este documento. Cuando la respuesta puede darse aquí, puede corregirse aquí; las correcciones se conservan al guardar.',
    summary:
      '{problems} problema, {considerations} por considerar. | {problems} problemas, {considerations} por considerar.',
    summaryClean:
      'Nada de lo que un programa puede comprobar está mal. Los puntos del final siguen necesitando a una persona.',
    fixed: 'Corregido. Guarde el documento para conservar el cambio.',
    fix: 'Corregir',
    fixFailed: 'No se pudo aplicar la corrección: {error}',
    status_pass: 'Correcto',
    status_fail: 'Problema',
    status_warn: 'A considerar',
    status_unknown: 'No se puede comprobar',
    check_tagged: 'Etiquetas',
    check_rearranged: 'Las etiquetas se perderán al guardar',
    check_language: 'Idioma del documento',
    check_title: 'Título',
    check_displayTitle: 'Título en lugar del nombre de archivo',
    check_text: 'Texto real',
    check_altText: 'Descripciones de imágenes',
    check_formTooltips: 'Etiquetas de campos de formulario',
    check_tabOrder: 'Orden de tabulación',
    check_headings: 'Encabezados',
    check_bookmarks: 'Marcadores',
    why_tagged:
      'El documento no tiene etiquetas, así que un lector de pantalla no distingue los encabezados del texto ni puede recorrer listas y tablas. Las etiquetas no se pueden añadir de forma fiable después: exporte el documento de nuevo desde el programa que lo creó, con el etiquetado activado; en Word, la opción de etiquetas de accesibilidad al guardar como PDF; en LibreOffice, la opción PDF/UA al exportar.',
    why_rearranged:
      'Se han eliminado o movido páginas, así que al guardar se crea un archivo nuevo a partir de las páginas y las etiquetas no se incluyen. Haga los cambios de páginas en el original y exporte de nuevo, o conserve las etiquetas de este archivo guardando sin reordenar páginas.',
    why_language:
      'Sin idioma, un lector de pantalla tiene que adivinar cómo pronunciar el texto, y a menudo se equivoca.',
    why_title:
      'El título es lo que anuncia un lector de pantalla y lo que muestra un visor en la parte superior de la ventana.',
    why_displayTitle:
      'Hay que indicar a los visores que muestren el título del documento en lugar del nombre del archivo, como exigen las normas de accesibilidad.',
    why_text:
      'La página {pages} no tiene texto: es una imagen de texto, que un lector de pantalla no puede leer. Hágala buscables con OCR. | Las páginas {pages} no tienen texto: son imágenes de texto, que un lector de pantalla no puede leer. Hágalas buscables con OCR.',
    openOcr: 'Hacer buscable…',
    why_altTextUnknown:
      'No se puede comprobar sin etiquetas, ya que son las etiquetas las que marcan algo como imagen.',
    why_altText:
      '{count} de {total} imágenes no tiene descripción, así que un lector de pantalla la salta o solo dice «imagen». Diga qué muestra. | {count} de {total} imágenes no tienen descripción, así que un lector de pantalla las salta o solo dice «imagen». Diga qué muestra cada una.',
    page: 'Página {page}',
    pageUnknown: 'Página desconocida',
    describePicture: 'Qué muestra esta imagen',
    saveDescriptions: 'Guardar descripciones',
    why_formTooltips:
      '{count} campo no tiene descripción, así que un lector de pantalla solo anuncia el nombre interno del campo. | {count} campos no tienen descripción, así que un lector de pantalla solo anuncia el nombre interno del campo.',
    describeField: 'Qué debe escribirse aquí',
    why_tabOrder:
      'En la página {pages}, la tecla Tab recorre enlaces y campos en un orden que no sigue la estructura del documento. | En las páginas {pages}, la tecla Tab recorre enlaces y campos en un orden que no sigue la estructura del documento.',
    why_headings:
      'Las etiquetas no contienen encabezados, así que quien usa un lector de pantalla no puede saltar de una sección a otra. Marque los encabezados como tales en el documento original.',
    why_bookmarks:
      'Un documento tan largo debería tener marcadores para orientarse. Añádalos en el panel Marcadores.',
    manualTitle: 'Por comprobar usted mismo',
    manualReadingOrder:
      'Orden de lectura: el texto se lee en un orden lógico, incluidas columnas, recuadros y notas al pie.',
    manualColour:
      'Color: el texto destaca claramente sobre el fondo y el color no es la única forma de mostrar algo.',
    manualLinks: 'Enlaces: el texto de cada enlace dice adónde lleva, no «haga clic aquí».',
    manualTables: 'Tablas: las celdas de encabezado están marcadas como encabezados.',
  },
}

export default textTexts
