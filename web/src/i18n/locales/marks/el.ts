/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    stampCorner: 'Πού στη σελίδα',
    corner_topLeft: 'Πάνω αριστερά',
    corner_topRight: 'Πάνω δεξιά',
    corner_bottomLeft: 'Κάτω αριστερά',
    corner_bottomRight: 'Κάτω δεξιά',
    authorLabel: 'Το όνομά σας στις σημάνσεις',
    authorHint:
      'Άλλα προγράμματα το εμφανίζουν ως συντάκτη των σημάνσεων που κάνετε. Αφήστε το κενό για να μη δοθεί όνομα.',
    changedElsewhere:
      'Ένα άλλο πρόγραμμα άλλαξε ή διέγραψε {count} σήμανση αυτού του εγγράφου από τότε που αποθηκεύτηκε εδώ. Οι αλλαγές του διατηρούνται. | Ένα άλλο πρόγραμμα άλλαξε ή διέγραψε {count} σημάνσεις αυτού του εγγράφου από τότε που αποθηκεύτηκε εδώ. Οι αλλαγές του διατηρούνται.',
  },
}

export default markTexts
