/**
 * The question before a save replaces a file its owner marked read-only.
 */
const savingTexts = {
  saving: {
    readOnly: {
      question: '「{name}」は読み取り専用です。それでもこの保存で置き換えますか?',
      title: '読み取り専用のファイル',
      replace: '置き換える',
      keep: 'ファイルを残す',
    },
  },
}

export default savingTexts
