/**
 * Texts of the viewer's fillable fields and XFA forms. Each language's
 * catalogue spreads its own copy into its sections.
 */
const formTexts = {
  viewer: {
    selectOption: '-- Επιλογή --',
    signHere: 'Υπογράψτε εδώ',
    calculationsNotWorkedOut:
      'Ορισμένα σύνολα αυτής της φόρμας υπολογίζονται από σενάρια που το Vellumo δεν εκτελεί, οπότε δεν ενημερώνονται εδώ. Ελέγξτε τα πριν βασιστείτε σε αυτά.',
    dismissNotice: 'Κλείσιμο',
  },
  xfa: {
    viewingNotice:
      'Αυτή είναι μια φόρμα Adobe XFA. Μπορείτε να τη διαβάσετε, να τη συμπληρώσετε, να την αποθηκεύσετε και να την εκτυπώσετε, αλλά τα εργαλεία σχολιασμού, επεξεργασίας και σελίδων δεν ισχύουν για αυτό το είδος εγγράφου.',
    computesValuesNotice:
      'Αυτή η φόρμα υπολογίζει μόνη της ορισμένες τιμές — ένα σύνολο, έναν φόρο, μια ημερομηνία λήξης. Το Vellumo δεν μπορεί να το κάνει, οπότε αυτά τα πεδία μένουν ως έχουν. Ελέγξτε τα πριν τη στείλετε.',
    noPagesToPrint: 'Αυτή η φόρμα δεν έδωσε σελίδες για εκτύπωση.',
  },
}

export default formTexts
