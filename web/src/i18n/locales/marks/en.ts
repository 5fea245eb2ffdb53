/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    placeStamp:
      'Press on the page where the signature goes, or move it with the arrow keys and press Enter. Escape cancels.',
    authorLabel: 'Your name on marks',
    authorHint:
      'Other programs list it as the author of the marks you make. Leave it empty to give none.',
    changedElsewhere:
      'Another program changed or deleted {count} mark of this document since it was saved here. Its changes are kept. | Another program changed or deleted {count} marks of this document since it was saved here. Its changes are kept.',
  },
}

export default markTexts
