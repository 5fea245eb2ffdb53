/**
 * Texts of the viewer's fillable fields and XFA forms. Each language's
 * catalogue spreads its own copy into its sections.
 */
const formTexts = {
  viewer: {
    formValuesNotWritten:
      'Er is niets opgeslagen: de waarde in het veld {names} kon niet in het formulier van dit bestand worden geschreven. | Er is niets opgeslagen: de waarden in de velden {names} konden niet in het formulier van dit bestand worden geschreven.',
    selectOption: '-- Kiezen --',
    signHere: 'Hier ondertekenen',
    calculationsNotWorkedOut:
      'Sommige totalen in dit formulier worden berekend door scripts die Vellumo niet uitvoert; ze worden hier dus niet bijgewerkt. Controleer ze voordat u erop vertrouwt.',
    dismissNotice: 'Sluiten',
  },
  xfa: {
    viewingNotice:
      'Dit is een Adobe XFA-formulier. U kunt het lezen, invullen, opslaan en afdrukken, maar de hulpmiddelen voor aantekeningen, bewerken en pagina’s gelden niet voor dit soort document.',
    computesValuesNotice:
      'Dit formulier berekent zelf enkele waarden — een totaal, een belasting, een vervaldatum. Vellumo kan dat niet, dus die velden blijven zoals ze zijn. Controleer ze voordat u het verstuurt.',
    noPagesToPrint: 'Dit formulier leverde geen pagina’s op om af te drukken.',
  },
}

export default formTexts
