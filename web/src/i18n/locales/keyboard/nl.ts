import type keyboardTexts from './en'

const texts: typeof keyboardTexts = {
  menu: {
    menuBar: 'Menubalk',
    needsDocument: 'Open eerst een document',
    nextTab: 'Volgende tab',
    previousTab: 'Vorige tab',
    keyCtrl: 'Ctrl',
    keyShift: 'Shift',
    keyAlt: 'Alt',
    keyDel: 'Del',
    documentationTitle: 'Documentatie',
    documentationNotOpened:
      'Er kon geen webbrowser worden gestart om de documentatie te tonen. Open dit adres in een browser:\n{url}',
  },
  toolbar: {
    toolSettings: 'Gereedschapsinstellingen',
  },
  header: {
    documentTabs: 'Geopende documenten',
  },
}

export default texts
