import type { MessageSchema } from './en'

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
}

export default fr
