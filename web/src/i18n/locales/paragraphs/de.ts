/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'Es ließ sich nicht erkennen, welcher Absatz gemeint ist. Markieren Sie etwas in seiner Mitte.',
    paragraphTooLong:
      'Das passt nicht mehr in den Platz des Absatzes – es braucht {lines} Zeile mehr. Kürzen Sie den Text, sonst läuft der Rest über das Ende des Absatzes hinaus. | Das passt nicht mehr in den Platz des Absatzes – es braucht {lines} Zeilen mehr. Kürzen Sie den Text, sonst läuft der Rest über das Ende des Absatzes hinaus.',
    editRemovesWords:
      'Beim Speichern werden die alten Wörter aus der Seite entfernt; der neue Text steht an ihrer Stelle.',
    coverKeepsPicture:
      'Unter dem neuen Text liegt ein Bild im Inhalt der Seite: Es lässt sich nicht entfernen und bleibt unter dem neuen Text in der Datei.',
    coverKeepsText:
      'Einige der alten Wörter lassen sich nicht aus der Seite entfernen (ihre Schrift nennt keine Breiten, oder sie gehören zu einer anderswo verwendeten Zeichnung): Sie bleiben unter dem neuen Text in der Datei.',
  },
}

export default paragraphTexts
