const officeTexts = {
  share: {
    title: 'Bürofreigabe',
    tabDesk: 'Mit einem Büro verbinden',
    tabHost: 'Von diesem Computer aus bereitstellen',
    desk: {
      roleChanged: 'Ihre Rolle in {office} ist jetzt {role}.',
      connectedTo: 'Verbunden mit {office}',
      signedInAs: 'Angemeldet als {name} ({role})',
      disconnect: 'Trennen',
      intro:
        'Verbinden Sie sich mit dem Computer, der Ihr Büro bereitstellt. Koppeln Sie diesen Computer einmal mit dem Code, den der Host anzeigt, und melden Sie sich dann mit Ihrem Namen und Passwort an.',
      pairedHeading: 'Büros, mit denen dieser Computer gekoppelt ist',
      signIn: 'Anmelden',
      forget: 'Dieses Büro vergessen',
      login: 'Name',
      password: 'Passwort',
      connecting: 'Verbinden…',
      connect: 'Verbinden',
      forgetConfirm:
        '{office} vergessen? Zum erneuten Koppeln brauchen Sie einen neuen Code vom Host.',
      pairHeading: 'Mit einem Büro koppeln',
      pairIntro:
        'Öffnen Sie auf dem Host die Bürofreigabe und wählen Sie „Computer hinzufügen“. Suchen Sie dann hier den Host und geben Sie den angezeigten Code ein.',
      look: 'Im Netzwerk suchen',
      looking: 'Suche läuft…',
      byAddress: 'Über Adresse koppeln',
      noneFound:
        'Es wurde kein Büro gefunden. Prüfen Sie, ob der Host freigibt, oder koppeln Sie über die Adresse.',
      addressPlaceholder: 'Adresse des Hosts, z. B. 192.168.1.10',
      codePlaceholder: 'XXXX-XXXX',
      pair: 'Koppeln',
      checkFingerprint: 'Der Bildschirm des Hosts sollte den Fingerabdruck {fingerprint} zeigen.',
    },
    pair: {
      notPairing:
        'Dieser Computer ist nicht zum Koppeln bereit. Wählen Sie auf dem Host zuerst „Computer hinzufügen“.',
      expired: 'Dieser Code ist abgelaufen. Bitten Sie den Host um einen neuen.',
      incorrect: 'Dieser Code stimmt nicht. Verbleibende Versuche: {count}.',
      impostor:
        'Der antwortende Computer konnte nicht beweisen, dass er derjenige ist, der den Code anzeigt. Fahren Sie in diesem Netzwerk nicht fort.',
    },
    signIn: {
      throttled:
        'Zu viele Anmeldeversuche. Warten Sie {count} Sekunde und versuchen Sie es erneut. | Zu viele Anmeldeversuche. Warten Sie {count} Sekunden und versuchen Sie es erneut.',
      notPaired: 'Dieser Computer ist nicht mehr mit dem Büro gekoppelt. Koppeln Sie ihn erneut.',
      wrongPassword: 'Name und Passwort passen zu keinem aktiven Konto.',
      noAccounts:
        'In diesem Büro hat noch niemand ein Konto. Öffnen Sie auf dem Host die Bürofreigabe, fügen Sie eine Person hinzu und melden Sie sich dann hier an.',
      full: 'Mit diesem Büro ist bereits {count} Computer verbunden. Versuchen Sie es erneut, wenn er sich trennt. | Mit diesem Büro sind bereits {count} Computer verbunden. Versuchen Sie es erneut, wenn sich einer trennt.',
    },
    denied: {
      deviceRevoked:
        'Die Kopplung dieses Computers mit dem Büro wurde widerrufen. Koppeln Sie ihn erneut vom Host aus.',
      accountGone: 'Ihr Konto in diesem Büro wurde gesperrt oder entfernt.',
    },
    err: {
      protocol:
        'Auf dem Host läuft eine andere Version von Vellumo (Protokoll {theirs}, diese Kopie spricht {ours}). Bringen Sie beide auf dieselbe Version.',
      connection: 'Die Verbindung zum Host ist fehlgeschlagen: {detail}',
      internal: 'Etwas ist schiefgegangen: {detail}',
      linkLocal:
        'Dieser Computer bot nur eine Adresse an, die von hier nicht erreichbar ist. Prüfen Sie, ob beide Computer im selben Netzwerk sind.',
      noAnswer:
        '{address} hat nicht geantwortet. Der Computer ist vielleicht ausgeschaltet, oder eine Firewall blockiert ihn.',
      identityChanged:
        'Der Computer unter {address} ist nicht der Host, mit dem dieser Computer gekoppelt wurde: Seine Identität hat sich geändert. Fahren Sie nicht fort; fragen Sie, wer das Büro betreut.',
      hostBusy:
        'Der Host ist mit anderen Verbindungen beschäftigt. Versuchen Sie es gleich noch einmal.',
      connectionLost:
        'Die Verbindung zu {host} wurde unterbrochen. Verbinden Sie sich erneut über die Bürofreigabe.',
      searchUnavailable:
        'Die Suche im Netzwerk ist auf diesem Computer nicht verfügbar. Koppeln Sie stattdessen über die Adresse.',
      noAddress:
        'Dieser Computer bot keine Adresse an, die dieser erreichen kann. Prüfen Sie, ob beide Computer im selben Netzwerk sind.',
      hostingHere:
        'Dieser Computer stellt ein Büro bereit. Beenden Sie die Freigabe, bevor Sie sich mit einem anderen verbinden.',
      notPaired: 'Dieser Computer ist noch nicht mit diesem Büro gekoppelt.',
      hostNotFound:
        'Der Host dieses Büros wurde im Netzwerk nicht gefunden. Prüfen Sie, ob er eingeschaltet ist und freigibt.',
      notConnected: 'Dieser Computer ist mit keinem Büro verbunden.',
      connectedElsewhere:
        'Dieser Computer ist mit einem anderen Büro verbunden. Trennen Sie die Verbindung, bevor Sie selbst bereitstellen.',
      notHosting: 'Dieser Computer gibt nicht frei.',
      tooLong:
        'Dieser Name ist zu lang für das Büro: höchstens {count} Byte. | Dieser Name ist zu lang für das Büro: höchstens {count} Bytes.',
    },
    host: {
      intro:
        'Dieser Computer verwaltet das Büro: seine Personen, die damit gekoppelten Computer und die Dokumente, die es freigibt. Andere Computer verbinden sich verschlüsselt über das Büronetzwerk damit.',
      officeName: 'Name des Büros',
      library: 'Ordner der Bürobibliothek',
      noLibrary:
        'Noch ist kein Ordner freigegeben. Jedes PDF im gewählten Ordner, auch in seinen Unterordnern, wird ein Dokument des Büros.',
      changeLibrary: 'Ändern…',
      chooseLibrary: 'Ordner wählen…',
      chooseLibraryTitle: 'Den Ordner wählen, der für das Büro freigegeben wird',
      stopLibrary: 'Ordner nicht mehr freigeben',
      sharing: 'Im Netzwerk freigegeben',
      fingerprint: 'Fingerabdruck {fingerprint}',
      stop: 'Freigabe beenden',
      codeIntro: 'Geben Sie auf dem anderen Computer diesen Code ein:',
      codeExpires: 'Läuft ab in {time}',
      addComputer: 'Computer hinzufügen',
      connectedHeading: 'Jetzt verbunden ({count})',
      nobodyConnected: 'Niemand ist verbunden.',
      start: 'Freigabe starten',
      disconnectFirst: 'Trennen Sie zuerst die Verbindung zum anderen Büro.',
      noNetwork:
        'Es wurde kein Netzwerk gefunden: Nur dieser Computer erreicht das Büro, unter {address}.',
      versionsKept:
        'Die Bibliothek behält die neueste alte Version jedes Dokuments. | Die Bibliothek behält die {count} neuesten alten Versionen jedes Dokuments.',
      versionsKeptBytes:
        'Die Bibliothek behält die neueste alte Version jedes Dokuments, höchstens {size}. | Die Bibliothek behält die {count} neuesten alten Versionen jedes Dokuments, höchstens {size}.',
      versionsCount: 'Behaltene alte Versionen',
      versionsSize: 'Höchstens (MB)',
      versionsNoSize: 'keine Größengrenze',
      versionsKeep: 'Übernehmen',
      versionsRange:
        'Behalten Sie 1 bis {most} alte Versionen, mit einer Größe über 0 MB (oder ohne Größengrenze).',
    },
    people: {
      heading: 'Personen',
      none: 'Noch hat niemand ein Konto. Fügen Sie die Personen hinzu, die sich von anderen Computern aus anmelden.',
      suspended: 'gesperrt',
      role: 'Rolle',
      resetPassword: 'Passwort zurücksetzen',
      newPassword: 'Neues Passwort',
      reinstate: 'Wieder zulassen',
      suspend: 'Sperren',
      remove: 'Entfernen',
      removeConfirm: '{name} aus dem Büro entfernen? Die Person wird sofort abgemeldet.',
      displayName: 'Vollständiger Name',
      login: 'Anmeldename',
      password: 'Passwort',
      add: 'Person hinzufügen',
      nameRequired: 'Eine Person braucht einen vollständigen Namen und einen Anmeldenamen.',
      loginTaken: 'Jemand meldet sich bereits als {login} an.',
      passwordShort:
        'Ein Passwort braucht mindestens {count} Zeichen. | Ein Passwort braucht mindestens {count} Zeichen.',
      passwordLong:
        'Ein Passwort darf höchstens {count} Zeichen haben. | Ein Passwort darf höchstens {count} Zeichen haben.',
      notFound: 'Diese Person ist nicht mehr im Büro.',
    },
    devices: {
      heading: 'Gekoppelte Computer',
      none: 'Es wurden noch keine Computer gekoppelt.',
      paired: 'Gekoppelt am {date}',
      revoke: 'Widerrufen',
      revokeConfirm:
        '{name} widerrufen? Er wird sofort getrennt und muss neu gekoppelt werden, um zurückzukommen.',
      notFound: 'Dieser Computer ist nicht mehr gekoppelt.',
    },
    banner: {
      notAnswering: '{office} antwortet nicht. Es wird gewartet…',
      answeringAgain: '{office} antwortet wieder.',
      connected: 'Mit {office} verbunden als {name}',
      hostingNamed: 'Gastgeber von {office}',
      hosting: 'Gastgeber des Büros',
      computers: 'Keine Computer verbunden | 1 Computer verbunden | {count} Computer verbunden',
      open: 'Bürofreigabe öffnen',
    },
    checkout: {
      badge: 'Ausgecheckt von {name}',
      editorsOnly:
        'Nur Bearbeiter können die Seiten von Bürodokumenten ändern. Ihre Änderung wurde rückgängig gemacht; mit „Speichern unter“ behalten Sie eine eigene Kopie, die Sie ändern können.',
      busy: '{name} ändert gerade die Seiten dieses Dokuments. Sie können es lesen, bis gespeichert wurde.',
      newer:
        'Im Büro gibt es eine neuere Fassung dieses Dokuments. Es wurde neu geöffnet; nehmen Sie Ihre Änderung noch einmal vor.',
      newerBy:
        '{name} hat eine neuere Fassung dieses Dokuments gespeichert. Es wurde neu geöffnet; nehmen Sie Ihre Änderung noch einmal vor.',
      lapsed: 'Dieses Dokument ist nicht mehr für Sie ausgecheckt.',
      mine: 'Für Sie ausgecheckt, um die Seiten zu ändern. Speichern Sie, um es dem Büro zurückzugeben.',
      theirs: '{name} ändert die Seiten. Sie können dieses Dokument lesen, bis gespeichert wird.',
    },
    markup: {
      alreadyShared:
        'Ihre Markierungen sind bereits im Büro: Alle sehen sie, während Sie sie anbringen.',
      busy: '{name} bearbeitet dies gerade.',
      viewersCannot:
        'Leser können Bürodokumente lesen, aber nicht markieren. Mit „Speichern unter“ behalten Sie eine eigene Kopie.',
      stale: 'Jemand hat dies im selben Moment geändert; dessen Fassung wurde behalten.',
      staleBy: '{name} hat dies im selben Moment geändert; diese Fassung wurde behalten.',
      invalid: 'Diese Markierung konnte nicht geteilt werden.',
      tooLarge: 'Dieses Element ist zu groß, um es mit dem Büro zu teilen.',
    },
    library: {
      title: 'Bürobibliothek',
      titleOf: 'Bürobibliothek: {office}',
      unavailable:
        'Es gibt keine Bürobibliothek zum Anzeigen. Verbinden Sie sich in der Bürofreigabe mit einem Büro oder wählen Sie einen Ordner zum Freigeben.',
      openSharing: 'Bürofreigabe öffnen',
      filter: 'Dokument suchen',
      refresh: 'Aktualisieren',
      addCurrent: 'Aktuelles Dokument hinzufügen',
      addCurrentHint: 'Öffnen Sie ein eigenes Dokument, um es dem Büro hinzuzufügen.',
      roleEditorLive:
        'Kommentare, Hervorhebungen und andere Markierungen erreichen alle, während Sie sie anbringen. Speichern sendet Ihre Seiten- und Inhaltsänderungen als neue Fassung an das Büro, mit eingeschriebenen Markierungen; die vorige Fassung bleibt erhalten.',
      roleReviewerLive:
        'Kommentare, Hervorhebungen und andere Markierungen erreichen alle, während Sie sie anbringen; es gibt nichts zu speichern. Nur Bearbeiter können die Seiten ändern; mit „Speichern unter“ behalten Sie eine eigene Kopie.',
      roleViewer:
        'Sie können Bürodokumente lesen und drucken. Mit „Speichern unter“ behalten Sie eine eigene Kopie zum Markieren.',
      loading: 'Wird geladen…',
      empty: 'Die Bürobibliothek ist leer.',
      noMatch: 'Kein Dokument passt.',
      openHere: 'Geöffnet',
      savedBy: 'Gespeichert von {name}, {when}',
      tabTooltip: '{path} in der Bibliothek des Büros {office}',
      editorsOnly:
        'Nur ein Bearbeiter kann Dokumente in der Bürobibliothek hinzufügen oder ersetzen.',
      openFailed: 'Das Dokument konnte nicht geöffnet werden: {error}',
      added:
        '{name} ist jetzt in der Bibliothek des Büros {office}. Beim Speichern geht es an das Büro.',
      addFailed: 'Das Dokument konnte nicht zum Büro hinzugefügt werden: {error}',
      saveFailedTitle: 'Nicht im Büro gespeichert',
      saveCopyInstead: 'Stattdessen eine eigene Kopie speichern?',
      saveCopy: 'Kopie speichern…',
      changedWhileEditing:
        '{name} wurde im Büro geändert, während Sie ungespeicherte Änderungen haben. Speichern wird jetzt abgelehnt; speichern Sie eine eigene Kopie, um Ihre Arbeit zu behalten.',
      changedWhileEditingBy:
        '{by} hat eine neue Fassung von {name} gespeichert, während Sie ungespeicherte Änderungen haben. Speichern wird jetzt abgelehnt; speichern Sie eine eigene Kopie, um Ihre Arbeit zu behalten.',
      stale:
        'Jemand hat dieses Dokument am {when} auf dem Host geändert, nachdem Sie es geöffnet hatten.',
      staleBy:
        '{name} hat am {when} eine neuere Fassung dieses Dokuments gespeichert, nachdem Sie es geöffnet hatten.',
      notFound: 'Dieses Dokument ist nicht mehr in der Bürobibliothek.',
      missing: 'Der Ordner {folder} der Bürobibliothek ist nicht da. Ist das Laufwerk verbunden?',
      none: 'Der Host hat noch keinen Ordner als Bürobibliothek freigegeben.',
      notPdf: 'Nur PDF-Dokumente können in die Bürobibliothek.',
      diskFull:
        'Der Datenträger mit der Bürobibliothek ist voll. Schaffen Sie dort Platz und versuchen Sie es dann erneut.',
      otherOffice:
        'Dieses Dokument stammt aus dem Büro {office}, nicht aus dem Büro, mit dem dieser Computer jetzt verbunden ist; es wurde daher nicht gesendet.',
      tooBroad:
        '{folder} enthält zu viel, um als Bürobibliothek geteilt zu werden. Wählen Sie einen Ordner darin.',
    },
    history: {
      open: 'Verlauf',
      title: 'Dokumentverlauf',
      titleOf: 'Verlauf: {name}',
      intro:
        'Alle Fassungen, die das Büro von diesem Dokument aufbewahrt. Öffnen Sie eine Kopie, um sie anzusehen.',
      introEditor:
        'Alle Fassungen, die das Büro von diesem Dokument aufbewahrt. Eine wiederhergestellte Fassung wird wieder die aktuelle, mit ihren Markierungen; die ersetzte Fassung bleibt erhalten, sodass sich auch eine Wiederherstellung rückgängig machen lässt.',
      version: 'Fassung {version}',
      current: 'Aktuell',
      by: 'Von {name}',
      kindFound: 'Im Bibliotheksordner gefunden',
      kindAdded: 'Zur Bibliothek hinzugefügt',
      kindSave: 'Gespeichert',
      kindCheckIn: 'Seiten geändert',
      kindRestore: 'Aus Fassung {version} wiederhergestellt',
      kindDisk: 'Auf dem Host-Computer geändert',
      notKept: 'Nicht mehr aufbewahrt: nur die 20 neuesten Fassungen werden behalten.',
      openCopy: 'Kopie öffnen',
      openCopyHint:
        'Öffnet diese Fassung als eigenes Dokument. Was Sie damit tun, erreicht das Büro nicht.',
      restore: 'Wiederherstellen',
      restoreTitle: 'Eine frühere Fassung wiederherstellen',
      restoreConfirm:
        'Fassung {version} von {name} wieder zur aktuellen machen? Alle sehen sie dann, mit ihren Markierungen. Die aktuelle Fassung bleibt im Verlauf.',
      restored: 'Fassung {version} wurde als Fassung {now} wiederhergestellt.',
      copyName: '{name} (Fassung {version}).pdf',
      gone: 'Fassung {version} wird nicht mehr aufbewahrt.',
    },
    forms: {
      heldBy: '{name} füllt dieses Feld gerade aus.',
    },
    busy: {
      opening: '{name} wird aus dem Büro geöffnet…',
      saving: '{name} wird im Büro gespeichert…',
      adding: '{name} wird dem Büro hinzugefügt…',
    },
  },
}

export default officeTexts
