/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Editar objetos da página',
  },
  objectEdit: {
    replaceImage: 'Substituir imagem…',
    replaceImageHint: 'Trocar esta imagem por outra, no mesmo lugar da página',
    copyToPage: 'Copiar para a página…',
    copyToPageHint: 'Adicionar uma cópia da seleção a outra página',
    copyToPageLabel: 'Página:',
    samePage: 'A seleção já está nessa página.',
    mixedStreams:
      'Esta seleção abrange duas partes diferentes da página e não pode ser copiada de uma vez. Selecione de uma parte por vez.',
    imageReadFailed: 'Não foi possível ler esse arquivo como imagem.',
    textWidthsUnknown:
      'Não é possível excluir esse texto aqui: a fonte não informa a largura das letras, então o texto seguinte na linha sairia do lugar.',
    delete: 'Excluir',
    deleteHint: 'Remover este elemento da página',
    duplicate: 'Duplicar',
    duplicateHint: 'Adicionar uma cópia deste elemento à página',
    dragHint: 'Arraste para mover. Delete o remove; Ctrl+D faz uma cópia.',
    resizeHint:
      'Arraste para mover; arraste um canto para redimensionar (segure Shift para esticar). Delete o remove; Ctrl+D faz uma cópia.',
    selectedPartly:
      '{count} elemento selecionado, que não pode ser movido. Ainda pode ser excluído. | {count} elementos selecionados, dos quais {movable} podem ser movidos. Os demais ainda podem ser excluídos.',
    selectedCount:
      '{count} elemento selecionado. Arraste para movê-lo; Delete o remove; Ctrl+D o copia. | {count} elementos selecionados. Arraste para movê-los; Delete os remove; Ctrl+D os copia.',
    sharedElement:
      'Este elemento é compartilhado com outros na página, então não pode ser alterado sozinho.',
    pinnedText:
      'Este texto não pode ser movido nem copiado sozinho: as palavras seguintes começam onde ele termina. Excluí-lo ainda funciona.',
    fixedElement: 'Este elemento não pode ser movido, redimensionado nem excluído sozinho.',
    tooDense:
      'Esta página tem {count} elemento separado — demais para escolher um de cada vez. O resto do Vellumo funciona com ela normalmente. | Esta página tem {count} elementos separados — demais para escolher um de cada vez. O resto do Vellumo funciona com ela normalmente.',
    reading: 'Lendo a página…',
    working: 'Processando…',
    selectHint: 'Clique em um elemento para selecioná-lo. Shift+clique adiciona e remove.',
    undo: 'Desfazer',
  },
}

export default objectTexts
