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
  metadata: {
    title: 'ドキュメントのメタデータ',
    headerDescription: 'ドキュメントのプロパティとメタデータを編集します。',
    titleLabel: 'タイトル',
    titlePlaceholder: 'ドキュメントのタイトル',
    author: '作成者',
    authorPlaceholder: '作成者名',
    subject: 'サブタイトル',
    subjectPlaceholder: 'ドキュメントのサブタイトル',
    keywords: 'キーワード',
    keywordsPlaceholder: 'キーワード（カンマ区切り）',
    creatorApplication: '作成アプリケーション',
    creatorPlaceholder: 'ドキュメントの作成に使用したアプリケーション',
    producerLabel: 'PDF 変換:',
    createdLabel: '作成日:',
    modifiedLabel: '更新日:',
    unknown: '不明',
  },
}

export default ja
