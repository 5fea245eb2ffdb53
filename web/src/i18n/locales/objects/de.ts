/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Seitenobjekte bearbeiten',
  },
  objectEdit: {
    replaceImage: 'Bild ersetzen…',
    replaceImageHint: 'Dieses Bild gegen ein anderes tauschen, an derselben Stelle der Seite',
    copyToPage: 'Auf Seite kopieren…',
    copyToPageHint: 'Eine Kopie der Auswahl zu einer anderen Seite hinzufügen',
    copyToPageLabel: 'Seite:',
    samePage: 'Auf dieser Seite liegt die Auswahl bereits.',
    mixedStreams:
      'Diese Auswahl reicht über zwei verschiedene Teile der Seite und lässt sich nicht in einem Schritt kopieren. Wählen Sie aus einem Teil nach dem anderen.',
    imageReadFailed: 'Diese Datei ließ sich nicht als Bild lesen.',
    textWidthsUnknown:
      'Dieser Text lässt sich hier nicht löschen: Seine Schrift gibt die Breite ihrer Zeichen nicht an, daher würde der Text danach in seiner Zeile verrutschen.',
    delete: 'Löschen',
    deleteHint: 'Dieses Element von der Seite entfernen',
    duplicate: 'Duplizieren',
    duplicateHint: 'Eine Kopie dieses Elements zur Seite hinzufügen',
    dragHint: 'Zum Verschieben ziehen. Entf löscht es; Strg+D erstellt eine Kopie.',
    resizeHint:
      'Zum Verschieben ziehen; an einer Ecke ziehen, um die Größe zu ändern (mit Umschalt verzerren). Entf löscht es; Strg+D erstellt eine Kopie.',
    selectedPartly:
      '{count} Element ausgewählt, das sich nicht verschieben lässt. Löschen geht trotzdem. | {count} Elemente ausgewählt, davon {movable} verschiebbar. Die übrigen lassen sich trotzdem löschen.',
    selectedCount:
      '{count} Element ausgewählt. Zum Verschieben ziehen; Entf löscht es; Strg+D kopiert es. | {count} Elemente ausgewählt. Zum Verschieben ziehen; Entf löscht sie; Strg+D kopiert sie.',
    sharedElement:
      'Dieses Element wird mit anderen auf der Seite geteilt und lässt sich daher nicht einzeln ändern.',
    pinnedText:
      'Dieser Text lässt sich nicht einzeln verschieben oder kopieren: Die folgenden Wörter beginnen dort, wo er endet. Löschen geht trotzdem.',
    fixedElement:
      'Dieses Element lässt sich nicht einzeln verschieben, in der Größe ändern oder löschen.',
    tooDense:
      'Diese Seite hat {count} einzelnes Element – zu viele, um sie einzeln auszuwählen. Der Rest von Vellumo funktioniert damit wie gewohnt. | Diese Seite hat {count} einzelne Elemente – zu viele, um sie einzeln auszuwählen. Der Rest von Vellumo funktioniert damit wie gewohnt.',
    reading: 'Seite wird gelesen…',
    working: 'Wird bearbeitet…',
    selectHint:
      'Klicken Sie auf ein Element, um es auszuwählen. Umschalt+Klick fügt hinzu und entfernt.',
    undo: 'Rückgängig',
  },
}

export default objectTexts
