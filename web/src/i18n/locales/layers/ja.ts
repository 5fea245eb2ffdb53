/**
 * Texts of the viewer's layers: the text context menu, copying and links.
 * Each language's catalogue spreads its own copy into its sections.
 */
const layerTexts = {
  viewer: {
    selectedText: '選択したテキスト',
    edit: '編集',
    editTextHint: '編集可能なテキストフィールドに置き換える',
    editParagraph: '段落全体を編集',
    editParagraphHint: '段落全体を置き換えるので、入力した文字は余白をはみ出さずに折り返されます。',
    commentAction: 'コメント',
    commentActionHint: 'コメントメモを追加',
    copyToClipboard: 'クリップボードにコピー',
    notYet: 'このバージョンの Vellumo ではまだ利用できません。',
    copy: 'コピー',
    cut: '切り取り',
    paste: '貼り付け',
    duplicate: '複製',
    color: '色',
    applyToAllPages: 'すべてのページに適用',
    opacity: '不透明度',
  },
  clipboard: {
    itemsCount: 'クリップボード ({count})',
    clearAll: 'すべて消去',
    empty: 'クリップボードに項目がありません',
    emptyHint: 'テキストを選択し、コンテキストメニューの「クリップボードにコピー」を使います',
    typeText: 'テキスト',
    typeAnnotation: '注釈',
    copyToSystem: 'システムのクリップボードにコピー',
    justNow: 'たった今',
    minutesAgo: '{count} 分前',
    hoursAgo: '{count} 時間前',
    daysAgo: '{count} 日前',
  },
}

export default layerTexts
