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
  },
}

export default layerTexts
