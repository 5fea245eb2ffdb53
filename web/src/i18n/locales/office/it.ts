const officeTexts = {
  share: {
    banner: {
      connected: 'Connesso a {office} come {name}',
      hostingNamed: 'Host di {office}',
      hosting: "Host dell'ufficio",
      computers: 'Nessun computer connesso | 1 computer connesso | {count} computer connessi',
      open: 'Apri Condivisione in ufficio',
    },
    checkout: {
      editorsOnly:
        "Solo gli editor possono modificare le pagine dei documenti dell'ufficio. La modifica è stata annullata; usa Salva con nome per tenere una copia tua da modificare.",
      busy: '{name} sta modificando le pagine di questo documento in questo momento. Puoi leggerlo finché non salva.',
      newer:
        "Nell'ufficio c'è una versione più recente di questo documento. È stato riaperto; ripeti la modifica.",
      newerBy:
        '{name} ha salvato una versione più recente di questo documento. È stato riaperto; ripeti la modifica.',
      lapsed: 'Questo documento non è più riservato a te.',
      mine: "Riservato a te per modificare le pagine. Salva per restituirlo all'ufficio.",
      theirs: '{name} sta modificando le pagine. Puoi leggere questo documento finché non salva.',
    },
    markup: {
      alreadyShared: "Le tue annotazioni sono già nell'ufficio: tutti le vedono mentre le fai.",
      busy: '{name} sta modificando questo elemento in questo momento.',
      viewersCannot:
        "I lettori possono leggere i documenti dell'ufficio ma non annotarli. Usa Salva con nome per tenere una copia tua.",
      stale:
        'Qualcuno ha modificato questo elemento nello stesso momento; è stata mantenuta la sua versione.',
      staleBy:
        '{name} ha modificato questo elemento nello stesso momento; è stata mantenuta la sua versione.',
      invalid: 'Non è stato possibile condividere questa annotazione.',
      tooLarge: "Questo elemento è troppo grande per condividerlo con l'ufficio.",
    },
    library: {
      tabTooltip: "{path} nella libreria dell'ufficio {office}",
      editorsOnly:
        "Solo un editor può aggiungere o sostituire documenti nella libreria dell'ufficio.",
      openFailed: 'Impossibile aprire il documento: {error}',
      added: "{name} è ora nella libreria dell'ufficio {office}. Salvandolo lo invii all'ufficio.",
      addFailed: "Impossibile aggiungere il documento all'ufficio: {error}",
      saveFailedTitle: "Non salvato nell'ufficio",
      saveCopyInstead: 'Salvare invece una copia tua?',
      saveCopy: 'Salva una copia…',
      changedWhileEditing:
        "{name} è stato modificato nell'ufficio mentre hai modifiche non salvate. Un salvataggio ora verrà rifiutato; salva una copia tua per non perdere il lavoro.",
      changedWhileEditingBy:
        '{by} ha salvato una nuova versione di {name} mentre hai modifiche non salvate. Un salvataggio ora verrà rifiutato; salva una copia tua per non perdere il lavoro.',
      stale: "Qualcuno ha modificato questo documento sull'host il {when}, dopo che lo hai aperto.",
      staleBy:
        '{name} ha salvato una versione più recente di questo documento il {when}, dopo che lo hai aperto.',
      notFound: "Questo documento non è più nella libreria dell'ufficio.",
      missing: "La cartella {folder} della libreria dell'ufficio non c'è. L'unità è collegata?",
      none: "L'host non ha ancora scelto una cartella da condividere come libreria dell'ufficio.",
      notPdf: "Nella libreria dell'ufficio si possono mettere solo documenti PDF.",
      otherOffice:
        "Questo documento proviene dall'ufficio {office}, non dall'ufficio a cui questo computer è collegato ora, quindi non è stato inviato.",
    },
    history: {
      copyName: '{name} (versione {version}).pdf',
      gone: 'La versione {version} non è più conservata.',
    },
    forms: {
      heldBy: '{name} sta compilando questo campo.',
    },
  },
}

export default officeTexts
