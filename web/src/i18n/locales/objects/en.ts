/** Texts of editing the page's own objects (paths, pictures, shadings, text runs). */
const objectTexts = {
  history: {
    editObjects: 'Edit page objects',
  },
  objectEdit: {
    replaceImage: 'Replace picture…',
    replaceImageHint: 'Swap this picture for another, keeping its place on the page',
    copyToPage: 'Copy to page…',
    copyToPageHint: 'Add a copy of the selection to another page',
    copyToPageLabel: 'Page:',
    samePage: 'That is the page the selection is already on.',
    mixedStreams:
      "This selection spans two different parts of the page and can't be copied elsewhere in one go. Select from one part at a time.",
    imageReadFailed: 'That file could not be read as a picture.',
    textWidthsUnknown:
      'That text cannot be deleted here: its font does not say how wide its letters are, so the text after it on its line would move.',
    delete: 'Delete',
    deleteHint: 'Remove this element from the page',
    duplicate: 'Duplicate',
    duplicateHint: 'Add a copy of this element to the page',
    dragHint: 'Drag to move. Delete removes it; Ctrl+D makes a copy.',
    resizeHint:
      'Drag to move; drag a corner to resize (hold Shift to stretch). Delete removes it; Ctrl+D makes a copy.',
    selectedPartly:
      '{count} element selected, which cannot be moved. It can still be deleted. | {count} elements selected, {movable} of which can be moved. The rest can still be deleted.',
    selectedCount:
      '{count} element selected. Drag to move it; Delete removes it; Ctrl+D copies it. | {count} elements selected. Drag to move them; Delete removes them; Ctrl+D copies them.',
    sharedElement:
      "This element is shared with others on the page, so it can't be changed on its own.",
    pinnedText:
      "This text can't be moved or copied on its own: the words after it start where it ends. Deleting it still works.",
    fixedElement: "This element can't be moved, resized or deleted on its own.",
    tooDense:
      'This page has {count} separate element — too many to pick out one at a time. The rest of Vellumo works on it as usual. | This page has {count} separate elements — too many to pick out one at a time. The rest of Vellumo works on it as usual.',
    reading: 'Reading the page…',
    working: 'Working…',
    selectHint:
      'Click an element to select it, or drag across the page to select several. Shift-click adds and removes.',
    undo: 'Undo',
  },
}

export default objectTexts
