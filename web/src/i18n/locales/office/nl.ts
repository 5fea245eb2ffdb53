const officeTexts = {
  share: {
    banner: {
      connected: 'Verbonden met {office} als {name}',
      hostingNamed: 'Host van {office}',
      hosting: 'Host van het kantoor',
      computers: 'Geen computers verbonden | 1 computer verbonden | {count} computers verbonden',
      open: 'Kantoor delen openen',
    },
    checkout: {
      editorsOnly:
        "Alleen bewerkers kunnen de pagina's van kantoordocumenten wijzigen. Uw wijziging is ongedaan gemaakt; gebruik Opslaan als om een eigen kopie te houden die u kunt wijzigen.",
      busy: "{name} wijzigt op dit moment de pagina's van dit document. U kunt het lezen tot er is opgeslagen.",
      newer:
        'Er staat een nieuwere versie van dit document in het kantoor. Het is opnieuw geopend; breng uw wijziging opnieuw aan.',
      newerBy:
        '{name} heeft een nieuwere versie van dit document opgeslagen. Het is opnieuw geopend; breng uw wijziging opnieuw aan.',
      lapsed: 'Dit document is niet meer voor u uitgecheckt.',
      mine: "Voor u uitgecheckt om de pagina's te wijzigen. Sla op om het aan het kantoor terug te geven.",
      theirs: "{name} wijzigt de pagina's. U kunt dit document lezen tot er wordt opgeslagen.",
    },
    markup: {
      alreadyShared: 'Uw markeringen staan al in het kantoor: iedereen ziet ze terwijl u ze maakt.',
      busy: '{name} bewerkt dit op dit moment.',
      viewersCannot:
        'Lezers kunnen kantoordocumenten lezen maar niet markeren. Gebruik Opslaan als om een eigen kopie te houden.',
      stale: 'Iemand heeft dit op hetzelfde moment gewijzigd; die versie is bewaard.',
      staleBy: '{name} heeft dit op hetzelfde moment gewijzigd; die versie is bewaard.',
      invalid: 'Die markering kon niet worden gedeeld.',
      tooLarge: 'Dat onderdeel is te groot om met het kantoor te delen.',
    },
    library: {
      tabTooltip: '{path} in de bibliotheek van kantoor {office}',
      editorsOnly:
        'Alleen een bewerker kan documenten in de kantoorbibliotheek toevoegen of vervangen.',
      openFailed: 'Het document kon niet worden geopend: {error}',
      added:
        '{name} staat nu in de bibliotheek van kantoor {office}. Opslaan stuurt het naar het kantoor.',
      addFailed: 'Het document kon niet aan het kantoor worden toegevoegd: {error}',
      saveFailedTitle: 'Niet in het kantoor opgeslagen',
      saveCopyInstead: 'In plaats daarvan een eigen kopie opslaan?',
      saveCopy: 'Kopie opslaan…',
      changedWhileEditing:
        '{name} is in het kantoor gewijzigd terwijl u niet-opgeslagen wijzigingen hebt. Opslaan wordt nu geweigerd; sla een eigen kopie op om uw werk te houden.',
      changedWhileEditingBy:
        '{by} heeft een nieuwe versie van {name} opgeslagen terwijl u niet-opgeslagen wijzigingen hebt. Opslaan wordt nu geweigerd; sla een eigen kopie op om uw werk te houden.',
      stale: 'Iemand heeft dit document op {when} op de host gewijzigd, nadat u het had geopend.',
      staleBy:
        '{name} heeft op {when} een nieuwere versie van dit document opgeslagen, nadat u het had geopend.',
      notFound: 'Dat document staat niet meer in de kantoorbibliotheek.',
      missing: 'De map {folder} van de kantoorbibliotheek is er niet. Is de schijf aangesloten?',
      none: 'De host heeft nog geen map gekozen om als kantoorbibliotheek te delen.',
      notPdf: 'Alleen PDF-documenten kunnen in de kantoorbibliotheek.',
      otherOffice:
        'Dit document komt uit kantoor {office}, niet uit het kantoor waarmee deze computer nu verbonden is, en is daarom niet verstuurd.',
    },
    history: {
      copyName: '{name} (versie {version}).pdf',
      gone: 'Versie {version} wordt niet meer bewaard.',
    },
    forms: {
      heldBy: '{name} vult dit veld in.',
    },
  },
}

export default officeTexts
