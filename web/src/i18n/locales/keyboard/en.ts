/**
 * Texts of the window's keyboard work: the menu bar's name and the reason an
 * entry is disabled, the tab list and its keys, and the documentation box
 * shown when no browser starts. Each language's catalogue spreads its own
 * copy of this module into its sections.
 */
const keyboardTexts = {
  menu: {
    menuBar: 'Menu bar',
    needsDocument: 'Open a document first',
    nextTab: 'Next Tab',
    previousTab: 'Previous Tab',
    keyCtrl: 'Ctrl',
    keyShift: 'Shift',
    keyAlt: 'Alt',
    keyDel: 'Del',
    documentationTitle: 'Documentation',
    documentationNotOpened:
      'No web browser could be started to show the documentation. Open this address in a browser:\n{url}',
  },
  toolbar: {
    toolSettings: 'Tool settings',
  },
  header: {
    documentTabs: 'Open documents',
  },
}

export default keyboardTexts
