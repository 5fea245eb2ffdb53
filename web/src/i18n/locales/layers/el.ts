/**
 * Texts of the viewer's layers: the text context menu, copying and links.
 * Each language's catalogue spreads its own copy into its sections.
 */
const layerTexts = {
  viewer: {
    selectedText: 'Επιλεγμένο κείμενο',
    edit: 'Επεξεργασία',
    editTextHint: 'Αντικατάσταση με επεξεργάσιμο πεδίο κειμένου',
    editParagraph: 'Επεξεργασία ολόκληρης παραγράφου',
    editParagraphHint:
      'Αντικαθιστά ολόκληρη την παράγραφο, ώστε ό,τι πληκτρολογείτε να αναδιατάσσεται αντί να ξεπερνά το περιθώριο.',
    commentAction: 'Σχόλιο',
    commentActionHint: 'Προσθήκη σημείωσης σχολίου',
    copyToClipboard: 'Αντιγραφή στο πρόχειρο',
    notYet: 'Δεν είναι ακόμη διαθέσιμο σε αυτή την έκδοση του Vellumo.',
    copy: 'Αντιγραφή',
    cut: 'Αποκοπή',
    paste: 'Επικόλληση',
    duplicate: 'Διπλότυπο',
    color: 'Χρώμα',
    applyToAllPages: 'Εφαρμογή σε όλες τις σελίδες',
    opacity: 'Αδιαφάνεια',
  },
  clipboard: {
    itemsCount: 'Πρόχειρο ({count})',
    clearAll: 'Εκκαθάριση όλων',
    empty: 'Δεν υπάρχουν στοιχεία στο πρόχειρο',
    emptyHint:
      'Επιλέξτε κείμενο και χρησιμοποιήστε «Αντιγραφή στο πρόχειρο» από το μενού περιβάλλοντος',
    typeText: 'Κείμενο',
    typeAnnotation: 'Σχολιασμός',
    copyToSystem: 'Αντιγραφή στο πρόχειρο συστήματος',
    justNow: 'Μόλις τώρα',
    minutesAgo: 'πριν {count} λ.',
    hoursAgo: 'πριν {count} ώ.',
    daysAgo: 'πριν {count} ημ.',
  },
}

export default layerTexts
