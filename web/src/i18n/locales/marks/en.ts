/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    changedElsewhere:
      'Another program changed or deleted {count} mark of this document since it was saved here. Its changes are kept. | Another program changed or deleted {count} marks of this document since it was saved here. Its changes are kept.',
  },
}

export default markTexts
