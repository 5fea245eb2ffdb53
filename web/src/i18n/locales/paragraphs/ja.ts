/** Texts of editing page text: paragraphs found, room left, what stays in the file. */
const paragraphTexts = {
  viewer: {
    noParagraphHere: 'どの段落か判別できませんでした。段落の中ほどを選択してみてください。',
    paragraphTooLong:
      '段落の元のスペースに収まらなくなりました。あと {lines} 行必要です。文章を短くしないと、はみ出した分が段落の終わりを越えて表示されます。',
    editRemovesWords:
      '保存すると、元の文字はページから取り除かれ、その位置に新しいテキストが置かれます。',
    coverKeepsPicture:
      '新しいテキストの下に、ページの内容に埋め込まれた画像があります。これは取り除けないため、新しいテキストの下でファイルに残ります。',
    coverKeepsText:
      '元の文字の一部はページから取り除けません（フォントに幅の情報がないか、ほかの場所でも使われる図形の一部です）。新しいテキストの下でファイルに残ります。',
  },
}

export default paragraphTexts
