import type { MessageSchema } from './en'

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
}

export default ptBR
