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
  findReplace: {
    title: 'Localizar e substituir',
    find: 'Localizar',
    replaceWith: 'Substituir por',
    matchCase: 'Diferenciar maiúsculas e minúsculas',
    wholeWords: 'Somente palavras inteiras',
    findAll: 'Localizar tudo',
    searching: 'Pesquisando…',
    failed: 'Não foi possível pesquisar no documento: {error}',
    found: '{count} encontrado(s) em {pages} página(s). Desmarque os que quiser manter.',
    nothing: 'Não encontrado.',
    page: 'Página {page}',
    blocked_spansLines: 'continua na próxima linha — edite à mão',
    blocked_notHorizontal: 'não está na horizontal — edite à mão',
    note: 'Cada linha alterada é coberta e recomposta na fonte mais parecida, então confira o resultado. Páginas que são imagens de texto não têm o que localizar; torne-as pesquisáveis primeiro.',
    underneath:
      'As palavras antigas continuam no arquivo, por baixo das novas: ainda podem ser copiadas ou extraídas. Para remover palavras de vez, use Localizar e ocultar.',
    replace: 'Substituir {count}',
    done: '{count} linha(s) alterada(s). Confira-as antes de salvar.',
  },
}

export default textTexts
