/**
 * Texts of the viewer's fillable fields and XFA forms. Each language's
 * catalogue spreads its own copy into its sections.
 */
const formTexts = {
  viewer: {
    formValuesNotWritten:
      'Nada foi salvo: o valor digitado no campo {names} não pôde ser gravado no formulário deste arquivo. | Nada foi salvo: os valores digitados nos campos {names} não puderam ser gravados no formulário deste arquivo.',
    selectOption: '-- Selecionar --',
    signHere: 'Assine aqui',
    calculationsNotWorkedOut:
      'Alguns totais deste formulário são calculados por scripts que o Vellumo não executa, por isso não são atualizados aqui. Confira-os antes de confiar neles.',
    dismissNotice: 'Fechar',
  },
  xfa: {
    viewingNotice:
      'Este é um formulário XFA da Adobe. Você pode lê-lo, preenchê-lo, salvá-lo e imprimi-lo, mas as ferramentas de anotação, edição e páginas não se aplicam a este tipo de documento.',
    computesValuesNotice:
      'Este formulário calcula alguns dos próprios valores — um total, um imposto, uma data de vencimento. O Vellumo não consegue fazer isso, então esses campos ficam como estão. Confira-os antes de enviá-lo.',
    noPagesToPrint: 'Este formulário não gerou páginas para imprimir.',
  },
}

export default formTexts
