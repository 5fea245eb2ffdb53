/**
 * Texts of the viewer's layers: the text context menu, copying and links.
 * Each language's catalogue spreads its own copy into its sections.
 */
const layerTexts = {
  viewer: {
    selectedText: 'Texto selecionado',
    edit: 'Editar',
    editTextHint: 'Substituir por um campo de texto editável',
    editParagraph: 'Editar o parágrafo inteiro',
    editParagraphHint:
      'Substitui o parágrafo inteiro, para que o que você digitar se reorganize em vez de passar da margem.',
    commentAction: 'Comentário',
    commentActionHint: 'Adicionar uma nota de comentário',
    copyToClipboard: 'Copiar para a área de transferência',
    notYet: 'Ainda não disponível nesta versão do Vellumo.',
    copy: 'Copiar',
    cut: 'Recortar',
    paste: 'Colar',
    duplicate: 'Duplicar',
    color: 'Cor',
    applyToAllPages: 'Aplicar a todas as páginas',
    opacity: 'Opacidade',
  },
  clipboard: {
    itemsCount: 'Área de transferência ({count})',
    clearAll: 'Limpar tudo',
    empty: 'Nenhum item na área de transferência',
    emptyHint: 'Selecione texto e use "Copiar para a área de transferência" no menu de contexto',
    typeText: 'Texto',
    typeAnnotation: 'Anotação',
    copyToSystem: 'Copiar para a área de transferência do sistema',
    justNow: 'Agora mesmo',
    minutesAgo: 'há {count} min',
    hoursAgo: 'há {count} h',
    daysAgo: 'há {count} d',
  },
}

export default layerTexts
