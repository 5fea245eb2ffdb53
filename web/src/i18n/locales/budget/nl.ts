/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'Dit document is te groot om in één keer te doorlopen: {megabytes} MB in {count} object, en het programma leest van een document van deze grootte hoogstens {limit} objecten binnen het geheugen dat het zich toestaat. | Dit document is te groot om in één keer te doorlopen: {megabytes} MB in {count} objecten, en het programma leest van een document van deze grootte hoogstens {limit} objecten binnen het geheugen dat het zich toestaat.',
    tooSlow:
      'Het doorlopen van dit document van {megabytes} MB duurde langer dan de {seconds} seconde die het programma zich toestaat, en is gestopt. | Het doorlopen van dit document van {megabytes} MB duurde langer dan de {seconds} seconden die het programma zich toestaat, en is gestopt.',
    tooMuchMemory:
      'Het doorlopen van dit document van {megabytes} MB vraagt meer dan de {limit} MB geheugen die het programma zich toestaat, en is gestopt.',
  },
}

export default budgetTexts
