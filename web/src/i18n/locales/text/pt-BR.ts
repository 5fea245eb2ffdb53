/** Texts of page text: the search's progress, Find and Redact. */
const textTexts = {
  pageText: {
    progress: 'Página {page} de {pages}…',
  },
  redactSearch: {
    title: 'Localizar e ocultar',
    intro:
      'Encontre dados pessoais e palavras escolhidas em todo o documento e marque-os para ocultação. Nada é removido até você aplicar as ocultações, então cada marca pode ser conferida na página antes.',
    find: 'Localizar',
    kind_email: 'Endereços de e-mail',
    kind_phone: 'Números de telefone',
    kind_ssn: 'Números de seguridade social',
    kind_card: 'Números de cartão de pagamento',
    kind_iban: 'Números de conta bancária (IBAN)',
    kind_term: 'Palavra ou frase',
    terms: 'Localizar também estas palavras ou frases (uma por linha)',
    termsPlaceholder: 'ex.: um nome, um número de processo, uma empresa',
    wholeWords: 'Somente palavras inteiras',
    search: 'Pesquisar no documento',
    searching: 'Pesquisando…',
    found: '{count} encontrado(s) em {pages} página(s). Desmarque o que deve ficar.',
    nothing: 'Nada encontrado.',
    noText:
      'A(s) página(s) {pages} não têm texto para pesquisar — provavelmente foram digitalizadas. Execute o OCR primeiro e pesquise de novo.',
    selectAll: 'Selecionar tudo',
    selectNone: 'Não selecionar nada',
    page: 'Página {page}',
    mark: 'Marcar {count} para ocultação',
    failed: 'A pesquisa falhou: {error}',
    marked:
      '{count} item(ns) marcado(s) para ocultação. Confira as marcas na página e use Aplicar ocultações para remover o conteúdo de vez.',
  },
  redactApply: {
    alsoIn: 'As palavras ocultas também aparecem em:\n{places}\n\nRemovê-las lá também?',
    bookmark: 'Marcador',
    removeThere: 'Remover lá também',
    keepThere: 'Mantê-las',
    attachmentsLost:
      'Os arquivos anexados não são mantidos, pois podem conter o conteúdo oculto: {names}.',
    tagsLost: 'As tags do documento (sua estrutura para leitores de tela) são perdidas.',
    info_Title: 'Título',
    info_Subject: 'Assunto',
    info_Keywords: 'Palavras-chave',
    info_VellumoKeywords: 'Palavras-chave',
  },
}

export default textTexts
