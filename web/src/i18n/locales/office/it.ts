const officeTexts = {
  share: {
    title: 'Condivisione in ufficio',
    tabDesk: 'Connettersi a un ufficio',
    tabHost: 'Ospitare da questo computer',
    desk: {
      roleChanged: 'Il tuo ruolo in {office} ora è {role}.',
      connectedTo: 'Connesso a {office}',
      signedInAs: 'Accesso effettuato come {name} ({role})',
      disconnect: 'Disconnetti',
      intro:
        "Connettiti al computer che ospita il tuo ufficio. Abbina questo computer una volta con il codice mostrato dall'host, poi accedi con nome e password.",
      pairedHeading: 'Uffici abbinati a questo computer',
      signIn: 'Accedi',
      forget: 'Dimentica questo ufficio',
      login: 'Nome',
      password: 'Password',
      connecting: 'Connessione…',
      connect: 'Connetti',
      forgetConfirm:
        "Dimenticare {office}? Per abbinarlo di nuovo servirà un nuovo codice dall'host.",
      pairHeading: 'Abbinare a un ufficio',
      pairIntro:
        "Sul computer host apri Condivisione in ufficio e scegli Aggiungi un computer. Poi trova qui l'host e digita il codice che mostra.",
      look: 'Cerca nella rete',
      looking: 'Ricerca…',
      byAddress: 'Abbina per indirizzo',
      noneFound:
        "Nessun ufficio trovato. Verifica che l'host stia condividendo, oppure abbina per indirizzo.",
      addressPlaceholder: "L'indirizzo dell'host, ad es. 192.168.1.10",
      codePlaceholder: 'XXXX-XXXX',
      pair: 'Abbina',
      checkFingerprint: "Lo schermo dell'host dovrebbe mostrare l'impronta {fingerprint}.",
    },
    pair: {
      notPairing:
        "Quel computer non è pronto per l'abbinamento. Sull'host scegli prima Aggiungi un computer.",
      expired: "Quel codice è scaduto. Chiedine uno nuovo all'host.",
      incorrect: 'Quel codice non è giusto. Tentativi rimasti: {count}.',
      impostor:
        'Il computer che ha risposto non ha potuto dimostrare di essere quello che mostra il codice. Non continuare su questa rete.',
    },
    signIn: {
      throttled:
        'Troppi tentativi di accesso. Attendi {count} secondo e riprova. | Troppi tentativi di accesso. Attendi {count} secondi e riprova.',
      notPaired: "Questo computer non è più abbinato all'ufficio. Abbinalo di nuovo.",
      wrongPassword: 'Nome e password non corrispondono a nessun account attivo.',
      noAccounts:
        "Nessuno ha ancora un account in questo ufficio. Sull'host apri Condivisione in ufficio, aggiungi una persona, poi accedi qui.",
      full: 'A questo ufficio è già connesso {count} computer. Riprova quando si disconnette. | A questo ufficio sono già connessi {count} computer. Riprova quando uno si disconnette.',
    },
    denied: {
      deviceRevoked:
        "L'abbinamento di questo computer con l'ufficio è stato revocato. Abbinalo di nuovo dall'host.",
      accountGone: 'Il tuo account in questo ufficio è stato sospeso o rimosso.',
    },
    err: {
      protocol:
        "L'host usa un'altra versione di Vellumo (protocollo {theirs}, questa copia usa {ours}). Aggiorna entrambi alla stessa versione.",
      connection: "La connessione all'host non è riuscita: {detail}",
      internal: 'Qualcosa è andato storto: {detail}',
      linkLocal:
        'Quel computer ha offerto solo un indirizzo non raggiungibile da qui. Verifica che i due computer siano sulla stessa rete.',
      noAnswer:
        '{address} non ha risposto. Il computer potrebbe essere spento, o un firewall potrebbe bloccarlo.',
      identityChanged:
        'Il computer all’indirizzo {address} non è l’host con cui questo computer è stato associato: la sua identità è cambiata. Non continuare; chiedi a chi gestisce l’ufficio.',
      hostBusy: 'L’host è occupato con altre connessioni. Riprova tra un momento.',
      connectionLost:
        'La connessione a {host} si è interrotta. Connettiti di nuovo da Condivisione in ufficio.',
      searchUnavailable:
        'La ricerca in rete non è disponibile su questo computer. Associa tramite indirizzo.',
      noAddress:
        'Quel computer non ha offerto alcun indirizzo raggiungibile da qui. Verifica che i due computer siano sulla stessa rete.',
      hostingHere:
        'Questo computer ospita un ufficio. Interrompi la condivisione prima di connetterti a un altro.',
      notPaired: 'Questo computer non è ancora abbinato a quell’ufficio.',
      hostNotFound:
        "L'host di quell'ufficio non è stato trovato nella rete. Verifica che sia acceso e in condivisione.",
      notConnected: 'Questo computer non è connesso a un ufficio.',
      connectedElsewhere:
        'Questo computer è connesso a un altro ufficio. Disconnettiti prima di ospitare.',
      notHosting: 'Questo computer non sta condividendo.',
      tooLong:
        'Questo nome è troppo lungo per l’ufficio: al massimo {count} byte. | Questo nome è troppo lungo per l’ufficio: al massimo {count} byte.',
    },
    host: {
      intro:
        "Questo computer custodisce l'ufficio: le sue persone, i computer abbinati e i documenti che condivide. Gli altri computer vi si connettono tramite la rete dell'ufficio, in modo cifrato.",
      officeName: "Nome dell'ufficio",
      library: "Cartella della libreria dell'ufficio",
      noLibrary:
        "Nessuna cartella è ancora condivisa. Ogni PDF nella cartella scelta, sottocartelle comprese, diventa un documento dell'ufficio.",
      changeLibrary: 'Cambia…',
      chooseLibrary: 'Scegli cartella…',
      chooseLibraryTitle: "Scegli la cartella da condividere con l'ufficio",
      stopLibrary: 'Non condividere più la cartella',
      sharing: 'Condivisione nella rete',
      fingerprint: 'Impronta {fingerprint}',
      stop: 'Interrompi condivisione',
      codeIntro: "Sull'altro computer digita questo codice:",
      codeExpires: 'Scade tra {time}',
      addComputer: 'Aggiungi un computer',
      connectedHeading: 'Connessi ora ({count})',
      nobodyConnected: 'Nessuno è connesso.',
      start: 'Avvia condivisione',
      disconnectFirst: "Disconnettiti prima dall'altro ufficio.",
      noNetwork:
        "Nessuna rete trovata: solo questo computer può raggiungere l'ufficio, all'indirizzo {address}.",
      versionsKept:
        'La libreria conserva la versione precedente più recente di ogni documento. | La libreria conserva le {count} versioni precedenti più recenti di ogni documento.',
      versionsKeptBytes:
        'La libreria conserva la versione precedente più recente di ogni documento, entro {size}. | La libreria conserva le {count} versioni precedenti più recenti di ogni documento, entro {size}.',
      versionsCount: 'Versioni precedenti conservate',
      versionsSize: 'Entro (MB)',
      versionsNoSize: 'nessun limite di dimensione',
      versionsKeep: 'Applica',
      versionsRange:
        'Conserva da 1 a {most} versioni precedenti, entro una dimensione superiore a 0 MB (o senza limite di dimensione).',
    },
    people: {
      heading: 'Persone',
      none: 'Nessuno ha ancora un account. Aggiungi le persone che accederanno da altri computer.',
      suspended: 'sospeso',
      role: 'Ruolo',
      resetPassword: 'Reimposta password',
      newPassword: 'Nuova password',
      reinstate: 'Riammetti',
      suspend: 'Sospendi',
      remove: 'Rimuovi',
      removeConfirm: "Rimuovere {name} dall'ufficio? La sessione viene chiusa subito.",
      displayName: 'Nome completo',
      login: 'Nome di accesso',
      password: 'Password',
      add: 'Aggiungi persona',
      nameRequired: 'Una persona ha bisogno di un nome completo e di un nome di accesso.',
      loginTaken: 'Qualcuno accede già come {login}.',
      passwordShort:
        'Una password deve avere almeno {count} carattere. | Una password deve avere almeno {count} caratteri.',
      passwordLong:
        'Una password può avere al massimo {count} carattere. | Una password può avere al massimo {count} caratteri.',
      notFound: "Quella persona non è più nell'ufficio.",
    },
    devices: {
      heading: 'Computer abbinati',
      none: 'Nessun computer è stato ancora abbinato.',
      paired: 'Abbinato il {date}',
      revoke: 'Revoca',
      revokeConfirm:
        'Revocare {name}? Viene disconnesso subito e dovrà essere abbinato di nuovo per tornare.',
      notFound: 'Quel computer non è più abbinato.',
    },
    banner: {
      notAnswering: '{office} non risponde. In attesa…',
      answeringAgain: '{office} risponde di nuovo.',
      connected: 'Connesso a {office} come {name}',
      hostingNamed: 'Host di {office}',
      hosting: "Host dell'ufficio",
      computers: 'Nessun computer connesso | 1 computer connesso | {count} computer connessi',
      open: 'Apri Condivisione in ufficio',
    },
    checkout: {
      badge: 'Riservato da {name}',
      editorsOnly:
        "Solo i redattori possono modificare le pagine dei documenti dell'ufficio. La modifica è stata annullata; usa Salva con nome per tenere una copia tua da modificare.",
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
      title: "Libreria dell'ufficio",
      titleOf: "Libreria dell'ufficio: {office}",
      unavailable:
        "Non c'è nessuna libreria dell'ufficio da mostrare. Connettiti a un ufficio, o scegli una cartella da condividere, in Condivisione in ufficio.",
      openSharing: 'Apri Condivisione in ufficio',
      filter: 'Trova un documento',
      refresh: 'Aggiorna',
      addCurrent: 'Aggiungi il documento attuale',
      addCurrentHint: "Apri un tuo documento per aggiungerlo all'ufficio.",
      roleEditorLive:
        "Commenti, evidenziazioni e altre annotazioni raggiungono tutti mentre le fai. Salva invia all'ufficio le modifiche a pagine e contenuto come nuova versione, con le annotazioni incluse; la versione precedente viene conservata.",
      roleReviewerLive:
        "Commenti, evidenziazioni e altre annotazioni raggiungono tutti mentre le fai; non c'è niente da salvare. Solo i redattori possono modificare le pagine; usa Salva con nome per tenere una copia tua.",
      roleViewer:
        "Puoi leggere e stampare i documenti dell'ufficio. Usa Salva con nome per tenere una copia tua da annotare.",
      loading: 'Caricamento…',
      empty: "La libreria dell'ufficio è vuota.",
      noMatch: 'Nessun documento corrisponde.',
      openHere: 'Aperto',
      savedBy: 'Salvato da {name}, {when}',
      tabTooltip: "{path} nella libreria dell'ufficio {office}",
      editorsOnly:
        "Solo un redattore può aggiungere o sostituire documenti nella libreria dell'ufficio.",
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
      diskFull:
        "Il disco che contiene la libreria dell'ufficio è pieno. Libera spazio, poi riprova.",
      otherOffice:
        "Questo documento proviene dall'ufficio {office}, non dall'ufficio a cui questo computer è collegato ora, quindi non è stato inviato.",
      tooBroad:
        '{folder} contiene troppo per essere condivisa come libreria dell’ufficio. Scegli una cartella al suo interno.',
    },
    history: {
      open: 'Cronologia',
      title: 'Cronologia del documento',
      titleOf: 'Cronologia: {name}',
      intro:
        "Tutte le versioni di questo documento conservate dall'ufficio. Apri una copia di una qualsiasi per guardarla.",
      introEditor:
        "Tutte le versioni di questo documento conservate dall'ufficio. Ripristinarne una la rende di nuovo la versione attuale, con le sue annotazioni; la versione sostituita viene conservata, quindi anche un ripristino si può annullare.",
      version: 'Versione {version}',
      current: 'Attuale',
      by: 'Di {name}',
      kindFound: 'Trovato nella cartella della libreria',
      kindAdded: 'Aggiunto alla libreria',
      kindSave: 'Salvato',
      kindCheckIn: 'Pagine modificate',
      kindRestore: 'Ripristinato dalla versione {version}',
      kindDisk: 'Modificato sul computer host',
      notKept: 'Non più conservata: si tengono solo le 20 versioni più recenti.',
      openCopy: 'Apri una copia',
      openCopyHint:
        "Apre questa versione come documento tuo. Niente di ciò che fai su di essa raggiunge l'ufficio.",
      restore: 'Ripristina',
      restoreTitle: 'Ripristina una versione precedente',
      restoreConfirm:
        'Rendere di nuovo attuale la versione {version} di {name}? Tutti la vedranno, con le sue annotazioni. La versione attuale resta nella cronologia.',
      restored: 'La versione {version} è stata ripristinata come versione {now}.',
      copyName: '{name} (versione {version}).pdf',
      gone: 'La versione {version} non è più conservata.',
    },
    forms: {
      heldBy: '{name} sta compilando questo campo.',
    },
    busy: {
      opening: 'Apertura di {name} dall’ufficio…',
      saving: 'Salvataggio di {name} nell’ufficio…',
      adding: 'Aggiunta di {name} all’ufficio…',
    },
  },
}

export default officeTexts
