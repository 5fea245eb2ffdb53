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
  metadata: {
    title: 'Document Metadata',
    headerDescription: 'Edit document properties and metadata.',
    titleLabel: 'Title',
    titlePlaceholder: 'Document title',
    author: 'Author',
    authorPlaceholder: 'Author name',
    subject: 'Subject',
    subjectPlaceholder: 'Document subject',
    keywords: 'Keywords',
    keywordsPlaceholder: 'Keywords, separated by commas',
    creatorApplication: 'Creator Application',
    creatorPlaceholder: 'Application used to create the document',
    producerLabel: 'Producer:',
    createdLabel: 'Created:',
    modifiedLabel: 'Modified:',
    unknown: 'Unknown',
  },
}

/** The shape every language's catalogue must have: the English one's. */
export type MessageSchema = typeof en

export default en
