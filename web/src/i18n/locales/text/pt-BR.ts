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
    where_actualText: 'texto de substituição (ActualText)',
    where_offPage: 'fora das bordas da página',
    where_noWidget: 'um campo sem widget',
    noPage: 'Em nenhuma página (removido ao aplicar as redações)',
    outside:
      'Encontrado fora do texto visível: {places}. Marcar escurece o que a página desenha ali, ou a página inteira.',
    terms: 'Localizar também estas palavras ou frases (uma por linha)',
    termsPlaceholder: 'ex.: um nome, um número de processo, uma empresa',
    wholeWords: 'Somente palavras inteiras',
    search: 'Pesquisar no documento',
    searching: 'Pesquisando…',
    found:
      '{count} encontrado em {pages} página. Desmarque o que deve ficar. | {count} encontrados em {pages} páginas. Desmarque o que deve ficar.',
    nothing: 'Nada encontrado.',
    noText:
      'A página {pages} não tem texto para pesquisar — provavelmente foi digitalizada. Execute o OCR primeiro e pesquise de novo. | As páginas {pages} não têm texto para pesquisar — provavelmente foram digitalizadas. Execute o OCR primeiro e pesquise de novo.',
    selectAll: 'Selecionar tudo',
    selectNone: 'Não selecionar nada',
    page: 'Página {page}',
    mark: 'Marcar {count} para ocultação',
    failed: 'A pesquisa falhou: {error}',
    marked:
      '{count} item marcado para ocultação. Confira as marcas na página e use Aplicar ocultações para remover o conteúdo de vez. | {count} itens marcados para ocultação. Confira as marcas na página e use Aplicar ocultações para remover o conteúdo de vez.',
  },
  redactApply: {
    alsoIn: 'As palavras ocultas também aparecem em:\n{places}\n\nRemovê-las lá também?',
    bookmark: 'Marcador',
    pageLabel: 'Rótulo da página',
    linkAddress: 'Endereço do link',
    destination: 'Destino nomeado',
    removeThere: 'Remover lá também',
    keepThere: 'Mantê-las',
    attachmentsLost:
      'Os arquivos anexados não são mantidos, pois podem conter o conteúdo oculto: {names}.',
    tagsLost: 'As tags do documento (sua estrutura para leitores de tela) são perdidas.',
    fieldsCovered:
      '{count} campo de formulário ou anotação sob as marcas é removido por inteiro, com seu valor e o que mostra. | {count} campos de formulário e anotações sob as marcas são removidos por inteiro, com seus valores e o que mostram.',
    info_Title: 'Título',
    info_Author: 'Autor',
    info_Creator: 'Criador',
    info_Producer: 'Produtor',
    info_custom: 'Propriedade do documento {name}',
    xmp: 'Metadados do documento (XMP)',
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
    found:
      '{count} encontrado em {pages} página. Desmarque os que quiser manter. | {count} encontrados em {pages} páginas. Desmarque os que quiser manter.',
    nothing: 'Não encontrado.',
    page: 'Página {page}',
    blocked_spansLines: 'continua na próxima linha — edite à mão',
    blocked_notHorizontal: 'não está na horizontal — edite à mão',
    note: 'Cada linha alterada é coberta e recomposta na fonte mais parecida, então confira o resultado. Páginas que são imagens de texto não têm o que localizar; torne-as pesquisáveis primeiro.',
    removedOnSave:
      'Ao salvar, as palavras antigas são retiradas das páginas por baixo das novas, e copiar e buscar encontram só o novo texto. Para ocultar palavras sem substituí-las, use Localizar e ocultar.',
    replace: 'Substituir {count}',
    done: '{count} linha alterada. Confira-a antes de salvar. | {count} linhas alteradas. Confira-as antes de salvar.',
    grew: 'Uma linha não coube e quebra dentro da sua coluna: o texto cresceu {count} linha. | As linhas que não couberam quebram dentro das suas colunas: o texto cresceu {count} linhas.',
  },
  accessibility: {
    title: 'Verificação de acessibilidade',
    checking: 'Verificando…',
    checkAgain: 'Verificar novamente',
    failed: 'Não foi possível verificar o documento: {error}',
    intro:
      'Verifica o que impede um leitor de tela de usar este documento. Onde a resposta pode ser dada aqui, pode ser corrigida aqui; as correções são mantidas ao salvar.',
    summary:
      '{problems} problema, {considerations} a considerar. | {problems} problemas, {considerations} a considerar.',
    summaryClean:
      'Nada que um programa possa verificar está errado. Os pontos no final ainda precisam de uma pessoa.',
    fixed: 'Corrigido. Salve o documento para manter a alteração.',
    fix: 'Corrigir',
    fixFailed: 'Não foi possível aplicar a correção: {error}',
    status_pass: 'Aprovado',
    status_fail: 'Problema',
    status_warn: 'Vale considerar',
    status_unknown: 'Não pode ser verificado',
    check_tagged: 'Tags',
    check_rearranged: 'As tags serão perdidas ao salvar',
    check_language: 'Idioma do documento',
    check_title: 'Título',
    check_displayTitle: 'Título exibido no lugar do nome do arquivo',
    check_text: 'Texto real',
    check_altText: 'Descrições das imagens',
    check_formTooltips: 'Rótulos dos campos de formulário',
    check_tabOrder: 'Ordem de tabulação',
    check_headings: 'Títulos de seção',
    check_bookmarks: 'Marcadores',
    why_tagged:
      'O documento não tem tags, então um leitor de tela não distingue títulos do corpo do texto nem percorre listas e tabelas. Tags não podem ser adicionadas de forma confiável depois: exporte o documento de novo pelo programa que o criou, com as tags ativadas — no Word, a opção de tags de acessibilidade ao salvar como PDF; no LibreOffice, a opção PDF/UA ao exportar.',
    why_rearranged:
      'Páginas foram excluídas ou movidas, então salvar cria um novo arquivo a partir das páginas e as tags não vêm junto. Faça as mudanças de páginas no original e exporte de novo, ou mantenha as tags deste arquivo salvando sem reorganizar páginas.',
    why_language:
      'Sem idioma, um leitor de tela precisa adivinhar como pronunciar o texto, e muitas vezes erra.',
    why_title:
      'O título é o que um leitor de tela anuncia e o que um leitor de PDF mostra no alto da janela.',
    why_displayTitle:
      'Os leitores devem ser instruídos a mostrar o título do documento em vez do nome do arquivo, como exigem as regras de acessibilidade.',
    why_text:
      'A página {pages} não tem texto: é uma imagem de texto, que um leitor de tela não consegue ler. Torne-a pesquisáveis com OCR. | As páginas {pages} não têm texto: são imagens de texto, que um leitor de tela não consegue ler. Torne-as pesquisáveis com OCR.',
    openOcr: 'Tornar pesquisável…',
    why_altTextUnknown:
      'Isso não pode ser verificado sem tags, pois são as tags que marcam algo como imagem.',
    why_altText:
      '{count} de {total} imagens não tem descrição, então um leitor de tela a ignora ou diz apenas “imagem”. Diga o que ela mostra. | {count} de {total} imagens não têm descrição, então um leitor de tela as ignora ou diz apenas “imagem”. Diga o que cada uma mostra.',
    page: 'Página {page}',
    pageUnknown: 'Página desconhecida',
    describePicture: 'O que esta imagem mostra',
    saveDescriptions: 'Salvar descrições',
    why_formTooltips:
      '{count} campo não tem descrição, então um leitor de tela anuncia só o nome interno do campo. | {count} campos não têm descrição, então um leitor de tela anuncia só o nome interno do campo.',
    describeField: 'O que deve ser preenchido aqui',
    why_tabOrder:
      'Na página {pages}, a tecla Tab percorre links e campos numa ordem que não segue a estrutura do documento. | Nas páginas {pages}, a tecla Tab percorre links e campos numa ordem que não segue a estrutura do documento.',
    why_headings:
      'As tags não contêm títulos de seção, então quem usa leitor de tela não consegue pular de seção em seção. Marque os títulos como títulos no documento original.',
    why_bookmarks:
      'Um documento tão longo deveria ter marcadores para orientar a leitura. Adicione-os no painel Marcadores.',
    manualTitle: 'Ainda a verificar por você',
    manualReadingOrder:
      'Ordem de leitura: o texto é lido numa ordem lógica, incluindo colunas, quadros laterais e notas de rodapé.',
    manualColour:
      'Cor: o texto se destaca claramente do fundo, e a cor não é a única forma de mostrar algo.',
    manualLinks: 'Links: o texto de cada link diz para onde ele leva, não “clique aqui”.',
    manualTables: 'Tabelas: as células de cabeçalho estão marcadas como cabeçalhos.',
  },
}

export default textTexts
