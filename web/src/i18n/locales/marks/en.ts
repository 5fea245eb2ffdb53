/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    stampCorner: 'Where on the page',
    corner_topLeft: 'Top left',
    corner_topRight: 'Top right',
    corner_bottomLeft: 'Bottom left',
    corner_bottomRight: 'Bottom right',
    authorLabel: 'Your name on marks',
    authorHint:
      'Other programs list it as the author of the marks you make. Leave it empty to give none.',
    changedElsewhere:
      'Another program changed or deleted {count} mark of this document since it was saved here. Its changes are kept. | Another program changed or deleted {count} marks of this document since it was saved here. Its changes are kept.',
  },
}

export default markTexts
