/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    changedElsewhere:
      'Ένα άλλο πρόγραμμα άλλαξε ή διέγραψε {count} σήμανση αυτού του εγγράφου από τότε που αποθηκεύτηκε εδώ. Οι αλλαγές του διατηρούνται. | Ένα άλλο πρόγραμμα άλλαξε ή διέγραψε {count} σημάνσεις αυτού του εγγράφου από τότε που αποθηκεύτηκε εδώ. Οι αλλαγές του διατηρούνται.',
  },
}

export default markTexts
