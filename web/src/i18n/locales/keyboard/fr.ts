import type keyboardTexts from './en'

const texts: typeof keyboardTexts = {
  menu: {
    menuBar: 'Barre de menus',
    needsDocument: 'Ouvrez d’abord un document',
    nextTab: 'Onglet suivant',
    previousTab: 'Onglet précédent',
    keyCtrl: 'Ctrl',
    keyShift: 'Maj',
    keyAlt: 'Alt',
    keyDel: 'Suppr',
    documentationTitle: 'Documentation',
    documentationNotOpened:
      'Aucun navigateur web n’a pu être lancé pour afficher la documentation. Ouvrez cette adresse dans un navigateur :\n{url}',
  },
  toolbar: {
    toolSettings: 'Réglages de l’outil',
  },
  header: {
    documentTabs: 'Documents ouverts',
  },
}

export default texts
