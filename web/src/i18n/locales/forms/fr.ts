/**
 * Texts of the viewer's fillable fields and XFA forms. Each language's
 * catalogue spreads its own copy into its sections.
 */
const formTexts = {
  viewer: {
    formValuesNotWritten:
      "Rien n'a été enregistré : la valeur saisie dans le champ {names} n'a pas pu être écrite dans le formulaire de ce fichier. | Rien n'a été enregistré : les valeurs saisies dans les champs {names} n'ont pas pu être écrites dans le formulaire de ce fichier.",
    selectOption: '-- Choisir --',
    signHere: 'Signez ici',
    calculationsNotWorkedOut:
      "Certains totaux de ce formulaire sont calculés par des scripts que Vellumo n'exécute pas ; ils ne sont donc pas mis à jour ici. Vérifiez-les avant de vous y fier.",
    dismissNotice: 'Fermer',
  },
  xfa: {
    viewingNotice:
      "Ceci est un formulaire XFA d'Adobe. Vous pouvez le lire, le remplir, l'enregistrer et l'imprimer, mais les outils d'annotation, de modification et de pages ne s'appliquent pas à ce type de document.",
    computesValuesNotice:
      "Ce formulaire calcule lui-même certaines valeurs — un total, une taxe, une échéance. Vellumo ne peut pas le faire : ces champs restent tels quels. Vérifiez-les avant de l'envoyer.",
    noPagesToPrint: "Ce formulaire n'a produit aucune page à imprimer.",
  },
}

export default formTexts
