/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Modifier des objets de la page',
  },
  objectEdit: {
    replaceImage: 'Remplacer l’image…',
    replaceImageHint: 'Remplacer cette image par une autre, à la même place sur la page',
    copyToPage: 'Copier vers la page…',
    copyToPageHint: 'Ajouter une copie de la sélection à une autre page',
    copyToPageLabel: 'Page :',
    samePage: 'C’est déjà la page de la sélection.',
    mixedStreams:
      'Cette sélection couvre deux parties différentes de la page et ne peut pas être copiée en une fois. Sélectionnez dans une partie à la fois.',
    imageReadFailed: 'Ce fichier n’a pas pu être lu comme une image.',
    textWidthsUnknown:
      'Ce texte ne peut pas être supprimé ici : sa police n’indique pas la largeur de ses lettres, et le texte qui le suit sur sa ligne se déplacerait.',
    delete: 'Supprimer',
    deleteHint: 'Retirer cet élément de la page',
    duplicate: 'Dupliquer',
    duplicateHint: 'Ajouter une copie de cet élément à la page',
    dragHint: 'Faites glisser pour déplacer. Suppr le retire ; Ctrl+D en fait une copie.',
    resizeHint:
      'Faites glisser pour déplacer ; faites glisser un coin pour redimensionner (maintenez Maj pour étirer). Suppr le retire ; Ctrl+D en fait une copie.',
    selectedPartly:
      '{count} élément sélectionné, qui ne peut pas être déplacé. Il peut quand même être supprimé. | {count} éléments sélectionnés, dont {movable} peuvent être déplacés. Les autres peuvent quand même être supprimés.',
    selectedCount:
      '{count} élément sélectionné. Faites-le glisser pour le déplacer ; Suppr le retire ; Ctrl+D le copie. | {count} éléments sélectionnés. Faites-les glisser pour les déplacer ; Suppr les retire ; Ctrl+D les copie.',
    sharedElement:
      'Cet élément est partagé avec d’autres sur la page : il ne peut pas être modifié seul.',
    pinnedText:
      'Ce texte ne peut pas être déplacé ni copié seul : les mots suivants commencent là où il finit. Il peut toutefois être supprimé.',
    fixedElement: 'Cet élément ne peut pas être déplacé, redimensionné ni supprimé seul.',
    tooDense:
      'Cette page contient {count} élément distinct, trop pour les choisir un par un. Le reste de Vellumo fonctionne normalement sur elle. | Cette page contient {count} éléments distincts, trop pour les choisir un par un. Le reste de Vellumo fonctionne normalement sur elle.',
    reading: 'Lecture de la page…',
    working: 'Traitement en cours…',
    selectHint: 'Cliquez sur un élément pour le sélectionner. Maj+clic ajoute et retire.',
    undo: 'Annuler',
  },
}

export default objectTexts
