/** Texts of the annotation tools: stamps, links, redaction and crop marks, measuring and signatures. */
const toolTexts = {
  viewer: {
    selectStamp: 'Choisir un tampon',
    yourStamps: 'Vos tampons',
    removeStamp: 'Supprimer le tampon',
    customStamp: 'Personnalisé…',
    createCustomStamp: 'Créer un tampon personnalisé',
    customStampTextLabel: 'Texte (plusieurs lignes possibles) :',
    customStampPlaceholder: 'Saisissez le texte du tampon…\nEntrée pour aller à la ligne',
    customStampColorLabel: 'Couleur :',
    back: 'Retour',
    createStamp: 'Créer le tampon',
    enterUrl: 'Saisissez l’URL :',
    addLink: 'Ajouter le lien',
    linkRefused:
      'Seules les adresses web (http, https) et e-mail (mailto) sans espaces peuvent servir de lien.',
    redactionNotice:
      'Les marques de caviardage ne masquent le contenu qu’à l’écran. Il reste dans le fichier tant que vous n’avez pas appliqué le caviardage.',
    cropHint: 'Faites glisser les bords pour définir la zone de recadrage',
    cropThisPage: 'Recadrer cette page',
    cropAllPages: 'Recadrer toutes les pages',
    cropArea: 'Zone de recadrage (les flèches la déplacent, Maj par 10)',
    cropHandle: 'Bord de recadrage (les flèches le déplacent, Maj par 10)',
    editComment: 'Modifier le commentaire',
    addComment: 'Ajouter un commentaire',
    addNote: 'Ajouter une note',
    stickyNoteHint:
      'Note adhésive — cliquez n’importe où pour placer une note sans sélectionner de texte.',
    commentPlaceholder: 'Saisissez votre commentaire…',
    ctrlEnterToSave: 'Ctrl+Entrée pour enregistrer',
    update: 'Mettre à jour',
    viewComment: 'Voir le commentaire',
  },
  sections: {
    measure: {
      scaleTitle: 'Échelle de mesure',
      current: 'En usage : {scale}',
      preset: 'Une échelle standard',
      custom: 'Une échelle à moi',
      onPaper: 'Sur papier',
      onPaperEquals: 'sur papier valent',
      inReality: 'En réalité',
      drawToCalibrate: 'Tracer une ligne pour étalonner…',
      calibrateHint:
        'Tracez le long d’une cote connue, par exemple un mur coté 4,5 m. Idéal pour les plans numérisés.',
      calibrateStart: 'Tracez une ligne le long d’un élément dont vous connaissez la longueur.',
      calibrateAsk: 'Quelle est la longueur réelle de la ligne tracée ?',
      knownLength: 'Longueur réelle',
      note: 'Chaque mesure garde l’échelle de sa création ; changer d’échelle ne touche que les nouvelles.',
      useScale: 'Utiliser cette échelle',
    },
    signature: {
      title: 'Signatures',
      draw: 'Dessiner',
      type: 'Saisir',
      upload: 'Importer',
      savedCount: 'Enregistrées ({count})',
      nameLabel: 'Nom de la signature (facultatif)',
      namePlaceholder: 'Ma signature',
      defaultName: 'Signature {n}',
      typeNameLabel: 'Saisissez votre nom',
      typePlaceholder: 'Marie Dupont',
      typeHint: 'Saisissez votre nom ci-dessus pour voir les styles',
      saveSignature: 'Enregistrer la signature',
      uploadHint:
        'Importer une image de signature depuis un fichier (PNG, JPG, GIF — un PNG à fond transparent donne le meilleur résultat)',
      removeBackground: 'Supprimer le fond blanc',
      chooseImage: 'Choisir une image…',
      emptyMessage:
        'Aucune signature enregistrée. Dessinez-en ou saisissez-en une pour commencer !',
      use: 'Utiliser',
      unreadablePicture:
        'Cette image est illisible. Utilisez un fichier PNG, JPEG, GIF, BMP ou WebP.',
      saveFailed:
        'Les signatures n’ont pas pu être enregistrées ; la modification ne vaut que jusqu’à la fermeture du programme.',
    },
  },
}

export default toolTexts
