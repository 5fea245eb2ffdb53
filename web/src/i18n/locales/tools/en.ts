/** Texts of the annotation tools: stamps, links, redaction and crop marks, measuring and signatures. */
const toolTexts = {
  viewer: {
    selectStamp: 'Select a Stamp',
    yourStamps: 'Your Stamps',
    removeStamp: 'Remove stamp',
    customStamp: 'Custom...',
    createCustomStamp: 'Create Custom Stamp',
    customStampTextLabel: 'Text (supports multiple lines):',
    customStampPlaceholder: 'Enter stamp text...\nUse Enter for new lines',
    customStampColorLabel: 'Color:',
    back: 'Back',
    createStamp: 'Create Stamp',
    enterUrl: 'Enter URL:',
    addLink: 'Add Link',
    linkRefused:
      'Only web addresses (http, https) and e-mail addresses (mailto) without spaces can be linked.',
    redactionNoticeTitle: 'Redaction marks',
    redactionNotice:
      'Redaction marks only cover the content on screen. It stays in the file until you apply the redactions.',
    cropHint: 'Drag the edges to set the crop area',
    cropThisPage: 'Crop This Page',
    cropAllPages: 'Crop All Pages',
  },
  sections: {
    measure: {
      scaleTitle: 'Measurement Scale',
      current: 'In use: {scale}',
      preset: 'A standard scale',
      custom: 'A scale of my own',
      onPaper: 'On paper',
      onPaperEquals: 'on paper is',
      inReality: 'In reality',
      drawToCalibrate: 'Draw a Line to Calibrate…',
      calibrateHint:
        'Draw along a dimension you know, such as a wall marked 4.5 m. Best for scanned plans.',
      calibrateStart: 'Drag a line along something whose length you know.',
      calibrateAsk: 'How long is the line you drew, in reality?',
      knownLength: 'Real length',
      note: 'Each measurement keeps the scale it was made at; changing the scale affects only new ones.',
      useScale: 'Use This Scale',
    },
    signature: {
      title: 'Signatures',
      draw: 'Draw',
      type: 'Type',
      upload: 'Upload',
      savedCount: 'Saved ({count})',
      nameLabel: 'Signature Name (optional)',
      namePlaceholder: 'My Signature',
      defaultName: 'Signature {n}',
      typeNameLabel: 'Type your name',
      typePlaceholder: 'Jane Doe',
      typeHint: 'Type your name above to see style options',
      saveSignature: 'Save Signature',
      uploadHint:
        'Import a signature image from a file (PNG, JPG, GIF — a PNG with a transparent background works best)',
      removeBackground: 'Remove white background',
      chooseImage: 'Choose Image...',
      emptyMessage: 'No saved signatures. Draw or type one to get started!',
      use: 'Use',
      unreadablePicture: 'This picture cannot be read. Use a PNG, JPEG, GIF, BMP or WebP file.',
      saveFailed:
        'The signatures could not be stored; the change lasts only until the program closes.',
    },
  },
}

export default toolTexts
