/** Texts of page text: the search's progress, Find and Redact. */
const textTexts = {
  pageText: {
    progress: 'Page {page} sur {pages}…',
  },
  redactSearch: {
    title: 'Rechercher et caviarder',
    intro:
      'Trouvez les données personnelles et les mots choisis dans tout le document et marquez-les pour le caviardage. Rien n’est supprimé avant l’application des caviardages : chaque marque peut d’abord être vérifiée sur la page.',
    find: 'Rechercher',
    kind_email: 'Adresses e-mail',
    kind_phone: 'Numéros de téléphone',
    kind_ssn: 'Numéros de sécurité sociale',
    kind_card: 'Numéros de carte de paiement',
    kind_iban: 'Numéros de compte bancaire (IBAN)',
    kind_term: 'Mot ou expression',
    where_actualText: 'texte de remplacement (ActualText)',
    where_offPage: 'hors des bords de la page',
    where_noWidget: 'un champ sans widget',
    noPage: "Sur aucune page (retiré à l'application des caviardages)",
    outside:
      'Trouvé hors du texte visible : {places}. Le marquer noircit ce que la page y dessine, ou la page entière.',
    terms: 'Rechercher aussi ces mots ou expressions (un par ligne)',
    termsPlaceholder: 'p. ex. un nom, un numéro de dossier, une société',
    wholeWords: 'Mots entiers uniquement',
    search: 'Rechercher dans le document',
    searching: 'Recherche…',
    found:
      '{count} trouvé sur {pages} page. Décochez ce qui doit rester. | {count} trouvés sur {pages} pages. Décochez ce qui doit rester.',
    nothing: 'Rien trouvé.',
    noText:
      'La page {pages} n’a pas de texte à rechercher — elle est probablement numérisée. Lancez d’abord la reconnaissance de texte, puis recherchez à nouveau. | Les pages {pages} n’ont pas de texte à rechercher — elles sont probablement numérisées. Lancez d’abord la reconnaissance de texte, puis recherchez à nouveau.',
    selectAll: 'Tout sélectionner',
    selectNone: 'Ne rien sélectionner',
    page: 'Page {page}',
    mark: 'Marquer {count} pour caviardage',
    failed: 'La recherche a échoué : {error}',
    marked:
      '{count} élément marqué pour caviardage. Vérifiez les marques sur la page, puis utilisez Appliquer les caviardages pour supprimer définitivement le contenu. | {count} éléments marqués pour caviardage. Vérifiez les marques sur la page, puis utilisez Appliquer les caviardages pour supprimer définitivement le contenu.',
  },
  redactApply: {
    alsoIn: 'Les mots masqués figurent aussi dans :\n{places}\n\nLes supprimer là aussi ?',
    bookmark: 'Signet',
    pageLabel: 'Libellé de page',
    linkAddress: 'Adresse du lien',
    destination: 'Destination nommée',
    removeThere: 'Supprimer là aussi',
    keepThere: 'Les garder',
    attachmentsLost:
      'Les fichiers joints ne sont pas conservés, car ils peuvent contenir le contenu masqué : {names}.',
    tagsLost: 'Les balises du document (sa structure pour les lecteurs d’écran) sont perdues.',
    fieldsCovered:
      '{count} champ de formulaire ou annotation sous les marques est supprimé entièrement, avec sa valeur et ce qu’il affiche. | {count} champs de formulaire et annotations sous les marques sont supprimés entièrement, avec leurs valeurs et ce qu’ils affichent.',
    info_Title: 'Titre',
    info_Author: 'Auteur',
    info_Creator: 'Créateur',
    info_Producer: 'Producteur',
    info_custom: 'Propriété du document {name}',
    xmp: 'Métadonnées du document (XMP)',
    info_Subject: 'Sujet',
    info_Keywords: 'Mots-clés',
    info_VellumoKeywords: 'Mots-clés',
  },
  findReplace: {
    title: 'Rechercher et remplacer',
    find: 'Rechercher',
    replaceWith: 'Remplacer par',
    matchCase: 'Respecter la casse',
    wholeWords: 'Mots entiers uniquement',
    findAll: 'Tout rechercher',
    searching: 'Recherche…',
    failed: 'Impossible de rechercher dans le document : {error}',
    found:
      '{count} trouvé sur {pages} page. Décochez ceux à conserver. | {count} trouvés sur {pages} pages. Décochez ceux à conserver.',
    nothing: 'Introuvable.',
    page: 'Page {page}',
    blocked_spansLines: 'continue sur la ligne suivante — à modifier à la main',
    blocked_notHorizontal: 'pas écrit à l’horizontale — à modifier à la main',
    note: 'Chaque ligne modifiée est recouverte et recomposée dans la police la plus proche : vérifiez le résultat. Les pages qui sont des images de texte n’ont rien à trouver ; rendez-les d’abord interrogeables.',
    removedOnSave:
      'À l’enregistrement, les anciens mots sont retirés des pages sous les nouveaux : la copie et la recherche ne trouvent plus que le nouveau texte. Pour masquer des mots sans les remplacer, utilisez Rechercher et caviarder.',
    replace: 'Remplacer {count}',
    done: '{count} ligne modifiée. Vérifiez-la avant d’enregistrer. | {count} lignes modifiées. Vérifiez-les avant d’enregistrer.',
    grew: 'Une ligne ne tenait pas et passe à la ligne dans sa colonne : le texte a grandi de {count} ligne. | Les lignes qui ne tenaient pas passent à la ligne dans leurs colonnes : le texte a grandi de {count} lignes.',
  },
  accessibility: {
    title: 'Vérification de l’accessibilité',
    checking: 'Vérification…',
    checkAgain: 'Vérifier à nouveau',
    failed: 'Impossible de vérifier le document : {error}',
    intro:
      'Recherche ce qui empêche un lecteur d’écran d’utiliser ce document. Quand la réponse peut être fournie ici, le problème peut être corrigé ici ; les corrections sont conservées à l’enregistrement.',
    summary:
      '{problems} problème, {considerations} à considérer. | {problems} problèmes, {considerations} à considérer.',
    summaryClean:
      'Rien de ce qu’un programme peut vérifier n’est en défaut. Les points du bas demandent encore une personne.',
    fixed: 'Corrigé. Enregistrez le document pour conserver la modification.',
    fix: 'Corriger',
    fixFailed: 'Impossible d’appliquer la correction : {error}',
    status_pass: 'Réussi',
    status_fail: 'Problème',
    status_warn: 'À considérer',
    status_unknown: 'Impossible à vérifier',
    check_tagged: 'Balises',
    check_rearranged: 'Les balises seront perdues à l’enregistrement',
    check_language: 'Langue du document',
    check_title: 'Titre',
    check_displayTitle: 'Titre affiché à la place du nom de fichier',
    check_text: 'Texte réel',
    check_altText: 'Descriptions des images',
    check_formTooltips: 'Libellés des champs de formulaire',
    check_tabOrder: 'Ordre de tabulation',
    check_headings: 'Titres de section',
    check_bookmarks: 'Signets',
    why_tagged:
      'Le document n’a pas de balises : un lecteur d’écran ne peut pas distinguer les titres du corps du texte ni parcourir les listes et les tableaux. Les balises ne peuvent pas être ajoutées de façon fiable après coup : exportez à nouveau le document depuis le programme qui l’a créé, avec le balisage activé — dans Word, l’option des balises d’accessibilité à l’enregistrement en PDF ; dans LibreOffice, l’option PDF/UA à l’exportation.',
    why_rearranged:
      'Des pages ont été supprimées ou déplacées : l’enregistrement crée donc un nouveau fichier à partir des pages, sans les balises. Modifiez les pages dans l’original et exportez à nouveau, ou gardez les balises de ce fichier en l’enregistrant sans réorganiser les pages.',
    why_language:
      'Sans langue, un lecteur d’écran doit deviner comment prononcer le texte, et se trompe souvent.',
    why_title:
      'Le titre est ce qu’annonce un lecteur d’écran et ce qu’affiche un lecteur en haut de la fenêtre.',
    why_displayTitle:
      'Il faut indiquer aux lecteurs d’afficher le titre du document plutôt que son nom de fichier, comme l’exigent les règles d’accessibilité.',
    why_text:
      'La page {pages} n’a pas de texte : c’est une image de texte, illisibles pour un lecteur d’écran. Rendez-la interrogeables par reconnaissance de texte. | Les pages {pages} n’ont pas de texte : ce sont des images de texte, illisibles pour un lecteur d’écran. Rendez-les interrogeables par reconnaissance de texte.',
    openOcr: 'Rendre interrogeable…',
    why_altTextUnknown:
      'Impossible à vérifier sans balises, car ce sont les balises qui désignent une image.',
    why_altText:
      '{count} image sur {total} n’a pas de description : un lecteur d’écran la saute ou dit seulement « image ». Dites ce qu’elle montre. | {count} images sur {total} n’ont pas de description : un lecteur d’écran les saute ou dit seulement « image ». Dites ce que montre chacune.',
    page: 'Page {page}',
    pageUnknown: 'Page inconnue',
    describePicture: 'Ce que montre cette image',
    saveDescriptions: 'Enregistrer les descriptions',
    why_formTooltips:
      '{count} champ n’a pas de description : un lecteur d’écran n’annonce que le nom interne du champ. | {count} champs n’ont pas de description : un lecteur d’écran n’annonce que le nom interne du champ.',
    describeField: 'Ce qu’il faut saisir ici',
    why_tabOrder:
      'Sur la page {pages}, la touche Tab parcourt liens et champs dans un ordre qui ne suit pas la structure du document. | Sur les pages {pages}, la touche Tab parcourt liens et champs dans un ordre qui ne suit pas la structure du document.',
    why_headings:
      'Les balises ne contiennent aucun titre de section : un utilisateur de lecteur d’écran ne peut pas passer d’une section à l’autre. Marquez les titres comme titres dans le document d’origine.',
    why_bookmarks:
      'Un document aussi long devrait avoir des signets pour s’y retrouver. Ajoutez-les dans le panneau Signets.',
    manualTitle: 'À vérifier vous-même',
    manualReadingOrder:
      'Ordre de lecture : le texte se lit dans un ordre logique, colonnes, encadrés et notes compris.',
    manualColour:
      'Couleur : le texte se détache nettement du fond, et la couleur n’est pas le seul moyen de montrer quelque chose.',
    manualLinks: 'Liens : le texte de chaque lien dit où il mène, pas « cliquez ici ».',
    manualTables: 'Tableaux : les cellules d’en-tête sont marquées comme en-têtes.',
  },
}

export default textTexts
