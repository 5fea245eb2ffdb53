/**
 * The refusals of a command that goes through a whole document: one too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'This document is too large to go through at once: {megabytes} MB in {count} object, and the program reads at most {limit} objects of a document this size within the memory it allows itself. | This document is too large to go through at once: {megabytes} MB in {count} objects, and the program reads at most {limit} objects of a document this size within the memory it allows itself.',
    tooSlow:
      'Going through this document of {megabytes} MB took longer than the {seconds} second the program allows itself, and was stopped. | Going through this document of {megabytes} MB took longer than the {seconds} seconds the program allows itself, and was stopped.',
    tooMuchMemory:
      'Going through this document of {megabytes} MB needs more than the {limit} MB of memory the program allows itself, and was stopped.',
  },
}

export default budgetTexts
