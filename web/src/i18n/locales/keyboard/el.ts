import type keyboardTexts from './en'

const texts: typeof keyboardTexts = {
  menu: {
    menuBar: 'Γραμμή μενού',
    needsDocument: 'Ανοίξτε πρώτα ένα έγγραφο',
    nextTab: 'Επόμενη καρτέλα',
    previousTab: 'Προηγούμενη καρτέλα',
    keyCtrl: 'Ctrl',
    keyShift: 'Shift',
    keyAlt: 'Alt',
    keyDel: 'Del',
    documentationTitle: 'Τεκμηρίωση',
    documentationNotOpened:
      'Δεν ήταν δυνατή η εκκίνηση προγράμματος περιήγησης για την εμφάνιση της τεκμηρίωσης. Ανοίξτε αυτή τη διεύθυνση σε ένα πρόγραμμα περιήγησης:\n{url}',
  },
  toolbar: {
    toolSettings: 'Ρυθμίσεις εργαλείου',
  },
  header: {
    documentTabs: 'Ανοιχτά έγγραφα',
  },
}

export default texts
