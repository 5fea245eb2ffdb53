/** Texts of editing page text: paragraphs found, room left, what leaves the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'Could not tell which paragraph that is. Try selecting somewhere in the middle of it.',
    paragraphTooLong:
      'This no longer fits the space the paragraph had — it needs {lines} more line. Shorten it, or the extra will run past where the paragraph ended. | This no longer fits the space the paragraph had — it needs {lines} more lines. Shorten it, or the extra will run past where the paragraph ended.',
    editRemovesWords:
      'When you save, the old words are taken out of the page and the new text is set where they were.',
    coverKeepsPicture:
      "Part of what lies under the new text is a picture inside the page's content: it cannot be taken out and stays in the file beneath the new text.",
    coverKeepsText:
      'Some of the old words cannot be taken out of the page (their font gives no widths, or they belong to a drawing used elsewhere): they stay in the file beneath the new text.',
  },
}

export default paragraphTexts
