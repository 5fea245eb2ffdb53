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
}

export default layerTexts
