/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Pagina-objecten bewerken',
  },
  objectEdit: {
    replaceImage: 'Afbeelding vervangen…',
    replaceImageHint: 'Deze afbeelding door een andere vervangen, op dezelfde plek van de pagina',
    copyToPage: 'Kopiëren naar pagina…',
    copyToPageHint: 'Een kopie van de selectie aan een andere pagina toevoegen',
    copyToPageLabel: 'Pagina:',
    samePage: 'Op die pagina staat de selectie al.',
    mixedStreams:
      'Deze selectie beslaat twee verschillende delen van de pagina en kan niet in één keer worden gekopieerd. Selecteer uit één deel tegelijk.',
    imageReadFailed: 'Dat bestand kon niet als afbeelding worden gelezen.',
    textWidthsUnknown:
      'Die tekst kan hier niet worden verwijderd: het lettertype geeft niet aan hoe breed de letters zijn, dus de tekst erna op die regel zou verschuiven.',
    delete: 'Verwijderen',
    deleteHint: 'Dit element van de pagina verwijderen',
    duplicate: 'Dupliceren',
    duplicateHint: 'Een kopie van dit element aan de pagina toevoegen',
    dragHint: 'Sleep om te verplaatsen. Delete verwijdert het; Ctrl+D maakt een kopie.',
    resizeHint:
      'Sleep om te verplaatsen; sleep een hoek om de grootte te wijzigen (houd Shift ingedrukt om uit te rekken). Delete verwijdert het; Ctrl+D maakt een kopie.',
    selectedPartly:
      '{count} element geselecteerd, dat niet verplaatsbaar is. Het kan nog steeds worden verwijderd. | {count} elementen geselecteerd, waarvan {movable} verplaatsbaar. De rest kan nog steeds worden verwijderd.',
    selectedCount:
      '{count} element geselecteerd. Sleep om het te verplaatsen; Delete verwijdert het; Ctrl+D kopieert het. | {count} elementen geselecteerd. Sleep om ze te verplaatsen; Delete verwijdert ze; Ctrl+D kopieert ze.',
    sharedElement:
      'Dit element wordt gedeeld met andere op de pagina en kan dus niet afzonderlijk worden gewijzigd.',
    pinnedText:
      'Deze tekst kan niet afzonderlijk worden verplaatst of gekopieerd: de woorden erna beginnen waar hij eindigt. Verwijderen kan wel.',
    fixedElement:
      'Dit element kan niet afzonderlijk worden verplaatst, van grootte veranderd of verwijderd.',
    tooDense:
      'Deze pagina heeft {count} los element — te veel om er één tegelijk uit te kiezen. De rest van Vellumo werkt er gewoon mee. | Deze pagina heeft {count} losse elementen — te veel om er één tegelijk uit te kiezen. De rest van Vellumo werkt er gewoon mee.',
    reading: 'Pagina wordt gelezen…',
    working: 'Bezig…',
    selectHint: 'Klik op een element om het te selecteren. Shift-klik voegt toe en haalt weg.',
    undo: 'Ongedaan maken',
  },
}

export default objectTexts
