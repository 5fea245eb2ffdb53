/**
 * Texts of office documents: check-out, live markup, the library's
 * refusals and notices. Each language's catalogue spreads its own copy into
 * its `share` section.
 */
const officeTexts = {
  share: {
    banner: {
      connected: 'Connected to {office} as {name}',
      hostingNamed: 'Hosting {office}',
      hosting: 'Hosting the office',
      computers: 'No computers connected | 1 computer connected | {count} computers connected',
      open: 'Open Office Sharing',
    },
    checkout: {
      editorsOnly:
        'Only Editors can change the pages of office documents. Your change has been undone; use Save As to keep a copy of your own to change.',
      busy: '{name} is changing the pages of this document right now. You can read it until they save.',
      newer:
        'There is a newer version of this document in the office. It has been reopened; make your change again.',
      newerBy:
        '{name} saved a newer version of this document. It has been reopened; make your change again.',
      lapsed: 'This document is no longer checked out to you.',
      mine: 'Checked out to you to change the pages. Save to give it back to the office.',
      theirs: '{name} is changing the pages. You can read this document until they save.',
    },
    markup: {
      alreadyShared: 'Your markup is already in the office: everyone sees it as you make it.',
      busy: '{name} is editing this right now.',
      viewersCannot:
        'Viewers can read office documents but not mark them up. Use Save As to keep a copy of your own.',
      stale: 'Someone changed this at the same moment; their version has been kept.',
      staleBy: '{name} changed this at the same moment; their version has been kept.',
      invalid: 'That markup could not be shared.',
      tooLarge: 'That item is too large to share with the office.',
    },
    library: {
      tabTooltip: '{path} in the {office} office library',
      editorsOnly: 'Only an Editor can add or replace documents in the office library.',
      openFailed: 'The document could not be opened: {error}',
      added: '{name} is now in the {office} office library. Saving it sends it to the office.',
      addFailed: 'The document could not be added to the office: {error}',
      saveFailedTitle: 'Not saved to the office',
      saveCopyInstead: 'Save a copy of your own instead?',
      saveCopy: 'Save a Copy…',
      changedWhileEditing:
        '{name} was changed in the office while you have unsaved changes. Saving now will be refused; save a copy of your own to keep your work.',
      changedWhileEditingBy:
        '{by} saved a new version of {name} while you have unsaved changes. Saving now will be refused; save a copy of your own to keep your work.',
      stale: 'Someone changed this document on the host at {when}, after you opened it.',
      staleBy: '{name} saved a newer version of this document at {when}, after you opened it.',
      notFound: 'That document is no longer in the office library.',
      missing: 'The office library folder {folder} is not there. Is the drive connected?',
      none: 'The host has not chosen a folder to share as the office library yet.',
      notPdf: 'Only PDF documents can be put in the office library.',
      otherOffice:
        'This document came from the {office} office, not from the office this computer is joined to now, so it was not sent.',
    },
    history: {
      copyName: '{name} (version {version}).pdf',
      gone: 'Version {version} is no longer kept.',
    },
    forms: {
      heldBy: '{name} is filling in this field.',
    },
  },
}

export default officeTexts
