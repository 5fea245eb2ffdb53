/** Texts of the program's marks as other programs leave them. */
const markTexts = {
  sharedMarks: {
    changedElsewhere:
      'この文書をここで保存した後に、別のプログラムがマーク {count} 件を変更または削除しました。その変更はそのまま残します。 | この文書をここで保存した後に、別のプログラムがマーク {count} 件を変更または削除しました。その変更はそのまま残します。',
  },
}

export default markTexts
