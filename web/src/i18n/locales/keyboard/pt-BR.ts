import type keyboardTexts from './en'

const texts: typeof keyboardTexts = {
  menu: {
    menuBar: 'Barra de menus',
    needsDocument: 'Abra um documento primeiro',
    nextTab: 'Próxima aba',
    previousTab: 'Aba anterior',
    keyCtrl: 'Ctrl',
    keyShift: 'Shift',
    keyAlt: 'Alt',
    keyDel: 'Del',
    documentationTitle: 'Documentação',
    documentationNotOpened:
      'Não foi possível iniciar um navegador para mostrar a documentação. Abra este endereço em um navegador:\n{url}',
  },
  toolbar: {
    toolSettings: 'Configurações da ferramenta',
  },
  header: {
    documentTabs: 'Documentos abertos',
  },
}

export default texts
