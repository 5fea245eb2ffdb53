/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'Es ließ sich nicht erkennen, welcher Absatz gemeint ist. Markieren Sie etwas in seiner Mitte.',
    paragraphTooLong:
      'Das passt nicht mehr in den Platz des Absatzes – es braucht {lines} Zeile mehr. Kürzen Sie den Text, sonst läuft der Rest über das Ende des Absatzes hinaus. | Das passt nicht mehr in den Platz des Absatzes – es braucht {lines} Zeilen mehr. Kürzen Sie den Text, sonst läuft der Rest über das Ende des Absatzes hinaus.',
    editKeepsWords:
      'Die alten Wörter bleiben zum Kopieren und Suchen in der Datei. Um sie zu entfernen, schwärzen Sie sie.',
  },
}

export default paragraphTexts
