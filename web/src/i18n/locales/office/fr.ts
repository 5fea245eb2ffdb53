const officeTexts = {
  share: {
    banner: {
      connected: 'Connecté à {office} en tant que {name}',
      hostingNamed: 'Hôte de {office}',
      hosting: 'Hôte du bureau',
      computers: 'Aucun ordinateur connecté | 1 ordinateur connecté | {count} ordinateurs connectés',
      open: 'Ouvrir le partage au bureau',
    },
    checkout: {
      editorsOnly:
        'Seuls les éditeurs peuvent modifier les pages des documents du bureau. Votre modification a été annulée ; utilisez Enregistrer sous pour garder une copie à vous que vous pourrez modifier.',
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
      tabTooltip: '{path} dans la bibliothèque du bureau {office}',
      editorsOnly:
        'Seul un éditeur peut ajouter ou remplacer des documents dans la bibliothèque du bureau.',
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
      otherOffice:
        'Ce document vient du bureau {office}, et non du bureau auquel cet ordinateur est relié maintenant ; il n’a donc pas été envoyé.',
    },
    history: {
      copyName: '{name} (version {version}).pdf',
      gone: 'La version {version} n’est plus conservée.',
    },
    forms: {
      heldBy: '{name} remplit ce champ.',
    },
  },
}

export default officeTexts
