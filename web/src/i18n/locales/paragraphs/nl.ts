/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere: 'Kon niet bepalen welke alinea dit is. Selecteer iets in het midden ervan.',
    paragraphTooLong:
      'Dit past niet meer in de ruimte van de alinea: er zijn {lines} regel meer nodig. Maak het korter, anders loopt de rest voorbij het einde van de alinea. | Dit past niet meer in de ruimte van de alinea: er zijn {lines} regels meer nodig. Maak het korter, anders loopt de rest voorbij het einde van de alinea.',
    editRemovesWords:
      'Bij het opslaan worden de oude woorden uit de pagina gehaald en staat de nieuwe tekst op hun plaats.',
    coverKeepsPicture:
      'Onder de nieuwe tekst ligt een afbeelding in de inhoud van de pagina: die kan niet worden verwijderd en blijft onder de nieuwe tekst in het bestand.',
    coverKeepsText:
      'Sommige oude woorden kunnen niet uit de pagina worden gehaald (hun lettertype geeft geen breedtes, of ze horen bij een tekening die elders ook wordt gebruikt): ze blijven onder de nieuwe tekst in het bestand.',
  },
}

export default paragraphTexts
