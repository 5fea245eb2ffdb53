/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'Αυτό το έγγραφο είναι πολύ μεγάλο για να διατρεχθεί με μιας: {megabytes} MB σε {count} αντικείμενο, και το πρόγραμμα διαβάζει το πολύ {limit} αντικείμενα ενός εγγράφου αυτού του μεγέθους με τη μνήμη που επιτρέπει στον εαυτό του. | Αυτό το έγγραφο είναι πολύ μεγάλο για να διατρεχθεί με μιας: {megabytes} MB σε {count} αντικείμενα, και το πρόγραμμα διαβάζει το πολύ {limit} αντικείμενα ενός εγγράφου αυτού του μεγέθους με τη μνήμη που επιτρέπει στον εαυτό του.',
  },
}

export default budgetTexts
