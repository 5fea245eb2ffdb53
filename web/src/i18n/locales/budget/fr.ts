/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'Ce document est trop volumineux pour être parcouru d’un seul coup : {megabytes} Mo en {count} objet, et le programme lit au plus {limit} objets d’un document de cette taille dans la mémoire qu’il s’accorde. | Ce document est trop volumineux pour être parcouru d’un seul coup : {megabytes} Mo en {count} objets, et le programme lit au plus {limit} objets d’un document de cette taille dans la mémoire qu’il s’accorde.',
    tooSlow:
      'Le parcours de ce document de {megabytes} Mo a pris plus que la {seconds} seconde que le programme s’accorde, et a été arrêté. | Le parcours de ce document de {megabytes} Mo a pris plus que les {seconds} secondes que le programme s’accorde, et a été arrêté.',
    tooMuchMemory:
      'Le parcours de ce document de {megabytes} Mo demande plus que les {limit} Mo de mémoire que le programme s’accorde, et a été arrêté.',
  },
}

export default budgetTexts
