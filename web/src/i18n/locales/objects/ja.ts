/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'ページのオブジェクトを編集',
  },
  objectEdit: {
    replaceImage: '画像を置き換え…',
    replaceImageHint: 'この画像を別の画像に置き換えます（ページ上の位置はそのまま）',
    copyToPage: 'ページにコピー…',
    copyToPageHint: '選択したものを別のページにコピーします',
    copyToPageLabel: 'ページ:',
    samePage: '選択したものはすでにそのページにあります。',
    mixedStreams:
      'この選択はページの異なる 2 つの部分にまたがっているため、一度にコピーできません。1 つの部分ずつ選択してください。',
    imageReadFailed: 'そのファイルを画像として読み込めませんでした。',
    textWidthsUnknown:
      'このテキストはここでは削除できません。フォントに文字の幅が記されていないため、同じ行のあとのテキストがずれてしまいます。',
    delete: '削除',
    deleteHint: 'この要素をページから取り除きます',
    duplicate: '複製',
    duplicateHint: 'この要素のコピーをページに追加します',
    dragHint: 'ドラッグで移動します。Delete で削除、Ctrl+D でコピーします。',
    resizeHint:
      'ドラッグで移動、角をドラッグでサイズ変更します（Shift を押すと縦横比を変えられます）。Delete で削除、Ctrl+D でコピーします。',
    selectedPartly:
      '{count} 個の要素を選択中。そのうち {movable} 個を移動できます。残りも削除はできます。',
    selectedCount:
      '{count} 個の要素を選択中。ドラッグで移動、Delete で削除、Ctrl+D でコピーします。',
    sharedElement: 'この要素はページ上のほかの要素と共有されているため、単独では変更できません。',
    pinnedText:
      'このテキストは単独では移動もコピーもできません。後ろの文字がこのテキストの終わりから始まっているためです。削除はできます。',
    fixedElement: 'この要素は単独では移動、サイズ変更、削除ができません。',
    tooDense:
      'このページには {count} 個の要素があり、1 つずつ選ぶには多すぎます。Vellumo のほかの機能は通常どおり使えます。',
    reading: 'ページを読み込んでいます…',
    working: '処理中…',
    selectHint: '要素をクリックして選択します。Shift+クリックで追加・解除します。',
    undo: '元に戻す',
  },
}

export default objectTexts
