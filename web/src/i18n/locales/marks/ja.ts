/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    placeStamp:
      '署名を置くページの位置をクリックするか、矢印キーで動かして Enter キーを押してください。Esc で取り消します。',
    authorLabel: 'マークに付ける名前',
    authorHint:
      'ほかのプログラムは、あなたが付けたマークの作成者としてこの名前を表示します。空欄にすると名前を付けません。',
    changedElsewhere:
      'この文書をここで保存した後に、別のプログラムがマーク {count} 件を変更または削除しました。その変更はそのまま残します。 | この文書をここで保存した後に、別のプログラムがマーク {count} 件を変更または削除しました。その変更はそのまま残します。',
  },
}

export default markTexts
