/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'Dit document is te groot om in één keer te doorlopen: {megabytes} MB in {count} object, en het programma leest van een document van deze grootte hoogstens {limit} objecten binnen het geheugen dat het zich toestaat. | Dit document is te groot om in één keer te doorlopen: {megabytes} MB in {count} objecten, en het programma leest van een document van deze grootte hoogstens {limit} objecten binnen het geheugen dat het zich toestaat.',
  },
}

export default budgetTexts
