const en = {
  common: {
    cancel: 'Cancel',
    close: 'Close',
    ok: 'OK',
    save: 'Save',
    apply: 'Apply',
    delete: 'Delete',
    remove: 'Remove',
    clear: 'Clear',
    yes: 'Yes',
    no: 'No',
    error: 'Error',
    pages: 'Pages',
    selectFiles: 'Select Files',
    download: 'Download',
    print: 'Print',
    export: 'Export',
    retry: 'Retry',
    maximize: 'Maximize',
    restore: 'Restore',
  },
  app: {
    saveFailed: {
      message: 'Failed to save "{name}". Close anyway and lose changes?',
      title: 'Save Failed',
      closeAnyway: 'Close Anyway',
    },
    flatten: {
      success: 'Document saved and flattened successfully.',
    },
    updates: {
      managedExternally:
        'Updates for Vellumo are delivered through your app store (e.g. Flathub). Use it to update.',
      upToDate: "You're running the latest version of Vellumo ({version}).",
      checkFailed: 'Unable to check for updates. Please check your internet connection.',
    },
    ocr: {
      viewerUnavailable: 'PDFViewer not available',
      gettingPage: 'Getting page {page}...',
      pageDataError: 'Could not get data for page {page}',
      failed: 'OCR failed: {error}',
    },
    compression: {
      complete:
        'Compression complete!\n\nOriginal: {original}\nCompressed: {compressed}\nReduced by {savings}%\n\nSaved to: {path}',
    },
    encrypt: {
      success: 'Document saved with password protection.',
    },
    password: {
      incorrect: 'Incorrect password. Please try again.',
      decryptFailed: 'Failed to decrypt: {error}',
    },
    errors: {
      openFile: 'Error opening file: {error}',
      addPages: 'Failed to add pages: {error}',
      saveFile: 'Error saving file: {error}',
      saveFlattened: 'Error saving flattened file: {error}',
      print: 'Error printing: {error}',
      loadMetadata: 'Error loading document metadata: {error}',
      saveMetadata: 'Error saving document metadata: {error}',
      scanToPdf: 'Failed to create PDF from scan: {error}',
      saveCompressed: 'Failed to save compressed document: {error}',
      crop: 'Crop failed: {error}',
      encrypt: 'Failed to encrypt document: {error}',
      loadPdf: 'Failed to load PDF: {error}',
      sanitize: 'Failed to sanitize PDF: {error}',
    },
    redact: {
      none: 'There are no redaction marks to apply. Use the redaction tool to mark areas first.',
      confirm:
        'Permanently apply {count} redaction mark(s) on {pages} page(s)?\n\nThe content beneath each mark will be removed from the document and cannot be recovered. Pages containing redactions will be converted to flattened images, and interactive elements on those pages (links, form fields) will be removed.\n\nEdit → Undo takes it back until you save. Once you save, the content is gone from the file for good; close without saving to keep the original.',
      error: 'Error applying redactions: {error}',
      unapplied:
        'This document has {count} unapplied redaction mark(s). Until applied, they only cover content visually — the data underneath remains in the file and can be extracted.\n\nApply them permanently now before saving?',
      confirmTitle: 'Apply Redactions',
      saveWithout: 'Save without applying',
    },
    repair: {
      offerTitle: 'Damaged Document',
      offerMessage:
        '“{name}” could not be opened — its internal index appears to be damaged. Vellumo can try to repair a copy and open that instead. Your original file will not be changed.',
      repairAndOpen: 'Repair and Open',
      repair: 'Repair',
      confirmTitle: 'Repair Document',
      confirmMessage:
        "Rebuild this document's internal index? This can recover content that appears blank or missing. The repaired version is not saved automatically, so you can check it before keeping it.",
      done: 'Document repaired — {pages} page(s) recovered. Check it looks right, then save.',
      donePartial:
        'Document repaired, but only {pages} of {before} page(s) could be recovered. Check it before saving, and keep your original file.',
      openedRepaired:
        'Opened a repaired copy — {pages} page(s) recovered. Your original file is unchanged.',
      failed: 'Could not repair the document: {error}',
      unavailable:
        'Repairing documents requires qpdf, which was not found. Install qpdf and try again.',
    },
    drop: {
      hint: 'Drop to open',
      notPdf: 'Only PDFs and pictures can be opened by dropping them here. Not opened: {names}',
    },
    closeFailed:
      'Vellumo could not finish closing: {error}\n\nThe window stays open so that no work is lost.',
    protection: {
      title: 'Password-Protected Document',
      question:
        '“{name}” was opened with a password. Save it without the password? Anyone could then open the saved file.',
      saveUnprotected: 'Save Without Password',
      keepPassword: 'Keep Password',
      failed: 'Could not protect the saved file with its password: {error}',
    },
  },
  welcome: {
    tagline: 'A modern PDF editor for Linux',
    openPdf: 'Open PDF',
    openPdfHint: 'Open an existing document',
    newBlank: 'New Blank Document',
    newBlankHint: 'Start from a blank page — build forms, add text and images',
    mergePdfs: 'Merge PDFs',
    mergePdfsHint: 'Combine multiple files',
    features: {
      viewNavigate: 'View & Navigate PDFs',
      addText: 'Add Text & Annotations',
      drawHighlight: 'Draw & Highlight',
      mergeSplit: 'Merge & Split Pages',
    },
    toOpenFile: 'to open a file',
  },
  header: {
    open: 'Open',
    searchPlaceholder: 'Search...',
    noResults: '0 results',
    previousResult: 'Previous result',
    nextResult: 'Next result',
    clearSearch: 'Clear search',
    closeTab: 'Close tab',
  },
  saveConfirm: {
    title: 'Unsaved Changes',
    singleMessage: '"{name}" has unsaved changes.',
    multipleMessage: '{count} documents have unsaved changes.',
    question: 'Save changes before closing?',
    dontSave: "Don't Save",
  },
  fileNotFound: {
    title: 'File Not Accessible',
    message: 'The file "{name}" could not be opened.',
    flatpakInfo:
      '<strong>Note:</strong> If running as a Flatpak, recent files from previous sessions may not be accessible due to sandbox security restrictions. Please use <em>File → Open</em> to select the file again.',
    movedOrDeleted: 'It may have been moved, renamed, or deleted.',
    removedFromRecent: 'This file has been removed from your recent files list.',
  },
  passwordPrompt: {
    title: 'Password Required',
    fileLabelPrefix: 'The file',
    protectedSuffix: 'is password protected. Please enter the password to open it.',
    password: 'Password',
    enterPasswordPlaceholder: 'Enter password',
    showPassword: 'Show password',
    hidePassword: 'Hide password',
    open: 'Open',
    enterPasswordError: 'Please enter a password',
  },
  security: {
    title: 'Security Notice',
    contentTitle: 'This PDF contains active content',
    explanation:
      'This document contains scripts or actions that a PDF reader could run. Vellumo never runs them; this notice is about what the file could do in other readers, and whether to keep them in it.',
    noteLabel: 'Note:',
    featureNote:
      '"Open As Is" leaves the document unchanged, so a form\'s calculations still work in other readers. "Open Sanitized" removes scripts and actions; the form stays fillable.',
    detectedLabel: 'What was detected:',
    riskLabel: '{level} RISK',
    level_high: 'HIGH',
    level_medium: 'MEDIUM',
    level_low: 'LOW',
    rememberChoice: "Don't ask again for similar files (can be changed in Edit menu)",
    openSanitized: 'Open Sanitized',
    openWithScripts: 'Open As Is',
    uncheckedTitle: 'This PDF could not be checked for active content',
    uncheckedExplanation:
      'Vellumo could not look inside this document for scripts or actions ({error}), so it may contain some. Vellumo never runs them. Open it only if you trust where it came from; "Open Sanitized" removes any it finds.',
    threat: {
      document_script: 'Automatic script',
      launch: 'Launch action',
      field_script: 'Form field script',
      submit_form: 'Form submission',
      import_data: 'Data import',
      embedded_files: 'Embedded files',
      xfa_scripts: 'XFA form with scripts',
      other_script: 'Unattached script',
      form_formatting: 'Form formatting',
      xfa: 'XFA form',
      auto_open: 'Opening action',
    },
    threatHint: {
      document_script: 'Runs by itself when the document or a page opens, closes, saves or prints.',
      launch: 'Can start other programs on your computer.',
      field_script:
        'Runs when a field is filled in or something is clicked, and does more than standard formatting.',
      submit_form: 'Can send what you type into the form to a server.',
      import_data: 'Can load data into the form from elsewhere.',
      embedded_files: 'Carries other files inside it, which could include programs.',
      xfa_scripts: 'An Adobe XFA form whose layout includes scripts.',
      other_script: 'A script not attached to any page, field or link.',
      form_formatting:
        "Standard date, number and total formatting on form fields, using Acrobat's built-in functions only.",
      xfa: 'An Adobe XFA form, without scripts.',
      auto_open: 'Does something other than run a script when opened.',
    },
  },
  xfa: {
    title: 'Adobe Form',
    dynamicHeading: "This form can't be laid out",
    hybridHeading: 'This document carries two form layouts',
    dynamicExplanation:
      'The form in this document is not stored in the PDF. It is an XFA description — an Adobe format that has to be assembled into a form when the file is opened.',
    dynamicPlaceholder:
      "Vellumo lays out most of these, but not this one. What is left is the document's own placeholder page, usually a message asking you to open the file in Adobe Reader — and that page really is all the PDF contains.",
    dynamicAdvice:
      'To fill this form in you will need Adobe Acrobat Reader. You can still open it here to read, annotate or print the pages, and if whoever sent it can supply an ordinary PDF form instead, that will work normally.',
    hybridExplanation:
      'It holds an Adobe XFA description alongside an ordinary PDF form. Vellumo uses the ordinary one, which is drawn on the pages themselves.',
    hybridFieldsFound:
      'That layer has the fields in it, so this document opens and fills in normally here.',
    hybridNoFields:
      'That layer has no fields in it, so there is nothing here to fill in. The pages themselves will open normally.',
    openFormLayer: 'Open the Form',
    openAsIs: 'Open Anyway',
    toolDoesNotApplyTitle: "This doesn't apply to an Adobe form",
    toolDoesNotApply:
      'The pages of an XFA form hold only its placeholder — the form itself is a description that Vellumo assembles when the file is opened, kept beside the pages rather than on them.\n\nSo a tool that works on the pages has nothing here to work on, and one that writes the file back out would return it without the form in it.\n\nYou can read this document, fill it in, save it and print it.',
  },
  history: {
    title: 'Undo History',
    empty: 'Nothing has been done to this document yet.',
    hint: 'Choose a step to go back to just after it. Undone steps are in grey and can be redone the same way.',
    start: 'As opened',
    unnamed: 'Step',
    type_item: 'Mark',
    type_redaction: 'Redaction mark',
    type_measure: 'Measurement',
    type_formfield: 'Form field',
    add: 'Add {type}',
    addMany: 'Add {type} ({count})',
    update: 'Change {type}',
    delete: 'Delete {type}',
    deleteMany: 'Delete {type} ({count})',
    move: 'Move {type}',
    rotate: 'Rotate pages ({count})',
    reorder: 'Reorder pages',
    movePages: 'Move pages',
    deletePage: 'Delete page {page}',
    bates: 'Bates numbering',
    redactionsApplied: 'Apply redactions',
    headerFooter: 'Headers & footers',
    crop: 'Crop pages',
    ocr: 'Make searchable (OCR)',
    accessibility: 'Accessibility fixes',
    xfaSections: 'Add or remove form sections',
    addPages: 'Add pages',
    findReplace: 'Replace text ({count})',
    removeRedactionMarks: 'Remove redaction marks ({count})',
    redactionMarksRemoved: '{count} redaction marks removed. Edit → Undo puts them back.',
    repair: 'Repair document',
  },
  toolbar: {
    highlight: 'Highlight',
    underline: 'Underline',
    strikethrough: 'Strikethrough',
    comment: 'Comment',
    text: 'Text',
    freehand: 'Freehand',
    rectangle: 'Rectangle',
    circle: 'Circle',
    arrow: 'Arrow',
    link: 'Link',
    image: 'Image',
    stamp: 'Stamp',
    signature: 'Signature',
    zoomIn: 'Zoom In',
    zoomOut: 'Zoom Out',
    zoomLevel: 'Zoom level',
    zoomLevelHint: 'Type a zoom level, such as 150, and press Enter',
    previousPage: 'Previous page',
    nextPage: 'Next page',
    pageNumber: 'Page number',
    pageNumberHint: 'Type a page number and press Enter',
    pageOf: 'of {count}',
  },
  menu: {
    actualSize: 'Actual Size',
    fitPage: 'Fit Page',
    fitWidth: 'Fit Width',
  },
  viewer: {
    pageAlt: 'Page {page}',
  },
  share: {
    checkout: {
      mine: 'Checked out to you to change the pages. Save to give it back to the office.',
      theirs: '{name} is changing the pages. You can read this document until they save.',
    },
    library: {
      tabTooltip: '{path} in the {office} office library',
    },
    markup: {
      alreadyShared: 'Your markup is already in the office: everyone sees it as you make it.',
    },
  },
}

/** The shape every language's catalogue must have: the English one's. */
export type MessageSchema = typeof en

export default en
