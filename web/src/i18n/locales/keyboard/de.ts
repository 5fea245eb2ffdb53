import type keyboardTexts from './en'

const texts: typeof keyboardTexts = {
  menu: {
    menuBar: 'Menüleiste',
    needsDocument: 'Öffnen Sie zuerst ein Dokument',
    nextTab: 'Nächster Tab',
    previousTab: 'Vorheriger Tab',
    keyCtrl: 'Strg',
    keyShift: 'Umschalt',
    keyAlt: 'Alt',
    keyDel: 'Entf',
    documentationTitle: 'Dokumentation',
    documentationNotOpened:
      'Es konnte kein Webbrowser gestartet werden, um die Dokumentation anzuzeigen. Öffnen Sie diese Adresse in einem Browser:\n{url}',
  },
  toolbar: {
    toolSettings: 'Werkzeugeinstellungen',
  },
  header: {
    documentTabs: 'Geöffnete Dokumente',
  },
}

export default texts
