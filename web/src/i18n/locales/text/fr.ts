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
    terms: 'Rechercher aussi ces mots ou expressions (un par ligne)',
    termsPlaceholder: 'p. ex. un nom, un numéro de dossier, une société',
    wholeWords: 'Mots entiers uniquement',
    search: 'Rechercher dans le document',
    searching: 'Recherche…',
    found: '{count} trouvé(s) sur {pages} page(s). Décochez ce qui doit rester.',
    nothing: 'Rien trouvé.',
    noText:
      'La ou les pages {pages} n’ont pas de texte à rechercher — elles sont probablement numérisées. Lancez d’abord la reconnaissance de texte, puis recherchez à nouveau.',
    selectAll: 'Tout sélectionner',
    selectNone: 'Ne rien sélectionner',
    page: 'Page {page}',
    mark: 'Marquer {count} pour caviardage',
    failed: 'La recherche a échoué : {error}',
    marked:
      '{count} élément(s) marqué(s) pour caviardage. Vérifiez les marques sur la page, puis utilisez Appliquer les caviardages pour supprimer définitivement le contenu.',
  },
  redactApply: {
    alsoIn: 'Les mots masqués figurent aussi dans :\n{places}\n\nLes supprimer là aussi ?',
    bookmark: 'Signet',
    removeThere: 'Supprimer là aussi',
    keepThere: 'Les garder',
    attachmentsLost:
      'Les fichiers joints ne sont pas conservés, car ils peuvent contenir le contenu masqué : {names}.',
    tagsLost: 'Les balises du document (sa structure pour les lecteurs d’écran) sont perdues.',
    info_Title: 'Titre',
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
    found: '{count} trouvé(s) sur {pages} page(s). Décochez ceux à conserver.',
    nothing: 'Introuvable.',
    page: 'Page {page}',
    blocked_spansLines: 'continue sur la ligne suivante — à modifier à la main',
    blocked_notHorizontal: 'pas écrit à l’horizontale — à modifier à la main',
    note: 'Chaque ligne modifiée est recouverte et recomposée dans la police la plus proche : vérifiez le résultat. Les pages qui sont des images de texte n’ont rien à trouver ; rendez-les d’abord interrogeables.',
    underneath:
      'Les anciens mots restent dans le fichier sous les nouveaux : ils peuvent encore être copiés ou extraits. Pour supprimer des mots définitivement, utilisez Rechercher et caviarder.',
    replace: 'Remplacer {count}',
    done: '{count} ligne(s) modifiée(s). Vérifiez-les avant d’enregistrer.',
  },
}

export default textTexts
