/** Texts of the annotation tools: stamps, links, redaction and crop marks, measuring and signatures. */
const toolTexts = {
  viewer: {
    selectStamp: 'Επιλογή σφραγίδας',
    yourStamps: 'Οι σφραγίδες σας',
    removeStamp: 'Αφαίρεση σφραγίδας',
    customStamp: 'Προσαρμοσμένη…',
    createCustomStamp: 'Δημιουργία προσαρμοσμένης σφραγίδας',
    customStampTextLabel: 'Κείμενο (δέχεται πολλές γραμμές):',
    customStampPlaceholder: 'Εισαγάγετε το κείμενο της σφραγίδας…\nΠατήστε Enter για νέα γραμμή',
    customStampColorLabel: 'Χρώμα:',
    back: 'Πίσω',
    createStamp: 'Δημιουργία σφραγίδας',
    enterUrl: 'Εισαγάγετε URL:',
    addLink: 'Προσθήκη συνδέσμου',
    linkRefused:
      'Σύνδεσμοι επιτρέπονται μόνο προς διευθύνσεις ιστού (http, https) και email (mailto) χωρίς κενά.',
    redactionNotice:
      'Τα σημάδια απόκρυψης καλύπτουν το περιεχόμενο μόνο στην οθόνη. Παραμένει στο αρχείο μέχρι να εφαρμόσετε τις αποκρύψεις.',
    cropHint: 'Σύρετε τις άκρες για να ορίσετε την περιοχή περικοπής',
    cropThisPage: 'Περικοπή αυτής της σελίδας',
    cropAllPages: 'Περικοπή όλων των σελίδων',
    cropArea: 'Περιοχή περικοπής (τα βέλη τη μετακινούν, με Shift κατά 10)',
    cropHandle: 'Άκρη περικοπής (τα βέλη τη μετακινούν, με Shift κατά 10)',
    editComment: 'Επεξεργασία σχολίου',
    addComment: 'Προσθήκη σχολίου',
    addNote: 'Προσθήκη σημείωσης',
    stickyNoteHint:
      'Αυτοκόλλητη σημείωση — κάντε κλικ οπουδήποτε για να τοποθετήσετε σημείωση χωρίς επιλογή κειμένου.',
    commentPlaceholder: 'Εισαγάγετε το σχόλιό σας…',
    ctrlEnterToSave: 'Ctrl+Enter για αποθήκευση',
    update: 'Ενημέρωση',
    viewComment: 'Προβολή σχολίου',
  },
  sections: {
    measure: {
      scaleTitle: 'Κλίμακα μέτρησης',
      current: 'Σε χρήση: {scale}',
      preset: 'Μια τυπική κλίμακα',
      custom: 'Μια δική μου κλίμακα',
      onPaper: 'Στο χαρτί',
      onPaperEquals: 'στο χαρτί αντιστοιχούν σε',
      inReality: 'Στην πραγματικότητα',
      drawToCalibrate: 'Σχεδίαση γραμμής για βαθμονόμηση…',
      calibrateHint:
        'Σχεδιάστε κατά μήκος μιας γνωστής διάστασης, π.χ. ενός τοίχου 4,5 m. Ιδανικό για σαρωμένα σχέδια.',
      calibrateStart: 'Σύρετε μια γραμμή κατά μήκος κάποιου αντικειμένου γνωστού μήκους.',
      calibrateAsk: 'Πόσο είναι στην πραγματικότητα το μήκος της γραμμής που σχεδιάσατε;',
      knownLength: 'Πραγματικό μήκος',
      note: 'Κάθε μέτρηση κρατά την κλίμακα με την οποία έγινε· η αλλαγή κλίμακας επηρεάζει μόνο τις νέες.',
      useScale: 'Χρήση αυτής της κλίμακας',
    },
    signature: {
      title: 'Υπογραφές',
      draw: 'Σχεδίαση',
      type: 'Πληκτρολόγηση',
      upload: 'Εισαγωγή',
      savedCount: 'Αποθηκευμένες ({count})',
      nameLabel: 'Όνομα υπογραφής (προαιρετικό)',
      namePlaceholder: 'Η υπογραφή μου',
      defaultName: 'Υπογραφή {n}',
      typeNameLabel: 'Πληκτρολογήστε το όνομά σας',
      typePlaceholder: 'Μαρία Παπαδοπούλου',
      typeHint: 'Πληκτρολογήστε το όνομά σας παραπάνω για να δείτε στυλ',
      saveSignature: 'Αποθήκευση υπογραφής',
      uploadHint:
        'Εισαγωγή εικόνας υπογραφής από αρχείο (PNG, JPG, GIF — ένα PNG με διαφανές φόντο λειτουργεί καλύτερα)',
      removeBackground: 'Αφαίρεση λευκού φόντου',
      chooseImage: 'Επιλογή εικόνας…',
      emptyMessage:
        'Δεν υπάρχουν αποθηκευμένες υπογραφές. Σχεδιάστε ή πληκτρολογήστε μία για να ξεκινήσετε!',
      use: 'Χρήση',
      unreadablePicture:
        'Αυτή η εικόνα δεν μπορεί να διαβαστεί. Χρησιμοποιήστε αρχείο PNG, JPEG, GIF, BMP ή WebP.',
      saveFailed:
        'Οι υπογραφές δεν αποθηκεύτηκαν· η αλλαγή ισχύει μόνο μέχρι να κλείσει το πρόγραμμα.',
    },
  },
}

export default toolTexts
