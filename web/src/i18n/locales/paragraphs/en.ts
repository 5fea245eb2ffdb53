/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'Could not tell which paragraph that is. Try selecting somewhere in the middle of it.',
    paragraphTooLong:
      'This no longer fits the space the paragraph had — it needs {lines} more line. Shorten it, or the extra will run past where the paragraph ended. | This no longer fits the space the paragraph had — it needs {lines} more lines. Shorten it, or the extra will run past where the paragraph ended.',
    editKeepsWords:
      'The old words stay in the file for copying and search. To remove them, use redaction.',
  },
}

export default paragraphTexts
