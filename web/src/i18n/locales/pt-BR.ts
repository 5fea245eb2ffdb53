import layerTexts from './layers/pt-BR'
import type { MessageSchema } from './en'
import windowTexts from './window/pt-BR'
import toolTexts from './tools/pt-BR'

const ptBR: MessageSchema = {
  common: {
    cancel: 'Cancelar',
    close: 'Fechar',
    ok: 'OK',
    save: 'Salvar',
    apply: 'Aplicar',
    delete: 'Excluir',
    remove: 'Remover',
    clear: 'Limpar',
    yes: 'Sim',
    no: 'Não',
    error: 'Erro',
    pages: 'Páginas',
    selectFiles: 'Selecionar arquivos',
    download: 'Baixar',
    print: 'Imprimir',
    export: 'Exportar',
    retry: 'Tentar novamente',
    maximize: 'Maximizar',
    restore: 'Restaurar',
  },
  app: {
    unavailable: {
      notYet: '{feature}: o recurso ainda não está disponível nesta versão do Vellumo.',
      newDocument: 'Novo documento em branco',
      mergePdfs: 'Mesclar PDFs',
      imagesToPdf: 'Criar um PDF a partir de imagens',
      print: 'Impressão',
      preferences: 'Preferências',
      findReplace: 'Localizar e substituir',
    },
    saveFailed: {
      message: 'Falha ao salvar "{name}". Fechar mesmo assim e perder as alterações?',
      title: 'Falha ao salvar',
      closeAnyway: 'Fechar mesmo assim',
    },
    flatten: {
      success: 'Documento salvo e achatado com sucesso.',
    },
    updates: {
      managedExternally:
        'As atualizações do Vellumo são distribuídas pela sua loja de aplicativos (ex.: Flathub). Use-a para atualizar.',
      upToDate: 'Você está usando a versão mais recente do Vellumo ({version}).',
      checkFailed:
        'Não foi possível verificar se há atualizações. Verifique sua conexão com a internet.',
    },
    ocr: {
      viewerUnavailable: 'PDFViewer indisponível',
      gettingPage: 'Obtendo a página {page}...',
      pageDataError: 'Não foi possível obter os dados da página {page}',
      failed: 'Falha no OCR: {error}',
    },
    compression: {
      complete:
        'Compressão concluída!\n\nOriginal: {original}\nComprimido: {compressed}\nReduzido em {savings}%\n\nSalvo em: {path}',
    },
    encrypt: {
      success: 'Documento salvo com proteção por senha.',
    },
    password: {
      incorrect: 'Senha incorreta. Tente novamente.',
      decryptFailed: 'Falha ao descriptografar: {error}',
    },
    errors: {
      notPdf:
        'Não foi possível abrir “{name}”: não é um arquivo PDF ou está danificado sem possibilidade de reparo.',
      openFile: 'Erro ao abrir o arquivo: {error}',
      addPages: 'Falha ao adicionar páginas: {error}',
      saveFile: 'Erro ao salvar o arquivo: {error}',
      saveFlattened: 'Erro ao salvar o arquivo achatado: {error}',
      print: 'Erro ao imprimir: {error}',
      loadMetadata: 'Erro ao carregar os metadados do documento: {error}',
      saveMetadata: 'Erro ao salvar os metadados do documento: {error}',
      scanToPdf: 'Falha ao criar o PDF a partir da digitalização: {error}',
      saveCompressed: 'Falha ao salvar o documento comprimido: {error}',
      crop: 'Falha ao recortar: {error}',
      encrypt: 'Falha ao criptografar o documento: {error}',
      loadPdf: 'Falha ao carregar o PDF: {error}',
      sanitize: 'Falha ao higienizar o PDF: {error}',
    },
    redact: {
      none: 'Não há marcas de ocultação para aplicar. Use primeiro a ferramenta de ocultação para marcar áreas.',
      confirm:
        'Aplicar permanentemente {count} marca(s) de ocultação em {pages} página(s)?\n\nO conteúdo sob cada marca será removido do documento e não poderá ser recuperado. As páginas com ocultações serão convertidas em imagens achatadas, e os elementos interativos dessas páginas (links, campos de formulário) serão removidos.\n\nEditar → Desfazer reverte isso até você salvar. Depois de salvar, o conteúdo some do arquivo para sempre; feche sem salvar para manter o original.',
      error: 'Erro ao aplicar as ocultações: {error}',
      unapplied:
        'Este documento tem {count} marca(s) de ocultação não aplicada(s). Até serem aplicadas, elas só cobrem o conteúdo visualmente — os dados por baixo continuam no arquivo e podem ser extraídos.\n\nAplicá-las permanentemente agora, antes de salvar?',
      confirmTitle: 'Aplicar ocultações',
      saveWithout: 'Salvar sem aplicar',
    },
    repair: {
      offerTitle: 'Documento danificado',
      offerMessage:
        'Não foi possível abrir “{name}” — seu índice interno parece estar danificado. O Vellumo pode tentar reparar uma cópia e abri-la no lugar. Seu arquivo original não será alterado.',
      repairAndOpen: 'Reparar e abrir',
      repair: 'Reparar',
      confirmTitle: 'Reparar documento',
      confirmMessage:
        'Reconstruir o índice interno deste documento? Isso pode recuperar conteúdo que aparece em branco ou ausente. A versão reparada não é salva automaticamente, então você pode conferi-la antes de mantê-la.',
      done: 'Documento reparado — {pages} página(s) recuperada(s). Confira se está tudo certo e depois salve.',
      donePartial:
        'Documento reparado, mas só foi possível recuperar {pages} de {before} página(s). Confira antes de salvar e mantenha seu arquivo original.',
      openedRepaired:
        'Uma cópia reparada foi aberta — {pages} página(s) recuperada(s). Seu arquivo original não foi alterado.',
      failed: 'Não foi possível reparar o documento: {error}',
      unavailable:
        'Reparar documentos requer o qpdf, que não foi encontrado. Instale o qpdf e tente novamente.',
    },
    drop: {
      hint: 'Solte para abrir',
      notPdf: 'Somente PDFs e imagens podem ser abertos soltando-os aqui. Não abertos: {names}',
    },
    closeFailed:
      'O Vellumo não conseguiu concluir o fechamento: {error}\n\nA janela permanece aberta para que nenhum trabalho seja perdido.',
    protection: {
      title: 'Documento protegido por senha',
      question:
        '“{name}” foi aberto com uma senha. Salvar sem a senha? Qualquer pessoa poderia então abrir o arquivo salvo.',
      saveUnprotected: 'Salvar sem senha',
      keepPassword: 'Manter a senha',
      failed: 'Não foi possível proteger o arquivo salvo com a senha: {error}',
    },
  },
  welcome: {
    tagline: 'Um editor de PDF moderno para Linux',
    openPdf: 'Abrir PDF',
    openPdfHint: 'Abrir um documento existente',
    newBlank: 'Novo documento em branco',
    newBlankHint: 'Comece com uma página em branco — crie formulários, adicione texto e imagens',
    mergePdfs: 'Mesclar PDFs',
    mergePdfsHint: 'Combinar vários arquivos',
    features: {
      viewNavigate: 'Visualizar e navegar em PDFs',
      addText: 'Adicionar texto e anotações',
      drawHighlight: 'Desenhar e destacar',
      mergeSplit: 'Mesclar e dividir páginas',
    },
    toOpenFile: 'para abrir um arquivo',
  },
  header: {
    open: 'Abrir',
    searchPlaceholder: 'Pesquisar...',
    noResults: '0 resultados',
    previousResult: 'Resultado anterior',
    nextResult: 'Próximo resultado',
    clearSearch: 'Limpar pesquisa',
    closeTab: 'Fechar aba',
  },
  saveConfirm: {
    title: 'Alterações não salvas',
    singleMessage: '"{name}" tem alterações não salvas.',
    multipleMessage: '{count} documentos têm alterações não salvas.',
    question: 'Salvar as alterações antes de fechar?',
    dontSave: 'Não salvar',
  },
  fileNotFound: {
    title: 'Arquivo inacessível',
    message: 'Não foi possível abrir o arquivo "{name}".',
    flatpakInfo:
      '<strong>Observação:</strong> se estiver em execução como Flatpak, os arquivos recentes de sessões anteriores podem não estar acessíveis devido às restrições de segurança da sandbox. Use <em>Arquivo → Abrir</em> para selecionar o arquivo novamente.',
    movedOrDeleted: 'Ele pode ter sido movido, renomeado ou excluído.',
    removedFromRecent: 'Este arquivo foi removido da lista de arquivos recentes.',
  },
  passwordPrompt: {
    title: 'Senha necessária',
    fileLabelPrefix: 'O arquivo',
    protectedSuffix: 'está protegido por senha. Digite a senha para abri-lo.',
    password: 'Senha',
    enterPasswordPlaceholder: 'Digite a senha',
    showPassword: 'Mostrar senha',
    hidePassword: 'Ocultar senha',
    open: 'Abrir',
    enterPasswordError: 'Digite uma senha',
  },
  security: {
    contentTitleFiles: 'Este PDF contém arquivos incorporados',
    contentTitleBoth: 'Este PDF contém conteúdo ativo e arquivos incorporados',
    explanationFiles:
      'Este documento carrega outros arquivos dentro dele. O Vellumo nunca os abre; este aviso trata do que eles poderiam fazer se abertos em outro lugar e se devem ser mantidos no arquivo.',
    title: 'Aviso de segurança',
    contentTitle: 'Este PDF contém conteúdo ativo',
    explanation:
      'Este documento contém scripts ou ações que um leitor de PDF poderia executar. O Vellumo nunca os executa; este aviso trata do que o arquivo poderia fazer em outros leitores e se devem ser mantidos nele.',
    noteLabel: 'Observação:',
    featureNote:
      '"Abrir como está" deixa o documento inalterado, então os cálculos de um formulário continuam funcionando em outros leitores. "Abrir higienizado" remove scripts e ações; o formulário continua preenchível.',
    detectedLabel: 'O que foi detectado:',
    riskLabel: 'RISCO {level}',
    level_high: 'ALTO',
    level_medium: 'MÉDIO',
    level_low: 'BAIXO',
    rememberChoice:
      'Não perguntar novamente para arquivos semelhantes (pode ser alterado no menu Editar)',
    openSanitized: 'Abrir higienizado',
    openWithScripts: 'Abrir como está',
    uncheckedTitle: 'Não foi possível verificar se este PDF tem conteúdo ativo',
    uncheckedExplanation:
      'O Vellumo não conseguiu procurar scripts ou ações neste documento ({error}), então ele pode conter alguns. O Vellumo nunca os executa. Abra-o apenas se confiar na origem; "Abrir higienizado" remove os que encontrar.',
    threat: {
      document_script: 'Script automático',
      launch: 'Ação de execução',
      field_script: 'Script de campo de formulário',
      submit_form: 'Envio de formulário',
      import_data: 'Importação de dados',
      embedded_files: 'Arquivos incorporados',
      xfa_scripts: 'Formulário XFA com scripts',
      other_script: 'Script não vinculado',
      form_formatting: 'Formatação de formulário',
      xfa: 'Formulário XFA',
      auto_open: 'Ação de abertura',
    },
    threatHint: {
      document_script:
        'É executado sozinho quando o documento ou uma página abre, fecha, é salvo ou impresso.',
      launch: 'Pode iniciar outros programas no seu computador.',
      field_script:
        'É executado quando um campo é preenchido ou algo é clicado, e faz mais do que a formatação padrão.',
      submit_form: 'Pode enviar a um servidor o que você digitar no formulário.',
      import_data: 'Pode carregar dados de outro lugar no formulário.',
      embedded_files: 'Carrega outros arquivos dentro dele, que podem incluir programas.',
      xfa_scripts: 'Um formulário Adobe XFA cujo layout inclui scripts.',
      other_script: 'Um script não vinculado a nenhuma página, campo ou link.',
      form_formatting:
        'Formatação padrão de datas, números e totais em campos de formulário, usando apenas as funções internas do Acrobat.',
      xfa: 'Um formulário Adobe XFA, sem scripts.',
      auto_open: 'Faz algo diferente de executar um script ao ser aberto.',
    },
  },
  xfa: {
    title: 'Formulário Adobe',
    dynamicHeading: 'Este formulário não pode ser montado',
    hybridHeading: 'Este documento contém dois layouts de formulário',
    dynamicExplanation:
      'O formulário deste documento não está armazenado no PDF. É uma descrição XFA — um formato da Adobe que precisa ser montado como formulário quando o arquivo é aberto.',
    dynamicPlaceholder:
      'O Vellumo monta a maioria deles, mas não este. O que resta é a página provisória do próprio documento, geralmente uma mensagem pedindo para abrir o arquivo no Adobe Reader — e essa página é realmente tudo o que o PDF contém.',
    dynamicAdvice:
      'Para preencher este formulário, você precisará do Adobe Acrobat Reader. Ainda assim, pode abri-lo aqui para ler, anotar ou imprimir as páginas e, se quem o enviou puder fornecer um formulário PDF comum, ele funcionará normalmente.',
    hybridExplanation:
      'Ele contém uma descrição Adobe XFA junto com um formulário PDF comum. O Vellumo usa o comum, que é desenhado nas próprias páginas.',
    hybridFieldsFound:
      'Essa camada contém os campos, então este documento abre e é preenchido normalmente aqui.',
    hybridNoFields:
      'Essa camada não tem campos, então não há nada para preencher aqui. As páginas abrirão normalmente.',
    openFormLayer: 'Abrir o formulário',
    openAsIs: 'Abrir mesmo assim',
    toolDoesNotApplyTitle: 'Isto não se aplica a um formulário Adobe',
    toolDoesNotApply:
      'As páginas de um formulário XFA contêm apenas seu espaço reservado — o formulário em si é uma descrição que o Vellumo monta quando o arquivo é aberto, mantida ao lado das páginas, e não nelas.\n\nPor isso, uma ferramenta que trabalha nas páginas não tem aqui nada com que trabalhar, e uma que regrave o arquivo o devolveria sem o formulário.\n\nVocê pode ler este documento, preenchê-lo, salvá-lo e imprimi-lo.',
  },
  history: {
    title: 'Histórico de desfazer',
    empty: 'Nada foi feito neste documento ainda.',
    hint: 'Escolha uma etapa para voltar logo após ela. As etapas desfeitas ficam em cinza e podem ser refeitas da mesma forma.',
    start: 'Como foi aberto',
    unnamed: 'Etapa',
    type_item: 'Marca',
    type_redaction: 'Marca de redação',
    type_measure: 'Medição',
    type_formfield: 'Campo de formulário',
    add: 'Adicionar {type}',
    addMany: 'Adicionar {type} ({count})',
    update: 'Alterar {type}',
    delete: 'Excluir {type}',
    deleteMany: 'Excluir {type} ({count})',
    move: 'Mover {type}',
    rotate: 'Girar páginas ({count})',
    reorder: 'Reordenar páginas',
    movePages: 'Mover páginas',
    deletePage: 'Excluir a página {page}',
    bates: 'Numeração Bates',
    redactionsApplied: 'Aplicar redações',
    headerFooter: 'Cabeçalhos e rodapés',
    crop: 'Cortar páginas',
    ocr: 'Tornar pesquisável (OCR)',
    accessibility: 'Correções de acessibilidade',
    xfaSections: 'Adicionar ou remover seções do formulário',
    addPages: 'Adicionar páginas',
    findReplace: 'Substituir texto ({count})',
    removeRedactionMarks: 'Remover marcas de redação ({count})',
    redactionMarksRemoved: '{count} marcas de redação removidas. Editar → Desfazer as recoloca.',
    repair: 'Reparar documento',
  },
  toolbar: {
    highlight: 'Destaque',
    underline: 'Sublinhado',
    strikethrough: 'Tachado',
    comment: 'Comentário',
    text: 'Texto',
    freehand: 'Mão livre',
    rectangle: 'Retângulo',
    circle: 'Círculo',
    arrow: 'Seta',
    link: 'Link',
    image: 'Imagem',
    stamp: 'Carimbo',
    signature: 'Assinatura',
    zoomIn: 'Ampliar',
    zoomOut: 'Reduzir',
    zoomLevel: 'Nível de zoom',
    zoomLevelHint: 'Digite um nível de zoom, como 150, e pressione Enter',
    previousPage: 'Página anterior',
    nextPage: 'Próxima página',
    pageNumber: 'Número da página',
    pageNumberHint: 'Digite um número de página e pressione Enter',
    pageOf: 'de {count}',
  },
  menu: {
    actualSize: 'Tamanho real',
    fitPage: 'Ajustar à página',
    fitWidth: 'Ajustar à largura',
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
      mine: 'Reservado para você alterar as páginas. Salve para devolvê-lo ao escritório.',
      theirs: '{name} está alterando as páginas. Você pode ler este documento até que seja salvo.',
    },
    library: {
      tabTooltip: '{path} na biblioteca do escritório {office}',
    },
    markup: {
      alreadyShared: 'Suas marcações já estão no escritório: todos as veem enquanto você as faz.',
    },
    ...windowTexts.share,
  },
  metadata: {
    title: 'Metadados do documento',
    headerDescription: 'Edite as propriedades e os metadados do documento.',
    titleLabel: 'Título',
    titlePlaceholder: 'Título do documento',
    author: 'Autor',
    authorPlaceholder: 'Nome do autor',
    subject: 'Assunto',
    subjectPlaceholder: 'Assunto do documento',
    keywords: 'Palavras-chave',
    keywordsPlaceholder: 'Palavras-chave, separadas por vírgulas',
    creatorApplication: 'Aplicativo de criação',
    creatorPlaceholder: 'Aplicativo usado para criar o documento',
    producerLabel: 'Produtor:',
    createdLabel: 'Criado:',
    modifiedLabel: 'Modificado:',
    unknown: 'Desconhecido',
  },
  ...windowTexts.sections,
  ...toolTexts.sections,
}

export default ptBR
