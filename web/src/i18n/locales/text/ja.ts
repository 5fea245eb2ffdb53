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
    where_actualText: '代替テキスト (ActualText)',
    where_offPage: 'ページの端の外',
    where_noWidget: 'ウィジェットのないフィールド',
    noPage: 'どのページにもありません (墨消しを適用すると削除されます)',
    outside:
      '表示されている文字の外で見つかりました: {places}。マークすると、ページがそこに描く部分、またはページ全体が黒く塗られます。',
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
    pageLabel: 'ページラベル',
    linkAddress: 'リンクのアドレス',
    destination: '名前付きの移動先',
    removeThere: 'そこからも削除',
    keepThere: '残す',
    attachmentsLost: '添付ファイルは隠した内容を含む可能性があるため、残されません: {names}。',
    tagsLost: '文書のタグ（スクリーンリーダー向けの構造）は失われます。',
    fieldsCovered:
      'マークの下にあるフォームフィールドと注釈 {count} 個は、値と表示内容ごとすべて削除されます。',
    info_Title: 'タイトル',
    info_Author: '作成者',
    info_Creator: '作成アプリケーション',
    info_Producer: 'PDF 変換',
    info_custom: '文書のプロパティ {name}',
    xmp: '文書のメタデータ (XMP)',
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
    removedOnSave:
      '保存すると、新しい語句の下にある古い語句はページから取り除かれ、コピーや検索では新しいテキストだけが見つかります。置き換えずに語句を隠すには「検索して墨消し」を使ってください。',
    replace: '{count} 件を置換',
    done: '{count} 行を変更しました。保存する前に確認してください。',
    grew: '収まらなかった行は段の中で折り返しました。テキストが {count} 行増えました。',
  },
  accessibility: {
    title: 'アクセシビリティ チェック',
    checking: 'チェック中…',
    checkAgain: '再チェック',
    failed: '文書をチェックできませんでした: {error}',
    intro:
      'スクリーンリーダーがこの文書を使えなくなる原因を調べます。ここで答えを入力できるものはここで修正でき、修正は保存時に保持されます。',
    summary: '問題 {problems} 件、検討事項 {considerations} 件。',
    summaryClean:
      'プログラムで確認できる範囲に問題はありません。下の項目は人による確認が必要です。',
    fixed: '修正しました。変更を残すには文書を保存してください。',
    fix: '修正',
    fixFailed: '修正を適用できませんでした: {error}',
    status_pass: '合格',
    status_fail: '問題',
    status_warn: '検討の価値あり',
    status_unknown: '確認できません',
    check_tagged: 'タグ',
    check_rearranged: '保存時にタグが失われます',
    check_language: '文書の言語',
    check_title: 'タイトル',
    check_displayTitle: 'ファイル名の代わりにタイトルを表示',
    check_text: '実際のテキスト',
    check_altText: '画像の説明',
    check_formTooltips: 'フォーム フィールドのラベル',
    check_tabOrder: 'タブ順序',
    check_headings: '見出し',
    check_bookmarks: 'しおり',
    why_tagged:
      '文書にタグがないため、スクリーンリーダーは見出しと本文を区別できず、リストや表もたどれません。タグは後から確実に追加することはできません。文書を作成したプログラムから、タグ付けを有効にしてもう一度エクスポートしてください（Word では PDF として保存するときのアクセシビリティ タグのオプション、LibreOffice ではエクスポート時の PDF/UA オプション）。',
    why_rearranged:
      'ページが削除または移動されたため、保存するとページから新しいファイルが作られ、タグは引き継がれません。ページの変更は元の文書で行ってエクスポートし直すか、ページを並べ替えずに保存してこのファイルのタグを残してください。',
    why_language:
      '言語がないと、スクリーンリーダーはテキストの読み方を推測するしかなく、よく間違えます。',
    why_title:
      'タイトルは、スクリーンリーダーが読み上げ、ビューアーがウィンドウ上部に表示するものです。',
    why_displayTitle:
      'アクセシビリティの規則が求めるとおり、ビューアーにはファイル名ではなく文書のタイトルを表示するよう指示する必要があります。',
    why_text:
      '{pages} ページにはテキストがありません。テキストの画像であり、スクリーンリーダーでは読めません。OCR で検索可能にしてください。',
    openOcr: '検索可能にする…',
    why_altTextUnknown: 'タグがなければ確認できません。何かを画像として示すのはタグだからです。',
    why_altText:
      '{total} 個の画像のうち {count} 個に説明がないため、スクリーンリーダーは読み飛ばすか「画像」とだけ読み上げます。それぞれ何を示しているか記入してください。',
    page: '{page} ページ',
    pageUnknown: 'ページ不明',
    describePicture: 'この画像が示すもの',
    saveDescriptions: '説明を保存',
    why_formTooltips:
      '{count} 個のフィールドに説明がないため、スクリーンリーダーはフィールドの内部名しか読み上げません。',
    describeField: 'ここに入力すべき内容',
    why_tabOrder:
      '{pages} ページでは、Tab キーでリンクやフィールドを移動する順序が文書の構造に沿っていません。',
    why_headings:
      'タグに見出しが含まれていないため、スクリーンリーダーの利用者はセクション間を移動できません。元の文書で見出しを見出しとして設定してください。',
    why_bookmarks:
      'これほど長い文書には、内容をたどるためのしおりが必要です。しおりパネルで追加してください。',
    manualTitle: '自分で確認すること',
    manualReadingOrder:
      '読み上げ順序: 段組み、囲み記事、脚注を含め、テキストが筋の通った順序で読まれること。',
    manualColour: '色: テキストが背景からはっきり区別でき、色だけで何かを示していないこと。',
    manualLinks:
      'リンク: 各リンクのテキストが「ここをクリック」ではなく、リンク先を示していること。',
    manualTables: '表: 見出しセルが見出しとして設定されていること。',
  },
}

export default textTexts
