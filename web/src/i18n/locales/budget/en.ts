/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'This document is too large to go through at once: {megabytes} MB in {count} object, and the program reads at most {limit} objects of a document this size within the memory it allows itself. | This document is too large to go through at once: {megabytes} MB in {count} objects, and the program reads at most {limit} objects of a document this size within the memory it allows itself.',
  },
}

export default budgetTexts
