import layerTexts from './layers/fr'
import type { MessageSchema } from './en'
import windowTexts from './window/fr'
import toolTexts from './tools/fr'

const fr: MessageSchema = {
  common: {
    cancel: 'Annuler',
    close: 'Fermer',
    ok: 'OK',
    save: 'Enregistrer',
    apply: 'Appliquer',
    delete: 'Supprimer',
    remove: 'Retirer',
    clear: 'Effacer',
    yes: 'Oui',
    no: 'Non',
    error: 'Erreur',
    pages: 'Pages',
    selectFiles: 'Sélectionner des fichiers',
    download: 'Télécharger',
    print: 'Imprimer',
    export: 'Exporter',
    retry: 'Réessayer',
    maximize: 'Agrandir',
    restore: 'Restaurer',
  },
  app: {
    unavailable: {
      notYet:
        '{feature} : cette fonction n’est pas encore disponible dans cette version de Vellumo.',
      newDocument: 'Nouveau document vierge',
      mergePdfs: 'Fusionner des PDF',
      imagesToPdf: 'Créer un PDF à partir d’images',
      print: 'Impression',
      preferences: 'Préférences',
      findReplace: 'Rechercher et remplacer',
    },
    saveFailed: {
      message:
        'Impossible d’enregistrer « {name} ». Fermer quand même et perdre les modifications ?',
      title: 'Échec de l’enregistrement',
      closeAnyway: 'Fermer quand même',
    },
    flatten: {
      success: 'Document enregistré et aplati avec succès.',
    },
    updates: {
      managedExternally:
        'Les mises à jour de Vellumo sont distribuées par votre boutique d’applications (par ex. Flathub). Utilisez-la pour mettre à jour.',
      upToDate: 'Vous utilisez la dernière version de Vellumo ({version}).',
      checkFailed: 'Impossible de rechercher des mises à jour. Vérifiez votre connexion Internet.',
    },
    ocr: {
      viewerUnavailable: 'PDFViewer indisponible',
      gettingPage: 'Récupération de la page {page}...',
      pageDataError: 'Impossible d’obtenir les données de la page {page}',
      failed: 'Échec de l’OCR : {error}',
    },
    compression: {
      complete:
        'Compression terminée !\n\nOriginal : {original}\nCompressé : {compressed}\nRéduit de {savings} %\n\nEnregistré dans : {path}',
    },
    encrypt: {
      success: 'Document enregistré avec une protection par mot de passe.',
    },
    password: {
      incorrect: 'Mot de passe incorrect. Veuillez réessayer.',
      decryptFailed: 'Échec du déchiffrement : {error}',
    },
    errors: {
      notPdf:
        'Impossible d’ouvrir « {name} » : ce n’est pas un fichier PDF, ou il est endommagé au point de ne pas pouvoir être réparé.',
      openFile: 'Erreur lors de l’ouverture du fichier : {error}',
      addPages: 'Impossible d’ajouter les pages : {error}',
      saveFile: 'Erreur lors de l’enregistrement du fichier : {error}',
      saveFlattened: 'Erreur lors de l’enregistrement du fichier aplati : {error}',
      print: 'Erreur d’impression : {error}',
      loadMetadata: 'Erreur lors du chargement des métadonnées du document : {error}',
      saveMetadata: 'Erreur lors de l’enregistrement des métadonnées du document : {error}',
      scanToPdf: 'Impossible de créer le PDF à partir de la numérisation : {error}',
      saveCompressed: 'Impossible d’enregistrer le document compressé : {error}',
      crop: 'Échec du recadrage : {error}',
      encrypt: 'Impossible de chiffrer le document : {error}',
      loadPdf: 'Impossible de charger le PDF : {error}',
      sanitize: 'Impossible d’assainir le PDF : {error}',
    },
    redact: {
      none: 'Aucune marque de caviardage à appliquer. Utilisez d’abord l’outil de caviardage pour marquer des zones.',
      confirm:
        'Appliquer définitivement {count} marque(s) de caviardage sur {pages} page(s) ?\n\nLe contenu situé sous chaque marque sera supprimé du document et ne pourra pas être récupéré. Les pages caviardées seront converties en images aplaties, et leurs éléments interactifs (liens, champs de formulaire) seront supprimés.\n\nÉdition → Annuler revient en arrière tant que vous n’avez pas enregistré. Une fois enregistré, le contenu disparaît définitivement du fichier ; fermez sans enregistrer pour conserver l’original.',
      error: 'Erreur lors de l’application des caviardages : {error}',
      unapplied:
        'Ce document contient {count} marque(s) de caviardage non appliquée(s). Tant qu’elles ne sont pas appliquées, elles ne masquent le contenu que visuellement — les données sous-jacentes restent dans le fichier et peuvent être extraites.\n\nLes appliquer définitivement maintenant avant d’enregistrer ?',
      confirmTitle: 'Appliquer les caviardages',
      saveWithout: 'Enregistrer sans appliquer',
    },
    repair: {
      offerTitle: 'Document endommagé',
      offerMessage:
        '« {name} » n’a pas pu être ouvert — son index interne semble endommagé. Vellumo peut essayer de réparer une copie et l’ouvrir à la place. Votre fichier d’origine ne sera pas modifié.',
      repairAndOpen: 'Réparer et ouvrir',
      repair: 'Réparer',
      confirmTitle: 'Réparer le document',
      confirmMessage:
        'Reconstruire l’index interne de ce document ? Cela peut récupérer du contenu qui semble vide ou manquant. La version réparée n’est pas enregistrée automatiquement : vous pouvez donc la vérifier avant de la conserver.',
      done: 'Document réparé — {pages} page(s) récupérée(s). Vérifiez qu’il s’affiche correctement, puis enregistrez.',
      donePartial:
        'Document réparé, mais seules {pages} page(s) sur {before} ont pu être récupérées. Vérifiez-le avant d’enregistrer et conservez votre fichier d’origine.',
      openedRepaired:
        'Copie réparée ouverte — {pages} page(s) récupérée(s). Votre fichier d’origine est inchangé.',
      failed: 'Impossible de réparer le document : {error}',
      unavailable:
        'La réparation de documents nécessite qpdf, qui est introuvable. Installez qpdf et réessayez.',
    },
    drop: {
      hint: 'Déposer pour ouvrir',
      notPdf:
        'Seuls les PDF et les images peuvent être ouverts en les déposant ici. Non ouverts : {names}',
    },
    closeFailed:
      "Vellumo n'a pas pu terminer la fermeture : {error}\n\nLa fenêtre reste ouverte pour qu'aucun travail ne soit perdu.",
    protection: {
      title: 'Document protégé par mot de passe',
      question:
        "« {name} » a été ouvert avec un mot de passe. L'enregistrer sans le mot de passe ? N'importe qui pourrait alors ouvrir le fichier enregistré.",
      saveUnprotected: 'Enregistrer sans mot de passe',
      keepPassword: 'Garder le mot de passe',
      failed: 'Impossible de protéger le fichier enregistré par son mot de passe : {error}',
    },
  },
  welcome: {
    tagline: 'Un éditeur PDF moderne pour Linux',
    openPdf: 'Ouvrir un PDF',
    openPdfHint: 'Ouvrir un document existant',
    newBlank: 'Nouveau document vierge',
    newBlankHint:
      'Partir d’une page vierge — créez des formulaires, ajoutez du texte et des images',
    mergePdfs: 'Fusionner des PDF',
    mergePdfsHint: 'Combiner plusieurs fichiers',
    features: {
      viewNavigate: 'Afficher et parcourir des PDF',
      addText: 'Ajouter du texte et des annotations',
      drawHighlight: 'Dessiner et surligner',
      mergeSplit: 'Fusionner et scinder des pages',
    },
    toOpenFile: 'pour ouvrir un fichier',
  },
  header: {
    open: 'Ouvrir',
    searchPlaceholder: 'Rechercher...',
    noResults: '0 résultat',
    previousResult: 'Résultat précédent',
    nextResult: 'Résultat suivant',
    clearSearch: 'Effacer la recherche',
    closeTab: "Fermer l'onglet",
  },
  saveConfirm: {
    title: 'Modifications non enregistrées',
    singleMessage: '"{name}" contient des modifications non enregistrées.',
    multipleMessage: '{count} documents contiennent des modifications non enregistrées.',
    question: 'Enregistrer les modifications avant de fermer ?',
    dontSave: 'Ne pas enregistrer',
  },
  fileNotFound: {
    title: 'Fichier inaccessible',
    message: 'Le fichier "{name}" n\'a pas pu être ouvert.',
    flatpakInfo:
      '<strong>Remarque :</strong> en Flatpak, les fichiers récents des sessions précédentes peuvent être inaccessibles en raison des restrictions de sécurité du bac à sable. Utilisez <em>Fichier → Ouvrir</em> pour sélectionner à nouveau le fichier.',
    movedOrDeleted: 'Il a peut-être été déplacé, renommé ou supprimé.',
    removedFromRecent: 'Ce fichier a été retiré de la liste des fichiers récents.',
  },
  passwordPrompt: {
    title: 'Mot de passe requis',
    fileLabelPrefix: 'Le fichier',
    protectedSuffix: "est protégé par un mot de passe. Saisissez le mot de passe pour l'ouvrir.",
    password: 'Mot de passe',
    enterPasswordPlaceholder: 'Saisissez le mot de passe',
    showPassword: 'Afficher le mot de passe',
    hidePassword: 'Masquer le mot de passe',
    open: 'Ouvrir',
    enterPasswordError: 'Veuillez saisir un mot de passe',
  },
  security: {
    contentTitleFiles: 'Ce PDF contient des fichiers intégrés',
    contentTitleBoth: 'Ce PDF contient du contenu actif et des fichiers intégrés',
    explanationFiles:
      'Ce document transporte d’autres fichiers. Vellumo ne les ouvre jamais ; cet avis concerne ce qu’ils pourraient faire s’ils étaient ouverts ailleurs, et s’il faut les garder dans le fichier.',
    title: 'Avis de sécurité',
    contentTitle: 'Ce PDF contient du contenu actif',
    explanation:
      "Ce document contient des scripts ou des actions qu'un lecteur PDF pourrait exécuter. Vellumo ne les exécute jamais ; cet avis porte sur ce que le fichier pourrait faire dans d'autres lecteurs, et sur le fait de les y conserver ou non.",
    noteLabel: 'Remarque :',
    featureNote:
      '"Ouvrir tel quel" laisse le document inchangé, les calculs d\'un formulaire fonctionnent donc toujours dans d\'autres lecteurs. "Ouvrir nettoyé" supprime les scripts et les actions ; le formulaire reste remplissable.',
    detectedLabel: 'Ce qui a été détecté :',
    riskLabel: 'RISQUE {level}',
    level_high: 'ÉLEVÉ',
    level_medium: 'MOYEN',
    level_low: 'FAIBLE',
    rememberChoice:
      'Ne plus demander pour des fichiers similaires (modifiable dans le menu Édition)',
    openSanitized: 'Ouvrir nettoyé',
    openWithScripts: 'Ouvrir tel quel',
    uncheckedTitle: 'Impossible de vérifier si ce PDF contient du contenu actif',
    uncheckedExplanation:
      "Vellumo n'a pas pu rechercher de scripts ou d'actions dans ce document ({error}) ; il peut donc en contenir. Vellumo ne les exécute jamais. Ne l'ouvrez que si vous faites confiance à sa provenance ; \"Ouvrir nettoyé\" supprime ceux qu'il trouve.",
    threat: {
      document_script: 'Script automatique',
      launch: 'Action de lancement',
      field_script: 'Script de champ de formulaire',
      submit_form: 'Envoi de formulaire',
      import_data: 'Importation de données',
      embedded_files: 'Fichiers incorporés',
      xfa_scripts: 'Formulaire XFA avec scripts',
      other_script: 'Script non rattaché',
      form_formatting: 'Mise en forme de formulaire',
      xfa: 'Formulaire XFA',
      auto_open: "Action d'ouverture",
    },
    threatHint: {
      document_script:
        "S'exécute tout seul quand le document ou une page s'ouvre, se ferme, est enregistré ou imprimé.",
      launch: "Peut lancer d'autres programmes sur votre ordinateur.",
      field_script:
        "S'exécute quand un champ est rempli ou qu'on clique sur un élément, et fait plus que la mise en forme standard.",
      submit_form: 'Peut envoyer à un serveur ce que vous saisissez dans le formulaire.',
      import_data: "Peut charger dans le formulaire des données venues d'ailleurs.",
      embedded_files: "Contient d'autres fichiers, qui pourraient inclure des programmes.",
      xfa_scripts: 'Un formulaire Adobe XFA dont la mise en page contient des scripts.',
      other_script: 'Un script rattaché à aucune page, aucun champ ni lien.',
      form_formatting:
        "Mise en forme standard des dates, nombres et totaux des champs de formulaire, avec les seules fonctions intégrées d'Acrobat.",
      xfa: 'Un formulaire Adobe XFA, sans scripts.',
      auto_open: "Fait autre chose qu'exécuter un script à l'ouverture.",
    },
  },
  xfa: {
    title: 'Formulaire Adobe',
    dynamicHeading: 'Ce formulaire ne peut pas être mis en page',
    hybridHeading: 'Ce document contient deux mises en page de formulaire',
    dynamicExplanation:
      "Le formulaire de ce document n'est pas stocké dans le PDF. C'est une description XFA — un format Adobe qui doit être assemblé en formulaire à l'ouverture du fichier.",
    dynamicPlaceholder:
      "Vellumo met en page la plupart d'entre eux, mais pas celui-ci. Il reste la page de substitution du document, en général un message demandant d'ouvrir le fichier dans Adobe Reader — et cette page est vraiment tout ce que contient le PDF.",
    dynamicAdvice:
      "Pour remplir ce formulaire, il vous faudra Adobe Acrobat Reader. Vous pouvez tout de même l'ouvrir ici pour lire, annoter ou imprimer les pages, et si l'expéditeur peut fournir un formulaire PDF ordinaire, celui-ci fonctionnera normalement.",
    hybridExplanation:
      "Il contient une description Adobe XFA à côté d'un formulaire PDF ordinaire. Vellumo utilise le formulaire ordinaire, qui est dessiné sur les pages elles-mêmes.",
    hybridFieldsFound:
      "Cette couche contient les champs : ce document s'ouvre et se remplit donc normalement ici.",
    hybridNoFields:
      "Cette couche ne contient aucun champ : il n'y a donc rien à remplir ici. Les pages s'ouvriront normalement.",
    openFormLayer: 'Ouvrir le formulaire',
    openAsIs: 'Ouvrir quand même',
    toolDoesNotApplyTitle: "Ceci ne s'applique pas à un formulaire Adobe",
    toolDoesNotApply:
      "Les pages d'un formulaire XFA ne contiennent que son espace réservé — le formulaire est une description que Vellumo assemble à l'ouverture du fichier, conservée à côté des pages et non sur elles.\n\nUn outil qui agit sur les pages n'a donc rien à traiter ici, et un outil qui réécrit le fichier le rendrait sans le formulaire.\n\nVous pouvez lire ce document, le remplir, l'enregistrer et l'imprimer.",
  },
  history: {
    title: "Historique d'annulation",
    empty: "Rien n'a encore été fait sur ce document.",
    hint: 'Choisissez une étape pour revenir juste après elle. Les étapes annulées sont en gris et peuvent être rétablies de la même façon.',
    start: "À l'ouverture",
    unnamed: 'Étape',
    type_item: 'Marque',
    type_redaction: 'Marque de caviardage',
    type_measure: 'Mesure',
    type_formfield: 'Champ de formulaire',
    add: 'Ajouter : {type}',
    addMany: 'Ajouter : {type} ({count})',
    update: 'Modifier : {type}',
    delete: 'Supprimer : {type}',
    deleteMany: 'Supprimer : {type} ({count})',
    move: 'Déplacer : {type}',
    rotate: 'Faire pivoter des pages ({count})',
    reorder: 'Réorganiser les pages',
    movePages: 'Déplacer des pages',
    deletePage: 'Supprimer la page {page}',
    bates: 'Numérotation Bates',
    redactionsApplied: 'Appliquer les caviardages',
    headerFooter: 'En-têtes et pieds de page',
    crop: 'Rogner les pages',
    ocr: 'Rendre consultable (OCR)',
    accessibility: "Corrections d'accessibilité",
    xfaSections: 'Ajouter ou retirer des sections du formulaire',
    addPages: 'Ajouter des pages',
    findReplace: 'Remplacer du texte ({count})',
    removeRedactionMarks: 'Retirer les marques de caviardage ({count})',
    redactionMarksRemoved: '{count} marques de caviardage retirées. Édition → Annuler les remet.',
    repair: 'Réparer le document',
  },
  toolbar: {
    highlight: 'Surlignage',
    underline: 'Soulignement',
    strikethrough: 'Barré',
    comment: 'Commentaire',
    text: 'Texte',
    freehand: 'Main levée',
    rectangle: 'Rectangle',
    circle: 'Cercle',
    arrow: 'Flèche',
    link: 'Lien',
    image: 'Image',
    stamp: 'Tampon',
    signature: 'Signature',
    zoomIn: 'Zoom avant',
    zoomOut: 'Zoom arrière',
    zoomLevel: 'Niveau de zoom',
    zoomLevelHint: 'Saisissez un niveau de zoom, par exemple 150, puis appuyez sur Entrée',
    previousPage: 'Page précédente',
    nextPage: 'Page suivante',
    pageNumber: 'Numéro de page',
    pageNumberHint: 'Saisissez un numéro de page puis appuyez sur Entrée',
    pageOf: 'sur {count}',
  },
  menu: {
    actualSize: 'Taille réelle',
    fitPage: 'Ajuster à la page',
    fitWidth: 'Ajuster à la largeur',
    ...windowTexts.menu,
  },
  viewer: {
    ...toolTexts.viewer,
    pageAlt: 'Page {page}',
    ...layerTexts.viewer,
  },
  clipboard: layerTexts.clipboard,
  share: {
    checkout: {
      mine: 'Réservé pour vous afin de modifier les pages. Enregistrez pour le rendre au bureau.',
      theirs:
        "{name} modifie les pages. Vous pouvez lire ce document jusqu'à ce qu'il soit enregistré.",
    },
    library: {
      tabTooltip: '{path} dans la bibliothèque du bureau {office}',
    },
    markup: {
      alreadyShared:
        'Vos annotations sont déjà au bureau : chacun les voit à mesure que vous les faites.',
    },
    ...windowTexts.share,
  },
  metadata: {
    title: 'Métadonnées du document',
    headerDescription: 'Modifiez les propriétés et les métadonnées du document.',
    titleLabel: 'Titre',
    titlePlaceholder: 'Titre du document',
    author: 'Auteur',
    authorPlaceholder: 'Nom de l’auteur',
    subject: 'Sujet',
    subjectPlaceholder: 'Sujet du document',
    keywords: 'Mots-clés',
    keywordsPlaceholder: 'Mots-clés, séparés par des virgules',
    creatorApplication: 'Application de création',
    creatorPlaceholder: 'Application utilisée pour créer le document',
    producerLabel: 'Producteur :',
    createdLabel: 'Créé :',
    modifiedLabel: 'Modifié :',
    unknown: 'Inconnu',
  },
  ...windowTexts.sections,
  ...toolTexts.sections,
}

export default fr
