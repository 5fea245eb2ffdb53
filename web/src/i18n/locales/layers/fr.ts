/**
 * Texts of the viewer's layers: the text context menu, copying and links.
 * Each language's catalogue spreads its own copy into its sections.
 */
const layerTexts = {
  viewer: {
    selectedText: 'Texte sélectionné',
    edit: 'Modifier',
    editTextHint: 'Remplacer par un champ de texte modifiable',
    editParagraph: 'Modifier tout le paragraphe',
    editParagraphHint:
      'Remplace tout le paragraphe : ce que vous tapez se réorganise au lieu de dépasser la marge.',
    commentAction: 'Commentaire',
    commentActionHint: 'Ajouter une note de commentaire',
    copyToClipboard: 'Copier dans le presse-papiers',
    notYet: 'Pas encore disponible dans cette version de Vellumo.',
    copy: 'Copier',
    cut: 'Couper',
    paste: 'Coller',
    duplicate: 'Dupliquer',
    color: 'Couleur',
    applyToAllPages: 'Appliquer à toutes les pages',
    opacity: 'Opacité',
  },
  clipboard: {
    itemsCount: 'Presse-papiers ({count})',
    clearAll: 'Tout effacer',
    empty: 'Aucun élément dans le presse-papiers',
    emptyHint:
      'Sélectionnez du texte et utilisez « Copier dans le presse-papiers » dans le menu contextuel',
    typeText: 'Texte',
    typeAnnotation: 'Annotation',
    copyToSystem: 'Copier dans le presse-papiers du système',
    justNow: "À l'instant",
    minutesAgo: 'il y a {count} min',
    hoursAgo: 'il y a {count} h',
    daysAgo: 'il y a {count} j',
  },
  sidebar: {
    outline: 'Signets',
    clipboard: 'Presse-papiers',
  },
  pageSidebar: {
    selectedCount: '{count} sélectionnée(s)',
    pagesCount: 'Pages ({count})',
    deleteSelected: 'Supprimer {count} page(s) sélectionnée(s)',
    rotateLeft: 'Pivoter à gauche',
    rotateRight: 'Pivoter à droite',
    rotateLeftCount: 'Pivoter {count} pages à gauche',
    rotateRightCount: 'Pivoter {count} pages à droite',
    deletePage: 'Supprimer la page',
    pageAlt: 'Page {number}',
  },
  outline: {
    add: 'Ajouter un signet pour la page actuelle',
    addChild: 'Ajouter un signet sous celui-ci',
    rename: 'Renommer',
    empty: "Ce document n'a pas de signets.",
    pageTitle: 'Page {page}',
    edit: 'Modifier les signets',
    expand: 'Déplier',
    collapse: 'Replier',
  },
}

export default layerTexts
