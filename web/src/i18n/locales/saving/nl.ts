/**
 * The question before a save replaces a file its owner marked read-only.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '‘{name}’ is alleen-lezen. Toch vervangen door deze opslag?',
      title: 'Alleen-lezenbestand',
      replace: 'Vervangen',
      keep: 'Bestand houden',
    },
  },
}

export default savingTexts
