import type keyboardTexts from './en'

const texts: typeof keyboardTexts = {
  menu: {
    menuBar: 'メニューバー',
    needsDocument: '先に文書を開いてください',
    nextTab: '次のタブ',
    previousTab: '前のタブ',
    keyCtrl: 'Ctrl',
    keyShift: 'Shift',
    keyAlt: 'Alt',
    keyDel: 'Del',
    documentationTitle: 'ドキュメント',
    documentationNotOpened:
      'ドキュメントを表示するためのウェブブラウザーを起動できませんでした。次のアドレスをブラウザーで開いてください:\n{url}',
  },
  toolbar: {
    toolSettings: 'ツールの設定',
  },
  header: {
    documentTabs: '開いている文書',
  },
}

export default texts
