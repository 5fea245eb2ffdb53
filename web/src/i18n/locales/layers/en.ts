/**
 * Texts of the viewer's layers: the text context menu, copying and links.
 * Each language's catalogue spreads its own copy into its sections.
 */
const layerTexts = {
  viewer: {
    selectedText: 'Selected Text',
    edit: 'Edit',
    editTextHint: 'Replace with editable text field',
    editParagraph: 'Edit Whole Paragraph',
    editParagraphHint:
      'Replaces the whole paragraph, so what you type re-wraps instead of running past the margin.',
    commentAction: 'Comment',
    commentActionHint: 'Add a comment note',
    copyToClipboard: 'Copy to Clipboard',
    notYet: 'Not available yet in this version of Vellumo.',
    copy: 'Copy',
    cut: 'Cut',
    paste: 'Paste',
    duplicate: 'Duplicate',
    color: 'Color',
    applyToAllPages: 'Apply to All Pages',
    opacity: 'Opacity',
  },
  clipboard: {
    itemsCount: 'Clipboard ({count})',
    clearAll: 'Clear all',
    empty: 'No items in clipboard',
    emptyHint: 'Select text and use "Copy to Clipboard" from the context menu',
    typeText: 'Text',
    typeAnnotation: 'Annotation',
    copyToSystem: 'Copy to system clipboard',
    justNow: 'Just now',
    minutesAgo: '{count}m ago',
    hoursAgo: '{count}h ago',
    daysAgo: '{count}d ago',
  },
}

export default layerTexts
