/** Texts of the annotation tools: stamps, links, redaction and crop marks, measuring and signatures. */
const toolTexts = {
  viewer: {
    selectStamp: 'Selecionar um carimbo',
    yourStamps: 'Seus carimbos',
    removeStamp: 'Remover carimbo',
    customStamp: 'Personalizado…',
    createCustomStamp: 'Criar carimbo personalizado',
    customStampTextLabel: 'Texto (aceita várias linhas):',
    customStampPlaceholder: 'Digite o texto do carimbo…\nUse Enter para novas linhas',
    customStampColorLabel: 'Cor:',
    back: 'Voltar',
    createStamp: 'Criar carimbo',
    enterUrl: 'Digite a URL:',
    addLink: 'Adicionar link',
    linkRefused:
      'Só é possível criar links para endereços web (http, https) e de e-mail (mailto) sem espaços.',
    redactionNotice:
      'As marcas de ocultação só cobrem o conteúdo na tela. Ele continua no arquivo até você aplicar as ocultações.',
    cropHint: 'Arraste as bordas para definir a área de corte',
    cropThisPage: 'Cortar esta página',
    cropAllPages: 'Cortar todas as páginas',
    cropArea: 'Área de corte (as setas a movem; com Shift, de 10 em 10)',
    cropHandle: 'Borda de corte (as setas a movem; com Shift, de 10 em 10)',
    editComment: 'Editar comentário',
    addComment: 'Adicionar comentário',
    addNote: 'Adicionar nota',
    stickyNoteHint:
      'Nota adesiva — clique em qualquer lugar para colocar uma nota sem selecionar texto.',
    commentPlaceholder: 'Digite seu comentário…',
    ctrlEnterToSave: 'Ctrl+Enter para salvar',
    update: 'Atualizar',
    viewComment: 'Ver comentário',
  },
  sections: {
    measure: {
      scaleTitle: 'Escala de medição',
      current: 'Em uso: {scale}',
      preset: 'Uma escala padrão',
      custom: 'Uma escala própria',
      onPaper: 'No papel',
      onPaperEquals: 'no papel equivalem a',
      inReality: 'Na realidade',
      drawToCalibrate: 'Traçar uma linha para calibrar…',
      calibrateHint:
        'Trace ao longo de uma medida conhecida, como uma parede cotada em 4,5 m. Ideal para plantas digitalizadas.',
      calibrateStart: 'Arraste uma linha ao longo de algo cujo comprimento você conhece.',
      calibrateAsk: 'Qual é o comprimento real da linha que você traçou?',
      knownLength: 'Comprimento real',
      note: 'Cada medição mantém a escala com que foi feita; mudar a escala afeta só as novas.',
      useScale: 'Usar esta escala',
    },
    signature: {
      title: 'Assinaturas',
      draw: 'Desenhar',
      type: 'Digitar',
      upload: 'Importar',
      savedCount: 'Salvas ({count})',
      nameLabel: 'Nome da assinatura (opcional)',
      namePlaceholder: 'Minha assinatura',
      defaultName: 'Assinatura {n}',
      typeNameLabel: 'Digite seu nome',
      typePlaceholder: 'Maria Silva',
      typeHint: 'Digite seu nome acima para ver os estilos',
      saveSignature: 'Salvar assinatura',
      uploadHint:
        'Importar uma imagem de assinatura de um arquivo (PNG, JPG, GIF — um PNG com fundo transparente funciona melhor)',
      removeBackground: 'Remover fundo branco',
      chooseImage: 'Escolher imagem…',
      emptyMessage: 'Nenhuma assinatura salva. Desenhe ou digite uma para começar!',
      use: 'Usar',
      unreadablePicture:
        'Não é possível ler esta imagem. Use um arquivo PNG, JPEG, GIF, BMP ou WebP.',
      saveFailed:
        'Não foi possível guardar as assinaturas; a alteração vale só até o programa ser fechado.',
    },
  },
}

export default toolTexts
