/**
 * The question before a save replaces a file its owner marked read-only, and the
 * one when the words a person replaced could not be taken out of the file.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '‘{name}’ is alleen-lezen. Toch vervangen door deze opslag?',
      title: 'Alleen-lezenbestand',
      replace: 'Vervangen',
      keep: 'Bestand houden',
    },
    coveredText: {
      title: 'Vervangen woorden nog in het bestand',
      question:
        'De woorden die u hebt vervangen konden niet uit het bestand worden gehaald. Nu opgeslagen blijven ze onder hun afdekking leesbaar bij kopiëren, zoeken en voor schermlezers. Toch opslaan, of het document laten zoals het is, niet opgeslagen?',
      saveAnyway: 'Toch opslaan',
      keep: 'Niet opslaan',
      notSaved:
        'De woorden die u hebt vervangen konden niet uit het bestand worden gehaald, dus er is niets geschreven. Het document blijft zoals het is.',
    },
  },
}

export default savingTexts
