/**
 * The refusal of a command that would go through a document too large for the
 * memory the back end allows itself (its record's key, with the document's size).
 */
const budgetTexts = {
  budget: {
    tooLarge:
      'この文書は大きすぎて一度に処理できません: {megabytes} MB、オブジェクト {count} 個。この大きさの文書では、プログラムが自らに許すメモリで読めるのは最大 {limit} 個のオブジェクトです。 | この文書は大きすぎて一度に処理できません: {megabytes} MB、オブジェクト {count} 個。この大きさの文書では、プログラムが自らに許すメモリで読めるのは最大 {limit} 個のオブジェクトです。',
    tooSlow:
      '{megabytes} MB のこの文書の処理が、プログラムが自らに許す {seconds} 秒を超えたため、停止しました。 | {megabytes} MB のこの文書の処理が、プログラムが自らに許す {seconds} 秒を超えたため、停止しました。',
    tooMuchMemory:
      '{megabytes} MB のこの文書の処理には、プログラムが自らに許す {limit} MB を超えるメモリが必要なため、停止しました。',
  },
}

export default budgetTexts
