/**
 * The question before a save replaces a file its owner marked read-only, and the
 * one when the words a person replaced could not be taken out of the file.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '「{name}」は読み取り専用です。それでもこの保存で置き換えますか?',
      title: '読み取り専用のファイル',
      replace: '置き換える',
      keep: 'ファイルを残す',
    },
    coveredText: {
      title: '置き換えた語がファイルに残っています',
      question:
        '置き換えた語をファイルから取り除けませんでした。このまま保存すると、覆いの下でコピー・検索・スクリーンリーダーから読める状態で残ります。それでも保存しますか、それとも保存せずに文書をそのままにしますか?',
      saveAnyway: 'それでも保存',
      keep: '保存しない',
      notSaved:
        '置き換えた語をファイルから取り除けなかったため、何も書き込みませんでした。文書はそのままです。',
    },
  },
}

export default savingTexts
