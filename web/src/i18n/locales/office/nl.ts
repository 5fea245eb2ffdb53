const officeTexts = {
  share: {
    title: 'Kantoor delen',
    tabDesk: 'Verbinden met een kantoor',
    tabHost: 'Hosten vanaf deze computer',
    desk: {
      roleChanged: 'Je rol in {office} is nu {role}.',
      connectedTo: 'Verbonden met {office}',
      signedInAs: 'Aangemeld als {name} ({role})',
      disconnect: 'Verbinding verbreken',
      intro:
        'Maak verbinding met de computer die uw kantoor host. Koppel deze computer één keer met de code die de host toont en meld u daarna aan met uw naam en wachtwoord.',
      pairedHeading: 'Kantoren waarmee deze computer gekoppeld is',
      signIn: 'Aanmelden',
      forget: 'Dit kantoor vergeten',
      login: 'Naam',
      password: 'Wachtwoord',
      connecting: 'Verbinden…',
      connect: 'Verbinden',
      forgetConfirm:
        '{office} vergeten? U hebt een nieuwe code van de host nodig om opnieuw te koppelen.',
      pairHeading: 'Koppelen met een kantoor',
      pairIntro:
        'Open op de hostcomputer Kantoor delen en kies Een computer toevoegen. Zoek dan hier de host en typ de code die hij toont.',
      look: 'Zoeken op het netwerk',
      looking: 'Zoeken…',
      byAddress: 'Koppelen via adres',
      noneFound:
        'Er is geen kantoor gevonden. Controleer of de host deelt, of koppel via het adres.',
      addressPlaceholder: 'Het adres van de host, bijv. 192.168.1.10',
      codePlaceholder: 'XXXX-XXXX',
      pair: 'Koppelen',
      checkFingerprint: 'Het scherm van de host hoort de vingerafdruk {fingerprint} te tonen.',
    },
    pair: {
      notPairing:
        'Die computer is niet klaar om te koppelen. Kies op de host eerst Een computer toevoegen.',
      expired: 'Die code is verlopen. Vraag de host om een nieuwe.',
      incorrect: 'Die code klopt niet. Resterende pogingen: {count}.',
      impostor:
        'De computer die antwoordde kon niet bewijzen dat hij de computer is die de code toont. Ga op dit netwerk niet verder.',
    },
    signIn: {
      throttled:
        'Te veel aanmeldpogingen. Wacht {count} seconde en probeer het opnieuw. | Te veel aanmeldpogingen. Wacht {count} seconden en probeer het opnieuw.',
      notPaired: 'Deze computer is niet meer gekoppeld met het kantoor. Koppel hem opnieuw.',
      wrongPassword: 'Die naam en dat wachtwoord horen bij geen actief account.',
      noAccounts:
        'Nog niemand heeft een account in dit kantoor. Open op de host Kantoor delen, voeg een persoon toe en meld u dan hier aan.',
      full: 'Er is al {count} computer met dit kantoor verbonden. Probeer het opnieuw als die de verbinding verbreekt. | Er zijn al {count} computers met dit kantoor verbonden. Probeer het opnieuw als er een de verbinding verbreekt.',
    },
    denied: {
      deviceRevoked:
        'De koppeling van deze computer met het kantoor is ingetrokken. Koppel hem opnieuw vanaf de host.',
      accountGone: 'Uw account in dit kantoor is geschorst of verwijderd.',
    },
    err: {
      protocol:
        'Op de host draait een andere versie van Vellumo (protocol {theirs}, deze kopie spreekt {ours}). Breng beide naar dezelfde versie.',
      connection: 'De verbinding met de host is mislukt: {detail}',
      internal: 'Er ging iets mis: {detail}',
      linkLocal:
        'Die computer bood alleen een adres aan dat hiervandaan niet bereikbaar is. Controleer of beide computers op hetzelfde netwerk zitten.',
      noAnswer:
        '{address} antwoordde niet. De computer staat misschien uit, of een firewall blokkeert hem.',
      identityChanged:
        'De computer op {address} is niet de host waarmee deze computer is gekoppeld: zijn identiteit is veranderd. Ga niet verder; vraag het aan wie het kantoor beheert.',
      hostBusy: 'De host is bezig met andere verbindingen. Probeer het zo opnieuw.',
      connectionLost:
        'De verbinding met {host} is verbroken. Maak opnieuw verbinding via Kantoor delen.',
      searchUnavailable:
        'Zoeken op het netwerk is op deze computer niet beschikbaar. Koppel in plaats daarvan via het adres.',
      noAddress:
        'Die computer bood geen adres aan dat deze kan bereiken. Controleer of beide computers op hetzelfde netwerk zitten.',
      hostingHere:
        'Deze computer host een kantoor. Stop met delen voordat u verbinding maakt met een ander.',
      notPaired: 'Deze computer is nog niet met dat kantoor gekoppeld.',
      hostNotFound:
        'De host van dat kantoor is niet op het netwerk gevonden. Controleer of hij aanstaat en deelt.',
      notConnected: 'Deze computer is niet met een kantoor verbonden.',
      connectedElsewhere:
        'Deze computer is met een ander kantoor verbonden. Verbreek die verbinding voordat u host.',
      notHosting: 'Deze computer deelt niet.',
      tooLong:
        'Die naam is te lang voor het kantoor: hoogstens {count} byte. | Die naam is te lang voor het kantoor: hoogstens {count} bytes.',
    },
    host: {
      intro:
        'Deze computer houdt het kantoor bij: de personen, de gekoppelde computers en de gedeelde documenten. Andere computers verbinden er versleuteld mee via het kantoornetwerk.',
      officeName: 'Naam van het kantoor',
      library: 'Map van de kantoorbibliotheek',
      noLibrary:
        'Er wordt nog geen map gedeeld. Elke pdf in de gekozen map, ook in de submappen, wordt een document van het kantoor.',
      changeLibrary: 'Wijzigen…',
      chooseLibrary: 'Map kiezen…',
      chooseLibraryTitle: 'Kies de map die met het kantoor wordt gedeeld',
      stopLibrary: 'Map niet meer delen',
      sharing: 'Gedeeld op het netwerk',
      fingerprint: 'Vingerafdruk {fingerprint}',
      stop: 'Stoppen met delen',
      codeIntro: 'Typ op de andere computer deze code:',
      codeExpires: 'Verloopt over {time}',
      addComputer: 'Een computer toevoegen',
      connectedHeading: 'Nu verbonden ({count})',
      nobodyConnected: 'Niemand is verbonden.',
      start: 'Beginnen met delen',
      disconnectFirst: 'Verbreek eerst de verbinding met het andere kantoor.',
      noNetwork:
        'Er is geen netwerk gevonden: alleen deze computer kan het kantoor bereiken, op {address}.',
      versionsKept:
        'De bibliotheek bewaart de nieuwste oude versie van elk document. | De bibliotheek bewaart de {count} nieuwste oude versies van elk document.',
      versionsKeptBytes:
        'De bibliotheek bewaart de nieuwste oude versie van elk document, tot {size}. | De bibliotheek bewaart de {count} nieuwste oude versies van elk document, tot {size}.',
      versionsCount: 'Bewaarde oude versies',
      versionsSize: 'Tot (MB)',
      versionsNoSize: 'geen groottegrens',
      versionsKeep: 'Toepassen',
      versionsRange:
        'Bewaar 1 tot {most} oude versies, binnen een grootte boven 0 MB (of zonder groottegrens).',
    },
    people: {
      heading: 'Personen',
      none: 'Nog niemand heeft een account. Voeg de personen toe die zich vanaf andere computers aanmelden.',
      suspended: 'geschorst',
      role: 'Rol',
      resetPassword: 'Wachtwoord opnieuw instellen',
      newPassword: 'Nieuw wachtwoord',
      reinstate: 'Weer toelaten',
      suspend: 'Schorsen',
      remove: 'Verwijderen',
      removeConfirm: '{name} uit het kantoor verwijderen? Deze persoon wordt meteen afgemeld.',
      displayName: 'Volledige naam',
      login: 'Aanmeldnaam',
      password: 'Wachtwoord',
      add: 'Persoon toevoegen',
      nameRequired: 'Een persoon heeft een volledige naam en een aanmeldnaam nodig.',
      loginTaken: 'Iemand meldt zich al aan als {login}.',
      passwordShort:
        'Een wachtwoord heeft minstens {count} teken nodig. | Een wachtwoord heeft minstens {count} tekens nodig.',
      passwordLong:
        'Een wachtwoord mag hoogstens {count} teken hebben. | Een wachtwoord mag hoogstens {count} tekens hebben.',
      notFound: 'Die persoon zit niet meer in het kantoor.',
    },
    devices: {
      heading: 'Gekoppelde computers',
      none: 'Er zijn nog geen computers gekoppeld.',
      paired: 'Gekoppeld op {date}',
      revoke: 'Intrekken',
      revokeConfirm:
        '{name} intrekken? De verbinding wordt meteen verbroken en hij moet opnieuw gekoppeld worden om terug te komen.',
      notFound: 'Die computer is niet meer gekoppeld.',
    },
    banner: {
      notAnswering: '{office} antwoordt niet. Er wordt gewacht…',
      answeringAgain: '{office} antwoordt weer.',
      connected: 'Verbonden met {office} als {name}',
      hostingNamed: 'Host van {office}',
      hosting: 'Host van het kantoor',
      computers: 'Geen computers verbonden | 1 computer verbonden | {count} computers verbonden',
      open: 'Kantoor delen openen',
    },
    checkout: {
      badge: 'Uitgecheckt door {name}',
      editorsOnly:
        "Alleen redacteuren kunnen de pagina's van kantoordocumenten wijzigen. Uw wijziging is ongedaan gemaakt; gebruik Opslaan als om een eigen kopie te houden die u kunt wijzigen.",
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
      title: 'Kantoorbibliotheek',
      titleOf: 'Kantoorbibliotheek: {office}',
      unavailable:
        'Er is geen kantoorbibliotheek om te tonen. Maak verbinding met een kantoor, of kies een map om te delen, in Kantoor delen.',
      openSharing: 'Kantoor delen openen',
      filter: 'Document zoeken',
      refresh: 'Vernieuwen',
      addCurrent: 'Huidig document toevoegen',
      addCurrentHint: 'Open een eigen document om het aan het kantoor toe te voegen.',
      roleEditorLive:
        "Opmerkingen, markeringen en ander commentaar bereiken iedereen terwijl u ze maakt. Opslaan stuurt uw wijzigingen aan pagina's en inhoud als nieuwe versie naar het kantoor, met de markeringen erin; de vorige versie blijft bewaard.",
      roleReviewerLive:
        "Opmerkingen, markeringen en ander commentaar bereiken iedereen terwijl u ze maakt; er valt niets op te slaan. Alleen redacteuren kunnen de pagina's wijzigen; gebruik Opslaan als om een eigen kopie te houden.",
      roleViewer:
        'U kunt kantoordocumenten lezen en afdrukken. Gebruik Opslaan als om een eigen kopie te houden om te markeren.',
      loading: 'Laden…',
      empty: 'De kantoorbibliotheek is leeg.',
      noMatch: 'Geen enkel document komt overeen.',
      openHere: 'Geopend',
      savedBy: 'Opgeslagen door {name}, {when}',
      tabTooltip: '{path} in de bibliotheek van kantoor {office}',
      editorsOnly:
        'Alleen een redacteur kan documenten in de kantoorbibliotheek toevoegen of vervangen.',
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
      diskFull:
        'De schijf met de kantoorbibliotheek is vol. Maak er ruimte op en probeer het opnieuw.',
      otherOffice:
        'Dit document komt uit kantoor {office}, niet uit het kantoor waarmee deze computer nu verbonden is, en is daarom niet verstuurd.',
      tooBroad:
        '{folder} bevat te veel om als kantoorbibliotheek te delen. Kies een map daarbinnen.',
    },
    history: {
      open: 'Geschiedenis',
      title: 'Documentgeschiedenis',
      titleOf: 'Geschiedenis: {name}',
      intro:
        'Alle versies die het kantoor van dit document bewaart. Open een kopie van een ervan om hem te bekijken.',
      introEditor:
        'Alle versies die het kantoor van dit document bewaart. Een herstelde versie wordt weer de huidige, met de markeringen die ze had; de vervangen versie blijft bewaard, zodat ook een herstel ongedaan kan worden gemaakt.',
      version: 'Versie {version}',
      current: 'Huidig',
      by: 'Door {name}',
      kindFound: 'Gevonden in de bibliotheekmap',
      kindAdded: 'Aan de bibliotheek toegevoegd',
      kindSave: 'Opgeslagen',
      kindCheckIn: "Pagina's gewijzigd",
      kindRestore: 'Hersteld uit versie {version}',
      kindDisk: 'Gewijzigd op de hostcomputer',
      notKept: 'Niet meer bewaard: alleen de 20 nieuwste versies worden bewaard.',
      openCopy: 'Kopie openen',
      openCopyHint:
        'Opent deze versie als eigen document. Niets wat u ermee doet, bereikt het kantoor.',
      restore: 'Herstellen',
      restoreTitle: 'Een eerdere versie herstellen',
      restoreConfirm:
        'Versie {version} van {name} weer de huidige versie maken? Iedereen ziet hem dan, met de markeringen die hij had. De huidige versie blijft in de geschiedenis.',
      restored: 'Versie {version} is hersteld als versie {now}.',
      copyName: '{name} (versie {version}).pdf',
      gone: 'Versie {version} wordt niet meer bewaard.',
    },
    forms: {
      heldBy: '{name} vult dit veld in.',
    },
    busy: {
      opening: '{name} wordt uit het kantoor geopend…',
      saving: '{name} wordt in het kantoor opgeslagen…',
      adding: '{name} wordt aan het kantoor toegevoegd…',
    },
  },
}

export default officeTexts
