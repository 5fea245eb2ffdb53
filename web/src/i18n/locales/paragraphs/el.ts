/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere:
      'Δεν ήταν δυνατό να βρεθεί ποια παράγραφος είναι. Δοκιμάστε να επιλέξετε κάπου στη μέση της.',
    paragraphTooLong:
      'Το κείμενο δεν χωρά πια στον χώρο της παραγράφου — χρειάζεται {lines} γραμμή(-ές) ακόμη. Συντομεύστε το, αλλιώς το επιπλέον θα περάσει πέρα από το τέλος της παραγράφου.',
    editKeepsWords:
      'Οι παλιές λέξεις μένουν στο αρχείο για αντιγραφή και αναζήτηση. Για να αφαιρεθούν, χρησιμοποιήστε τη διαγραφή (απόκρυψη).',
  },
}

export default paragraphTexts
