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
    terms: 'Buscar también estas palabras o frases (una por línea)',
    termsPlaceholder: 'p. ej., un nombre, un número de expediente, una empresa',
    wholeWords: 'Solo palabras completas',
    search: 'Buscar en el documento',
    searching: 'Buscando…',
    found: 'Se encontraron {count} en {pages} página(s). Desmarque lo que deba quedarse.',
    nothing: 'No se encontró nada.',
    noText:
      'La(s) página(s) {pages} no tienen texto que buscar; probablemente están escaneadas. Ejecute primero el OCR y vuelva a buscar.',
    selectAll: 'Seleccionar todo',
    selectNone: 'No seleccionar nada',
    page: 'Página {page}',
    mark: 'Marcar {count} para censurar',
    failed: 'La búsqueda falló: {error}',
    marked:
      '{count} elemento(s) marcado(s) para censurar. Revise las marcas en la página y luego use Aplicar censuras para eliminar el contenido definitivamente.',
  },
  redactApply: {
    alsoIn: 'Las palabras ocultas también aparecen en:\n{places}\n\n¿Eliminarlas también allí?',
    bookmark: 'Marcador',
    removeThere: 'Eliminar también allí',
    keepThere: 'Conservarlas',
    attachmentsLost:
      'Los archivos adjuntos no se conservan, ya que pueden contener el contenido oculto: {names}.',
    tagsLost: 'Se pierden las etiquetas del documento (su estructura para lectores de pantalla).',
    info_Title: 'Título',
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
    found: 'Se encontraron {count} en {pages} página(s). Desmarque los que quiera conservar.',
    nothing: 'No se encontró.',
    page: 'Página {page}',
    blocked_spansLines: 'continúa en la línea siguiente: edítelo a mano',
    blocked_notHorizontal: 'no está en horizontal: edítelo a mano',
    note: 'Cada línea cambiada se cubre y se vuelve a componer en la fuente más parecida, así que revise el resultado. Las páginas que son imágenes de texto no tienen nada que buscar; hágalas buscables primero.',
    underneath:
      'Las palabras antiguas siguen en el archivo debajo de las nuevas: todavía pueden copiarse o extraerse. Para eliminar palabras definitivamente, use Buscar y censurar.',
    replace: 'Reemplazar {count}',
    done: '{count} línea(s) cambiada(s). Revíselas antes de guardar.',
  },
}

export default textTexts
