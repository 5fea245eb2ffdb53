/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere: 'どの段落か判別できませんでした。段落の中ほどを選択してみてください。',
    paragraphTooLong:
      '段落の元のスペースに収まらなくなりました。あと {lines} 行必要です。文章を短くしないと、はみ出した分が段落の終わりを越えて表示されます。',
    editKeepsWords:
      '元の文字はコピーや検索のためにファイルに残ります。削除するには墨消しを使ってください。',
  },
}

export default paragraphTexts
