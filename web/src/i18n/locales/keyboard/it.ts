import type keyboardTexts from './en'

const texts: typeof keyboardTexts = {
  menu: {
    menuBar: 'Barra dei menu',
    needsDocument: 'Apri prima un documento',
    nextTab: 'Scheda successiva',
    previousTab: 'Scheda precedente',
    keyCtrl: 'Ctrl',
    keyShift: 'Maiusc',
    keyAlt: 'Alt',
    keyDel: 'Canc',
    documentationTitle: 'Documentazione',
    documentationNotOpened:
      'Non è stato possibile avviare un browser per mostrare la documentazione. Apri questo indirizzo in un browser:\n{url}',
  },
  toolbar: {
    toolSettings: 'Impostazioni dello strumento',
  },
  header: {
    documentTabs: 'Documenti aperti',
  },
}

export default texts
