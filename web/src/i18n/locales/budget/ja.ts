/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'この文書は大きすぎて一度に処理できません: {megabytes} MB、オブジェクト {count} 個。この大きさの文書では、プログラムが自らに許すメモリで読めるのは最大 {limit} 個のオブジェクトです。 | この文書は大きすぎて一度に処理できません: {megabytes} MB、オブジェクト {count} 個。この大きさの文書では、プログラムが自らに許すメモリで読めるのは最大 {limit} 個のオブジェクトです。',
  },
}

export default budgetTexts
