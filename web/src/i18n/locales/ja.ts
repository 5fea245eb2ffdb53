import type { MessageSchema } from './en'

const ja: MessageSchema = {
  common: {
    cancel: 'キャンセル',
    close: '閉じる',
    ok: 'OK',
    save: '保存',
    apply: '適用',
    delete: '削除',
    remove: '削除',
    clear: 'クリア',
    yes: 'はい',
    no: 'いいえ',
    error: 'エラー',
    pages: 'ページ',
    selectFiles: 'ファイルを選択',
    download: 'ダウンロード',
    print: '印刷',
    export: 'エクスポート',
    retry: '再試行',
    maximize: '最大化',
    restore: '元のサイズに戻す',
  },
  app: {
    saveFailed: {
      message: '「{name}」を保存できませんでした。変更を破棄して閉じますか?',
      title: '保存に失敗しました',
      closeAnyway: 'それでも閉じる',
    },
    flatten: {
      success: 'ドキュメントをフラット化して保存しました。',
    },
    updates: {
      managedExternally:
        'Vellumo のアップデートはアプリストア(例: Flathub)から配信されます。アプリストアで更新してください。',
      upToDate: 'Vellumo の最新バージョン({version})を使用しています。',
      checkFailed: 'アップデートを確認できません。インターネット接続を確認してください。',
    },
    ocr: {
      viewerUnavailable: 'PDFViewer を利用できません',
      gettingPage: 'ページ {page} を取得しています...',
      pageDataError: 'ページ {page} のデータを取得できませんでした',
      failed: 'OCR に失敗しました: {error}',
    },
    compression: {
      complete:
        '圧縮が完了しました!\n\n元のサイズ: {original}\n圧縮後: {compressed}\n削減率: {savings}%\n\n保存先: {path}',
    },
    encrypt: {
      success: 'パスワード保護を設定してドキュメントを保存しました。',
    },
    password: {
      incorrect: 'パスワードが正しくありません。もう一度お試しください。',
      decryptFailed: '復号に失敗しました: {error}',
    },
    errors: {
      openFile: 'ファイルを開く際にエラーが発生しました: {error}',
      addPages: 'ページを追加できませんでした: {error}',
      saveFile: 'ファイルの保存中にエラーが発生しました: {error}',
      saveFlattened: 'フラット化したファイルの保存中にエラーが発生しました: {error}',
      print: '印刷中にエラーが発生しました: {error}',
      loadMetadata: 'ドキュメントのメタデータの読み込み中にエラーが発生しました: {error}',
      saveMetadata: 'ドキュメントのメタデータの保存中にエラーが発生しました: {error}',
      scanToPdf: 'スキャンから PDF を作成できませんでした: {error}',
      saveCompressed: '圧縮したドキュメントを保存できませんでした: {error}',
      crop: 'トリミングに失敗しました: {error}',
      encrypt: 'ドキュメントを暗号化できませんでした: {error}',
      loadPdf: 'PDF を読み込めませんでした: {error}',
      sanitize: 'PDF をサニタイズできませんでした: {error}',
    },
    redact: {
      none: '適用する墨消しマークがありません。先に墨消しツールで領域をマークしてください。',
      confirm:
        '{pages} ページ上の {count} 件の墨消しマークを完全に適用しますか?\n\n各マークの下にあるコンテンツはドキュメントから削除され、復元できません。墨消しを含むページはフラット化された画像に変換され、そのページ上の対話型要素(リンク、フォームフィールド)は削除されます。\n\n保存するまでは「編集 → 元に戻す」で取り消せます。保存すると、コンテンツはファイルから完全に失われます。元の状態を残すには保存せずに閉じてください。',
      error: '墨消しの適用中にエラーが発生しました: {error}',
      unapplied:
        'このドキュメントには未適用の墨消しマークが {count} 件あります。適用するまでは見た目上コンテンツを覆っているだけで、その下のデータはファイルに残り、抽出できます。\n\n保存する前に、今すぐ完全に適用しますか?',
      confirmTitle: '墨消しを適用',
      saveWithout: '適用せずに保存',
    },
    repair: {
      offerTitle: '破損したドキュメント',
      offerMessage:
        '「{name}」を開けませんでした。内部インデックスが破損しているようです。Vellumo でコピーの修復を試み、代わりにそれを開くことができます。元のファイルは変更されません。',
      repairAndOpen: '修復して開く',
      repair: '修復',
      confirmTitle: 'ドキュメントの修復',
      confirmMessage:
        'このドキュメントの内部インデックスを再構築しますか?空白に見えるコンテンツや欠けているコンテンツを復元できる場合があります。修復版は自動では保存されないため、残す前に確認できます。',
      done: 'ドキュメントを修復しました — {pages} ページを復元しました。正しく表示されることを確認してから保存してください。',
      donePartial:
        'ドキュメントを修復しましたが、{before} ページ中 {pages} ページしか復元できませんでした。保存する前に確認し、元のファイルは残しておいてください。',
      openedRepaired:
        '修復したコピーを開きました — {pages} ページを復元しました。元のファイルは変更されていません。',
      failed: 'ドキュメントを修復できませんでした: {error}',
      unavailable:
        'ドキュメントの修復には qpdf が必要ですが、見つかりませんでした。qpdf をインストールしてもう一度お試しください。',
    },
    drop: {
      hint: 'ドロップして開く',
      notPdf: 'ここにドロップして開けるのは PDF と画像だけです。開かなかったファイル: {names}',
    },
    closeFailed:
      'Vellumo を閉じる処理を完了できませんでした: {error}\n\n作業が失われないよう、ウィンドウは開いたままです。',
    protection: {
      title: 'パスワードで保護された文書',
      question:
        '「{name}」はパスワードで開かれました。パスワードなしで保存しますか？保存したファイルは誰でも開けるようになります。',
      saveUnprotected: 'パスワードなしで保存',
      keepPassword: 'パスワードを維持',
      failed: '保存したファイルをパスワードで保護できませんでした: {error}',
    },
  },
  welcome: {
    tagline: 'Linux 向けのモダンな PDF エディター',
    openPdf: 'PDF を開く',
    openPdfHint: '既存のドキュメントを開く',
    newBlank: '新しい空白のドキュメント',
    newBlankHint: '空白のページから始める — フォームの作成、テキストや画像の追加',
    mergePdfs: 'PDF を結合',
    mergePdfsHint: '複数のファイルを 1 つにまとめる',
    features: {
      viewNavigate: 'PDF の表示とナビゲーション',
      addText: 'テキストと注釈の追加',
      drawHighlight: '描画とハイライト',
      mergeSplit: 'ページの結合と分割',
    },
    toOpenFile: 'でファイルを開く',
  },
  header: {
    open: '開く',
    searchPlaceholder: '検索...',
    noResults: '0 件',
    previousResult: '前の結果',
    nextResult: '次の結果',
    clearSearch: '検索をクリア',
    closeTab: 'タブを閉じる',
  },
  saveConfirm: {
    title: '未保存の変更',
    singleMessage: '"{name}" には未保存の変更があります。',
    multipleMessage: '{count} 件の文書に未保存の変更があります。',
    question: '閉じる前に変更を保存しますか？',
    dontSave: '保存しない',
  },
  fileNotFound: {
    title: 'ファイルにアクセスできません',
    message: 'ファイル "{name}" を開けませんでした。',
    flatpakInfo:
      '<strong>注:</strong> Flatpak として実行している場合、サンドボックスのセキュリティ制限により、以前のセッションの最近使ったファイルにアクセスできないことがあります。<em>ファイル → 開く</em> でファイルを選び直してください。',
    movedOrDeleted: '移動、名前の変更、または削除された可能性があります。',
    removedFromRecent: 'このファイルは最近使ったファイルの一覧から削除されました。',
  },
  passwordPrompt: {
    title: 'パスワードが必要です',
    fileLabelPrefix: 'ファイル',
    protectedSuffix: 'はパスワードで保護されています。開くにはパスワードを入力してください。',
    password: 'パスワード',
    enterPasswordPlaceholder: 'パスワードを入力',
    showPassword: 'パスワードを表示',
    hidePassword: 'パスワードを隠す',
    open: '開く',
    enterPasswordError: 'パスワードを入力してください',
  },
  security: {
    title: 'セキュリティに関する通知',
    contentTitle: 'この PDF にはアクティブなコンテンツが含まれています',
    explanation:
      'この文書には、PDF リーダーが実行できるスクリプトやアクションが含まれています。Vellumo がそれらを実行することはありません。この通知は、ほかのリーダーでこのファイルが何をし得るか、またそれらを残すかどうかについてのものです。',
    noteLabel: '注:',
    featureNote:
      '"そのまま開く" は文書を変更しないため、フォームの計算はほかのリーダーでも動作します。"サニタイズして開く" はスクリプトとアクションを削除します。フォームには引き続き入力できます。',
    detectedLabel: '検出された内容:',
    riskLabel: 'リスク: {level}',
    level_high: '高',
    level_medium: '中',
    level_low: '低',
    rememberChoice: '同様のファイルでは今後確認しない（［編集］メニューで変更できます）',
    openSanitized: 'サニタイズして開く',
    openWithScripts: 'そのまま開く',
    uncheckedTitle: 'この PDF にアクティブなコンテンツがあるか確認できませんでした',
    uncheckedExplanation:
      'Vellumo はこの文書内のスクリプトやアクションを確認できませんでした（{error}）。含まれている可能性があります。Vellumo がそれらを実行することはありません。出所を信頼できる場合にのみ開いてください。"サニタイズして開く" は見つかったものを削除します。',
    threat: {
      document_script: '自動スクリプト',
      launch: '起動アクション',
      field_script: 'フォームフィールドのスクリプト',
      submit_form: 'フォームの送信',
      import_data: 'データのインポート',
      embedded_files: '埋め込みファイル',
      xfa_scripts: 'スクリプト付き XFA フォーム',
      other_script: '関連付けのないスクリプト',
      form_formatting: 'フォームの書式設定',
      xfa: 'XFA フォーム',
      auto_open: 'オープン時のアクション',
    },
    threatHint: {
      document_script: '文書やページを開く、閉じる、保存する、印刷するときに自動で実行されます。',
      launch: 'コンピューター上のほかのプログラムを起動できます。',
      field_script: 'フィールドへの入力やクリックで実行され、標準の書式設定以上の処理を行います。',
      submit_form: 'フォームに入力した内容をサーバーへ送信できます。',
      import_data: 'ほかの場所からフォームにデータを読み込めます。',
      embedded_files: 'ほかのファイルを内包しており、プログラムが含まれている可能性があります。',
      xfa_scripts: 'レイアウトにスクリプトを含む Adobe XFA フォームです。',
      other_script: 'どのページ、フィールド、リンクにも関連付けられていないスクリプトです。',
      form_formatting:
        'Acrobat の組み込み関数だけを使った、フォームフィールドの標準的な日付・数値・合計の書式設定です。',
      xfa: 'スクリプトのない Adobe XFA フォームです。',
      auto_open: '開いたときに、スクリプトの実行以外の動作をします。',
    },
  },
  xfa: {
    title: 'Adobe フォーム',
    dynamicHeading: 'このフォームはレイアウトできません',
    hybridHeading: 'この文書には 2 つのフォームレイアウトが含まれています',
    dynamicExplanation:
      'この文書のフォームは PDF 内に保存されていません。XFA の記述 — ファイルを開くときにフォームへ組み立てる必要がある Adobe の形式 — です。',
    dynamicPlaceholder:
      'Vellumo はこうしたフォームの多くをレイアウトできますが、これはできません。残るのは文書自身のプレースホルダーページで、通常は Adobe Reader で開くよう求めるメッセージです。そしてそのページが PDF の中身のすべてです。',
    dynamicAdvice:
      'このフォームに入力するには Adobe Acrobat Reader が必要です。ここで開いてページを読んだり、注釈を付けたり、印刷したりすることはできます。送り主が通常の PDF フォームを用意できれば、そちらは普通に使えます。',
    hybridExplanation:
      '通常の PDF フォームと並んで Adobe XFA の記述を含んでいます。Vellumo は、ページ上に描かれている通常のフォームを使用します。',
    hybridFieldsFound:
      'そのレイヤーにはフィールドがあるため、この文書はここで通常どおり開いて入力できます。',
    hybridNoFields:
      'そのレイヤーにはフィールドがないため、ここで入力するものはありません。ページ自体は通常どおり開きます。',
    openFormLayer: 'フォームを開く',
    openAsIs: 'このまま開く',
    toolDoesNotApplyTitle: 'Adobe フォームには使えません',
    toolDoesNotApply:
      'XFA フォームのページにはプレースホルダーしかありません。フォーム自体は、ファイルを開くときに Vellumo が組み立てる記述で、ページの上ではなくページの横に保持されています。\n\nそのため、ページに対して働くツールにはここで扱うものがなく、ファイルを書き出し直すツールはフォームを含まない状態で返してしまいます。\n\nこの文書は、読む、入力する、保存する、印刷することができます。',
  },
  history: {
    title: '元に戻す履歴',
    empty: 'この文書にはまだ何も操作が行われていません。',
    hint: '手順を選ぶと、その直後の状態に戻ります。元に戻した手順は灰色で表示され、同じ方法でやり直せます。',
    start: '開いたときの状態',
    unnamed: '手順',
    type_item: 'マーク',
    type_redaction: '墨消しマーク',
    type_measure: '計測',
    type_formfield: 'フォームフィールド',
    add: '{type}を追加',
    addMany: '{type}を追加（{count}）',
    update: '{type}を変更',
    delete: '{type}を削除',
    deleteMany: '{type}を削除（{count}）',
    move: '{type}を移動',
    rotate: 'ページを回転（{count}）',
    reorder: 'ページを並べ替え',
    movePages: 'ページを移動',
    deletePage: '{page} ページを削除',
    bates: 'ベイツ番号',
    redactionsApplied: '墨消しを適用',
    headerFooter: 'ヘッダーとフッター',
    crop: 'ページをトリミング',
    ocr: '検索可能にする（OCR）',
    accessibility: 'アクセシビリティの修正',
    xfaSections: 'フォームのセクションを追加または削除',
    addPages: 'ページを追加',
    findReplace: 'テキストを置換（{count}）',
    removeRedactionMarks: '墨消しマークを削除（{count}）',
    redactionMarksRemoved:
      '{count} 件の墨消しマークを削除しました。［編集］→［元に戻す］で戻せます。',
    repair: '文書を修復',
  },
  toolbar: {
    highlight: 'ハイライト',
    underline: '下線',
    strikethrough: '取り消し線',
    comment: 'コメント',
    text: 'テキスト',
    freehand: 'フリーハンド',
    rectangle: '四角形',
    circle: '円',
    arrow: '矢印',
    link: 'リンク',
    image: '画像',
    stamp: 'スタンプ',
    signature: '署名',
    zoomIn: '拡大',
    zoomOut: '縮小',
    zoomLevel: 'ズーム倍率',
    zoomLevelHint: '150 のようにズーム倍率を入力して Enter キーを押します',
    previousPage: '前のページ',
    nextPage: '次のページ',
    pageNumber: 'ページ番号',
    pageNumberHint: 'ページ番号を入力して Enter キーを押します',
    pageOf: '/ {count}',
  },
  menu: {
    actualSize: '実際のサイズ',
    fitPage: 'ページに合わせる',
    fitWidth: '幅に合わせる',
  },
  viewer: {
    pageAlt: '{page} ページ',
  },
  share: {
    checkout: {
      mine: 'ページを変更するためにあなたがチェックアウトしています。保存するとオフィスに戻ります。',
      theirs: '{name} さんがページを変更中です。保存されるまでこの文書は閲覧のみできます。',
    },
    library: {
      tabTooltip: 'オフィス {office} のライブラリ内の {path}',
    },
    markup: {
      alreadyShared:
        'あなたのマークアップはすでにオフィスにあります。作成と同時に全員に表示されます。',
    },
  },
}

export default ja
