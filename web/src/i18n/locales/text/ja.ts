/** Texts of page text: the search's progress, Find and Redact. */
const textTexts = {
  pageText: {
    progress: '{page} / {pages} ページ…',
  },
  redactSearch: {
    title: '検索して墨消し',
    intro:
      '文書全体から個人情報と指定した語句を探し、墨消しの印を付けます。墨消しを適用するまで何も削除されないため、すべての印を先にページ上で確認できます。',
    find: '検索対象',
    kind_email: 'メールアドレス',
    kind_phone: '電話番号',
    kind_ssn: '社会保障番号',
    kind_card: 'カード番号',
    kind_iban: '銀行口座番号（IBAN）',
    kind_term: '語句',
    terms: '次の語句も検索（1 行に 1 つ）',
    termsPlaceholder: '例: 氏名、事件番号、会社名',
    wholeWords: '単語単位で検索',
    search: '文書を検索',
    searching: '検索中…',
    found: '{pages} ページで {count} 件見つかりました。残すものはチェックを外してください。',
    nothing: '見つかりませんでした。',
    noText:
      '{pages} ページには検索できるテキストがありません（スキャンされたページと思われます）。先に OCR を実行してから再度検索してください。',
    selectAll: 'すべて選択',
    selectNone: '選択を解除',
    page: '{page} ページ',
    mark: '{count} 件に墨消しの印を付ける',
    failed: '検索に失敗しました: {error}',
    marked:
      '{count} 件に墨消しの印を付けました。ページ上で印を確認してから、「墨消しを適用」で内容を完全に削除してください。',
  },
  redactApply: {
    alsoIn: '隠した語句は次の場所にもあります:\n{places}\n\nそこからも削除しますか？',
    bookmark: 'しおり',
    removeThere: 'そこからも削除',
    keepThere: '残す',
    attachmentsLost: '添付ファイルは隠した内容を含む可能性があるため、残されません: {names}。',
    tagsLost: '文書のタグ（スクリーンリーダー向けの構造）は失われます。',
    info_Title: 'タイトル',
    info_Subject: 'サブタイトル',
    info_Keywords: 'キーワード',
    info_VellumoKeywords: 'キーワード',
  },
  findReplace: {
    title: '検索と置換',
    find: '検索する文字列',
    replaceWith: '置換後の文字列',
    matchCase: '大文字と小文字を区別',
    wholeWords: '単語単位で検索',
    findAll: 'すべて検索',
    searching: '検索中…',
    failed: '文書を検索できませんでした: {error}',
    found: '{pages} ページで {count} 件見つかりました。残したいもののチェックを外してください。',
    nothing: '見つかりませんでした。',
    page: '{page} ページ',
    blocked_spansLines: '次の行にまたがっています — 手作業で編集してください',
    blocked_notHorizontal: '横書きではありません — 手作業で編集してください',
    note: '変更した各行は覆い隠され、最も近いフォントで組み直されます。結果を確認してください。テキストの画像であるページには検索対象がありません。先に検索可能にしてください。',
    underneath:
      '古い語句は新しい語句の下にファイル内に残り、コピーや抽出がまだ可能です。語句を完全に削除するには「検索して墨消し」を使ってください。',
    replace: '{count} 件を置換',
    done: '{count} 行を変更しました。保存する前に確認してください。',
  },
}

export default textTexts
