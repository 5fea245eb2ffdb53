/**
 * Texts of the viewer's layers: the text context menu, copying and links.
 * Each language's catalogue spreads its own copy into its sections.
 */
const layerTexts = {
  viewer: {
    selectedText: 'Geselecteerde tekst',
    edit: 'Bewerken',
    editTextHint: 'Vervangen door een bewerkbaar tekstveld',
    editParagraph: 'Hele alinea bewerken',
    editParagraphHint:
      'Vervangt de hele alinea, zodat wat u typt opnieuw afbreekt in plaats van over de marge te lopen.',
    commentAction: 'Opmerking',
    commentActionHint: 'Een opmerking toevoegen',
    copyToClipboard: 'Naar klembord kopiëren',
    notYet: 'Nog niet beschikbaar in deze versie van Vellumo.',
    copy: 'Kopiëren',
    cut: 'Knippen',
    paste: 'Plakken',
    duplicate: 'Dupliceren',
    color: 'Kleur',
    applyToAllPages: "Op alle pagina's toepassen",
    opacity: 'Dekking',
  },
  clipboard: {
    itemsCount: 'Klembord ({count})',
    clearAll: 'Alles wissen',
    empty: 'Geen items op het klembord',
    emptyHint: 'Selecteer tekst en kies "Naar klembord kopiëren" in het contextmenu',
    typeText: 'Tekst',
    typeAnnotation: 'Aantekening',
    copyToSystem: 'Naar systeemklembord kopiëren',
    justNow: 'Zojuist',
    minutesAgo: '{count} min geleden',
    hoursAgo: '{count} u geleden',
    daysAgo: '{count} d geleden',
  },
}

export default layerTexts
