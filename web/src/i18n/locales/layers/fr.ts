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
}

export default layerTexts
