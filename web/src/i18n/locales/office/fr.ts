const officeTexts = {
  share: {
    title: 'Partage au bureau',
    tabDesk: 'Se connecter à un bureau',
    tabHost: 'Héberger depuis cet ordinateur',
    desk: {
      roleChanged: 'Votre rôle dans {office} est maintenant {role}.',
      connectedTo: 'Connecté à {office}',
      signedInAs: 'Connecté en tant que {name} ({role})',
      disconnect: 'Se déconnecter',
      intro:
        'Connectez-vous à l’ordinateur qui héberge votre bureau. Associez cet ordinateur une fois avec le code affiché sur l’hôte, puis connectez-vous avec votre nom et votre mot de passe.',
      pairedHeading: 'Bureaux associés à cet ordinateur',
      signIn: 'Se connecter',
      forget: 'Oublier ce bureau',
      login: 'Nom',
      password: 'Mot de passe',
      connecting: 'Connexion…',
      connect: 'Connexion',
      forgetConfirm:
        'Oublier {office} ? Il vous faudra un nouveau code de l’hôte pour l’associer de nouveau.',
      pairHeading: 'Associer à un bureau',
      pairIntro:
        'Sur l’ordinateur hôte, ouvrez le partage au bureau et choisissez Ajouter un ordinateur. Trouvez ensuite l’hôte ici et saisissez le code qu’il affiche.',
      look: 'Chercher sur le réseau',
      looking: 'Recherche…',
      byAddress: 'Associer par adresse',
      noneFound: 'Aucun bureau trouvé. Vérifiez que l’hôte partage, ou associez par adresse.',
      addressPlaceholder: 'L’adresse de l’hôte, par ex. 192.168.1.10',
      codePlaceholder: 'XXXX-XXXX',
      pair: 'Associer',
      checkFingerprint: 'L’écran de l’hôte doit afficher l’empreinte {fingerprint}.',
    },
    pair: {
      notPairing:
        'Cet ordinateur n’est pas prêt à être associé. Sur l’hôte, choisissez d’abord Ajouter un ordinateur.',
      expired: 'Ce code a expiré. Demandez-en un nouveau à l’hôte.',
      incorrect: 'Ce code n’est pas le bon. Essais restants : {count}.',
      impostor:
        'L’ordinateur qui a répondu n’a pas pu prouver qu’il est celui qui affiche le code. Ne continuez pas sur ce réseau.',
    },
    signIn: {
      throttled:
        'Trop de tentatives de connexion. Attendez {count} seconde et réessayez. | Trop de tentatives de connexion. Attendez {count} secondes et réessayez.',
      notPaired: 'Cet ordinateur n’est plus associé au bureau. Associez-le de nouveau.',
      wrongPassword: 'Ce nom et ce mot de passe ne correspondent à aucun compte actif.',
      noAccounts:
        'Personne n’a encore de compte dans ce bureau. Sur l’hôte, ouvrez le partage au bureau, ajoutez une personne, puis connectez-vous ici.',
      full: '{count} ordinateur est déjà connecté à ce bureau. Réessayez quand il se déconnecte. | {count} ordinateurs sont déjà connectés à ce bureau. Réessayez quand l’un d’eux se déconnecte.',
    },
    denied: {
      deviceRevoked:
        'L’association de cet ordinateur avec le bureau a été révoquée. Associez-le de nouveau depuis l’hôte.',
      accountGone: 'Votre compte dans ce bureau a été suspendu ou supprimé.',
    },
    err: {
      protocol:
        'L’hôte utilise une autre version de Vellumo (protocole {theirs}, cette copie parle {ours}). Mettez les deux à la même version.',
      connection: 'La connexion à l’hôte a échoué : {detail}',
      internal: 'Une erreur s’est produite : {detail}',
      linkLocal:
        'Cet ordinateur n’a proposé qu’une adresse injoignable d’ici. Vérifiez que les deux ordinateurs sont sur le même réseau.',
      noAnswer:
        '{address} n’a pas répondu. L’ordinateur est peut-être éteint, ou un pare-feu le bloque.',
      identityChanged:
        'L’ordinateur à l’adresse {address} n’est pas l’hôte avec lequel cet ordinateur a été appairé : son identité a changé. Ne continuez pas ; demandez à la personne qui gère le bureau.',
      hostBusy: 'L’hôte est occupé par d’autres connexions. Réessayez dans un instant.',
      connectionLost:
        'La connexion à {host} a été perdue. Reconnectez-vous depuis le partage au bureau.',
      searchUnavailable:
        'La recherche sur le réseau n’est pas disponible sur cet ordinateur. Associez-le plutôt par adresse.',
      noAddress:
        'Cet ordinateur n’a proposé aucune adresse joignable d’ici. Vérifiez que les deux ordinateurs sont sur le même réseau.',
      hostingHere:
        'Cet ordinateur héberge un bureau. Arrêtez le partage avant de vous connecter à un autre.',
      notPaired: 'Cet ordinateur n’est pas encore associé à ce bureau.',
      hostNotFound:
        'L’hôte de ce bureau est introuvable sur le réseau. Vérifiez qu’il est allumé et qu’il partage.',
      notConnected: 'Cet ordinateur n’est connecté à aucun bureau.',
      connectedElsewhere:
        'Cet ordinateur est connecté à un autre bureau. Déconnectez-vous avant d’héberger.',
      notHosting: 'Cet ordinateur ne partage pas.',
      tooLong:
        'Ce nom est trop long pour le bureau : {count} octet au plus. | Ce nom est trop long pour le bureau : {count} octets au plus.',
    },
    host: {
      intro:
        'Cet ordinateur tient le bureau : ses personnes, les ordinateurs qui lui sont associés et les documents qu’il partage. Les autres ordinateurs s’y connectent par le réseau du bureau, de façon chiffrée.',
      officeName: 'Nom du bureau',
      library: 'Dossier de la bibliothèque du bureau',
      noLibrary:
        'Aucun dossier n’est encore partagé. Chaque PDF du dossier choisi, sous-dossiers compris, devient un document du bureau.',
      changeLibrary: 'Changer…',
      chooseLibrary: 'Choisir un dossier…',
      chooseLibraryTitle: 'Choisissez le dossier à partager avec le bureau',
      stopLibrary: 'Ne plus partager le dossier',
      sharing: 'Partagé sur le réseau',
      fingerprint: 'Empreinte {fingerprint}',
      stop: 'Arrêter le partage',
      codeIntro: 'Sur l’autre ordinateur, saisissez ce code :',
      codeExpires: 'Expire dans {time}',
      addComputer: 'Ajouter un ordinateur',
      connectedHeading: 'Connectés maintenant ({count})',
      nobodyConnected: 'Personne n’est connecté.',
      start: 'Démarrer le partage',
      disconnectFirst: 'Déconnectez-vous d’abord de l’autre bureau.',
      noNetwork:
        'Aucun réseau n’a été trouvé : seul cet ordinateur peut joindre le bureau, à l’adresse {address}.',
      versionsKept:
        'La bibliothèque garde l’ancienne version la plus récente de chaque document. | La bibliothèque garde les {count} anciennes versions les plus récentes de chaque document.',
      versionsKeptBytes:
        'La bibliothèque garde l’ancienne version la plus récente de chaque document, dans la limite de {size}. | La bibliothèque garde les {count} anciennes versions les plus récentes de chaque document, dans la limite de {size}.',
      versionsCount: 'Anciennes versions gardées',
      versionsSize: 'Dans la limite de (Mo)',
      versionsNoSize: 'sans limite de taille',
      versionsKeep: 'Appliquer',
      versionsRange:
        'Gardez de 1 à {most} anciennes versions, dans une taille de plus de 0 Mo (ou sans limite de taille).',
    },
    people: {
      heading: 'Personnes',
      none: 'Personne n’a encore de compte. Ajoutez les personnes qui se connecteront depuis d’autres ordinateurs.',
      suspended: 'suspendu',
      role: 'Rôle',
      resetPassword: 'Réinitialiser le mot de passe',
      newPassword: 'Nouveau mot de passe',
      reinstate: 'Rétablir',
      suspend: 'Suspendre',
      remove: 'Retirer',
      removeConfirm: 'Retirer {name} du bureau ? Sa session est fermée aussitôt.',
      displayName: 'Nom complet',
      login: 'Identifiant',
      password: 'Mot de passe',
      add: 'Ajouter la personne',
      nameRequired: 'Une personne doit avoir un nom complet et un identifiant.',
      loginTaken: 'Quelqu’un se connecte déjà en tant que {login}.',
      passwordShort:
        'Un mot de passe doit compter au moins {count} caractère. | Un mot de passe doit compter au moins {count} caractères.',
      passwordLong:
        'Un mot de passe peut compter au plus {count} caractère. | Un mot de passe peut compter au plus {count} caractères.',
      notFound: 'Cette personne n’est plus dans le bureau.',
    },
    devices: {
      heading: 'Ordinateurs associés',
      none: 'Aucun ordinateur n’a encore été associé.',
      paired: 'Associé le {date}',
      revoke: 'Révoquer',
      revokeConfirm:
        'Révoquer {name} ? Il est déconnecté aussitôt et devra être associé de nouveau pour revenir.',
      notFound: 'Cet ordinateur n’est plus associé.',
    },
    banner: {
      notAnswering: '{office} ne répond pas. En attente…',
      answeringAgain: '{office} répond de nouveau.',
      connected: 'Connecté à {office} en tant que {name}',
      hostingNamed: 'Hôte de {office}',
      hosting: 'Hôte du bureau',
      computers:
        'Aucun ordinateur connecté | 1 ordinateur connecté | {count} ordinateurs connectés',
      open: 'Ouvrir le partage au bureau',
    },
    checkout: {
      badge: 'Réservé par {name}',
      editorsOnly:
        'Seuls les rédacteurs peuvent modifier les pages des documents du bureau. Votre modification a été annulée ; utilisez Enregistrer sous pour garder une copie à vous que vous pourrez modifier.',
      busy: '{name} modifie les pages de ce document en ce moment. Vous pouvez le lire jusqu’à ce qu’il soit enregistré.',
      newer:
        'Il existe une version plus récente de ce document au bureau. Il a été rouvert ; refaites votre modification.',
      newerBy:
        '{name} a enregistré une version plus récente de ce document. Il a été rouvert ; refaites votre modification.',
      lapsed: 'Ce document ne vous est plus réservé.',
      mine: 'Réservé pour vous afin de modifier les pages. Enregistrez pour le rendre au bureau.',
      theirs:
        "{name} modifie les pages. Vous pouvez lire ce document jusqu'à ce qu'il soit enregistré.",
    },
    markup: {
      alreadyShared:
        'Vos annotations sont déjà au bureau : chacun les voit à mesure que vous les faites.',
      busy: '{name} modifie cet élément en ce moment.',
      viewersCannot:
        'Les lecteurs peuvent lire les documents du bureau mais pas les annoter. Utilisez Enregistrer sous pour garder une copie à vous.',
      stale: 'Quelqu’un a modifié cet élément au même moment ; sa version a été conservée.',
      staleBy: '{name} a modifié cet élément au même moment ; sa version a été conservée.',
      invalid: 'Cette annotation n’a pas pu être partagée.',
      tooLarge: 'Cet élément est trop volumineux pour être partagé avec le bureau.',
    },
    library: {
      title: 'Bibliothèque du bureau',
      titleOf: 'Bibliothèque du bureau : {office}',
      unavailable:
        'Il n’y a aucune bibliothèque du bureau à afficher. Connectez-vous à un bureau, ou choisissez un dossier à partager, dans le partage au bureau.',
      openSharing: 'Ouvrir le partage au bureau',
      filter: 'Trouver un document',
      refresh: 'Actualiser',
      addCurrent: 'Ajouter le document actuel',
      addCurrentHint: 'Ouvrez un document à vous pour l’ajouter au bureau.',
      roleEditorLive:
        'Les commentaires, surlignages et autres annotations parviennent à tous à mesure que vous les faites. Enregistrer envoie vos modifications de pages et de contenu au bureau comme une nouvelle version, annotations comprises ; la version précédente est conservée.',
      roleReviewerLive:
        'Les commentaires, surlignages et autres annotations parviennent à tous à mesure que vous les faites ; il n’y a rien à enregistrer. Seuls les rédacteurs peuvent modifier les pages ; utilisez Enregistrer sous pour garder une copie à vous.',
      roleViewer:
        'Vous pouvez lire et imprimer les documents du bureau. Utilisez Enregistrer sous pour garder une copie à vous à annoter.',
      loading: 'Chargement…',
      empty: 'La bibliothèque du bureau est vide.',
      noMatch: 'Aucun document ne correspond.',
      openHere: 'Ouvert',
      savedBy: 'Enregistré par {name}, {when}',
      tabTooltip: '{path} dans la bibliothèque du bureau {office}',
      editorsOnly:
        'Seul un rédacteur peut ajouter ou remplacer des documents dans la bibliothèque du bureau.',
      openFailed: 'Le document n’a pas pu être ouvert : {error}',
      added:
        '{name} est maintenant dans la bibliothèque du bureau {office}. L’enregistrer l’envoie au bureau.',
      addFailed: 'Le document n’a pas pu être ajouté au bureau : {error}',
      saveFailedTitle: 'Non enregistré au bureau',
      saveCopyInstead: 'Enregistrer plutôt une copie à vous ?',
      saveCopy: 'Enregistrer une copie…',
      changedWhileEditing:
        '{name} a été modifié au bureau alors que vous avez des modifications non enregistrées. Un enregistrement sera refusé ; enregistrez une copie à vous pour garder votre travail.',
      changedWhileEditingBy:
        '{by} a enregistré une nouvelle version de {name} alors que vous avez des modifications non enregistrées. Un enregistrement sera refusé ; enregistrez une copie à vous pour garder votre travail.',
      stale: 'Quelqu’un a modifié ce document sur l’hôte le {when}, après que vous l’avez ouvert.',
      staleBy:
        '{name} a enregistré une version plus récente de ce document le {when}, après que vous l’avez ouvert.',
      notFound: 'Ce document n’est plus dans la bibliothèque du bureau.',
      missing:
        'Le dossier {folder} de la bibliothèque du bureau est introuvable. Le disque est-il connecté ?',
      none: 'L’hôte n’a pas encore choisi de dossier à partager comme bibliothèque du bureau.',
      notPdf: 'Seuls des documents PDF peuvent être mis dans la bibliothèque du bureau.',
      diskFull:
        'Le disque qui contient la bibliothèque du bureau est plein. Libérez de la place, puis réessayez.',
      otherOffice:
        'Ce document vient du bureau {office}, et non du bureau auquel cet ordinateur est relié maintenant ; il n’a donc pas été envoyé.',
      tooBroad:
        '{folder} contient trop de choses pour servir de bibliothèque du bureau. Choisissez un dossier qu’il contient.',
    },
    history: {
      open: 'Historique',
      title: 'Historique du document',
      titleOf: 'Historique : {name}',
      intro:
        'Toutes les versions que le bureau conserve de ce document. Ouvrez une copie de l’une d’elles pour la consulter.',
      introEditor:
        'Toutes les versions que le bureau conserve de ce document. En restaurer une en refait la version actuelle, avec ses annotations ; la version remplacée est conservée, si bien qu’une restauration peut aussi être annulée.',
      version: 'Version {version}',
      current: 'Actuelle',
      by: 'Par {name}',
      kindFound: 'Trouvé dans le dossier de la bibliothèque',
      kindAdded: 'Ajouté à la bibliothèque',
      kindSave: 'Enregistré',
      kindCheckIn: 'Pages modifiées',
      kindRestore: 'Restauré depuis la version {version}',
      kindDisk: 'Modifié sur l’ordinateur hôte',
      notKept: 'Plus conservée : seules les 20 versions les plus récentes le sont.',
      openCopy: 'Ouvrir une copie',
      openCopyHint:
        'Ouvre cette version comme un document à vous. Rien de ce que vous en faites n’atteint le bureau.',
      restore: 'Restaurer',
      restoreTitle: 'Restaurer une version antérieure',
      restoreConfirm:
        'Refaire de la version {version} de {name} la version actuelle ? Tout le monde la verra, avec ses annotations. La version actuelle reste dans l’historique.',
      restored: 'La version {version} a été restaurée comme version {now}.',
      copyName: '{name} (version {version}).pdf',
      gone: 'La version {version} n’est plus conservée.',
    },
    forms: {
      heldBy: '{name} remplit ce champ.',
    },
    busy: {
      opening: 'Ouverture de {name} depuis le bureau…',
      saving: 'Enregistrement de {name} dans le bureau…',
      adding: 'Ajout de {name} au bureau…',
    },
  },
}

export default officeTexts
