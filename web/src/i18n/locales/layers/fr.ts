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
}

export default layerTexts
