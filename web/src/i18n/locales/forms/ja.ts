/**
 * Texts of the viewer's fillable fields and XFA forms. Each language's
 * catalogue spreads its own copy into its sections.
 */
const formTexts = {
  viewer: {
    formValuesNotWritten:
      '何も保存されませんでした。フィールド {names} に入力した値をこのファイルのフォームに書き込めませんでした。 | 何も保存されませんでした。フィールド {names} に入力した値をこのファイルのフォームに書き込めませんでした。',
    selectOption: '-- 選択 --',
    signHere: 'ここに署名',
    calculationsNotWorkedOut:
      'このフォームの一部の合計は Vellumo が実行しないスクリプトで計算されるため、ここでは更新されません。頼る前に確認してください。',
    dismissNotice: '閉じる',
  },
  xfa: {
    viewingNotice:
      'これは Adobe XFA フォームです。読む、入力する、保存する、印刷することはできますが、注釈・編集・ページのツールはこの種類の文書には使えません。',
    computesValuesNotice:
      'このフォームは合計、税、期日など一部の値を自分で計算します。Vellumo にはそれができないため、それらのフィールドはそのままです。送信する前に確認してください。',
    noPagesToPrint: 'このフォームからは印刷するページができませんでした。',
  },
}

export default formTexts
