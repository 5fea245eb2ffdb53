/** Texts of the annotation tools: stamps, links, redaction and crop marks, measuring and signatures. */
const toolTexts = {
  viewer: {
    selectStamp: 'スタンプを選択',
    yourStamps: 'マイスタンプ',
    removeStamp: 'スタンプを削除',
    customStamp: 'カスタム...',
    createCustomStamp: 'カスタムスタンプを作成',
    customStampTextLabel: 'テキスト（複数行可）：',
    customStampPlaceholder: 'スタンプのテキストを入力...\nEnter で改行',
    customStampColorLabel: '色：',
    back: '戻る',
    createStamp: 'スタンプを作成',
    enterUrl: 'URL を入力：',
    addLink: 'リンクを追加',
    linkRefused:
      'リンクにできるのは、空白を含まない Web アドレス（http、https）とメールアドレス（mailto）だけです。',
    redactionNoticeTitle: '墨消しマーク',
    redactionNotice:
      '墨消しマークは画面上で内容を隠すだけです。墨消しを適用するまで内容はファイルに残ります。',
    cropHint: '端をドラッグしてトリミング範囲を指定します',
    cropThisPage: 'このページをトリミング',
    cropAllPages: 'すべてのページをトリミング',
  },
  sections: {
    measure: {
      scaleTitle: '計測の縮尺',
      current: '使用中：{scale}',
      preset: '標準の縮尺',
      custom: '独自の縮尺',
      onPaper: '紙の上',
      onPaperEquals: '（紙の上）は',
      inReality: '実際',
      drawToCalibrate: '線を引いて校正…',
      calibrateHint:
        '4.5 m と記された壁など、寸法のわかっている部分に沿って線を引きます。スキャンした図面に最適です。',
      calibrateStart: '長さのわかっているものに沿って線をドラッグしてください。',
      calibrateAsk: '引いた線の実際の長さはいくつですか？',
      knownLength: '実際の長さ',
      note: '各計測は作成時の縮尺を保ちます。縮尺の変更は新しい計測にだけ適用されます。',
      useScale: 'この縮尺を使用',
    },
    signature: {
      title: '署名',
      draw: '描く',
      type: '入力',
      upload: '取り込み',
      savedCount: '保存済み（{count}）',
      nameLabel: '署名の名前（省略可）',
      namePlaceholder: 'マイ署名',
      defaultName: '署名 {n}',
      typeNameLabel: '名前を入力',
      typePlaceholder: '山田 花子',
      typeHint: '上に名前を入力するとスタイルが表示されます',
      saveSignature: '署名を保存',
      uploadHint:
        'ファイルから署名画像を取り込みます（PNG、JPG、GIF — 背景が透明な PNG が最適です）',
      removeBackground: '白い背景を除去',
      chooseImage: '画像を選択...',
      emptyMessage: '保存された署名はありません。描くか入力して始めましょう！',
      use: '使用',
      unreadablePicture:
        'この画像は読み込めません。PNG、JPEG、GIF、BMP、WebP のファイルを使ってください。',
      saveFailed: '署名を保存できませんでした。変更はプログラムを閉じるまでしか残りません。',
    },
  },
}

export default toolTexts
