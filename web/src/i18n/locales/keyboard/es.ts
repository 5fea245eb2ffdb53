import type keyboardTexts from './en'

const texts: typeof keyboardTexts = {
  menu: {
    menuBar: 'Barra de menús',
    needsDocument: 'Abra primero un documento',
    nextTab: 'Pestaña siguiente',
    previousTab: 'Pestaña anterior',
    keyCtrl: 'Ctrl',
    keyShift: 'Mayús',
    keyAlt: 'Alt',
    keyDel: 'Supr',
    documentationTitle: 'Documentación',
    documentationNotOpened:
      'No se pudo iniciar ningún navegador web para mostrar la documentación. Abra esta dirección en un navegador:\n{url}',
  },
  toolbar: {
    toolSettings: 'Ajustes de la herramienta',
  },
  header: {
    documentTabs: 'Documentos abiertos',
  },
}

export default texts
