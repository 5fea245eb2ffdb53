/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere: 'Kon niet bepalen welke alinea dit is. Selecteer iets in het midden ervan.',
    paragraphTooLong:
      'Dit past niet meer in de ruimte van de alinea: er zijn {lines} regel meer nodig. Maak het korter, anders loopt de rest voorbij het einde van de alinea. | Dit past niet meer in de ruimte van de alinea: er zijn {lines} regels meer nodig. Maak het korter, anders loopt de rest voorbij het einde van de alinea.',
    editKeepsWords:
      'De oude woorden blijven in het bestand staan voor kopiëren en zoeken. Gebruik redactie (zwartlakken) om ze te verwijderen.',
  },
}

export default paragraphTexts
