/**
 * Texts of office documents: check-out, live markup, the library's
 * refusals and notices. Each language's catalogue spreads its own copy into
 * its `share` section.
 */
const officeTexts = {
  share: {
    title: 'Office Sharing',
    tabDesk: 'Connect to an office',
    tabHost: 'Host from this computer',
    desk: {
      roleChanged: 'Your role in {office} is now {role}.',
      connectedTo: 'Connected to {office}',
      signedInAs: 'Signed in as {name} ({role})',
      disconnect: 'Disconnect',
      intro:
        'Connect to the computer that hosts your office. Pair this computer once with the code shown on the host, then sign in with your name and password.',
      pairedHeading: 'Offices this computer has paired with',
      signIn: 'Sign in',
      forget: 'Forget this office',
      login: 'Name',
      password: 'Password',
      connecting: 'Connecting…',
      connect: 'Connect',
      forgetConfirm: 'Forget {office}? You will need a new code from the host to pair again.',
      pairHeading: 'Pair with an office',
      pairIntro:
        'On the host computer, open Office Sharing and choose Add a computer. Then find the host here and type the code it shows.',
      look: 'Look on the network',
      looking: 'Looking…',
      byAddress: 'Pair by address',
      noneFound: 'No office was found. Check that the host is sharing, or pair by address.',
      addressPlaceholder: "The host's address, e.g. 192.168.1.10",
      codePlaceholder: 'XXXX-XXXX',
      pair: 'Pair',
      checkFingerprint: "The host's screen should show the fingerprint {fingerprint}.",
    },
    pair: {
      notPairing: 'That computer is not ready to pair. On the host, choose Add a computer first.',
      expired: 'That code has expired. Ask the host for a new one.',
      incorrect: 'That code is not right. Attempts left: {count}.',
      impostor:
        'The computer that answered could not prove it is the one showing the code. Do not continue on this network.',
    },
    signIn: {
      throttled:
        'Too many sign-in attempts. Wait {count} second and try again. | Too many sign-in attempts. Wait {count} seconds and try again.',
      notPaired: 'This computer is no longer paired with the office. Pair it again.',
      wrongPassword: 'That name and password do not match an active account.',
      noAccounts:
        'Nobody has an account in this office yet. On the host, open Office Sharing, add a person, then sign in here.',
      full: '{count} computer is already connected to this office. Try again when it disconnects. | {count} computers are already connected to this office. Try again when one disconnects.',
    },
    denied: {
      deviceRevoked:
        "This computer's pairing with the office has been revoked. Pair it again from the host.",
      accountGone: 'Your account in this office has been suspended or removed.',
    },
    err: {
      protocol:
        'The host runs a different version of Vellumo (protocol {theirs}, this copy speaks {ours}). Update both to the same version.',
      connection: 'The connection to the host failed: {detail}',
      internal: 'Something went wrong: {detail}',
      linkLocal:
        'That computer offered only an address that cannot be reached from here. Check that both computers are on the same network.',
      noAnswer:
        '{address} did not answer. The computer may be switched off, or a firewall may be blocking it.',
      identityChanged:
        'The computer at {address} is not the host this computer paired with: its identity has changed. Do not continue; ask whoever keeps the office.',
      hostBusy: 'The host is busy with other connections. Try again in a moment.',
      connectionLost: 'The connection to {host} was lost. Connect again from Office Sharing.',
      searchUnavailable:
        'The network search is not available on this computer. Pair by address instead.',
      noAddress:
        'That computer offered no address this one can reach. Check that both computers are on the same network.',
      hostingHere: 'This computer is hosting an office. Stop sharing before connecting to another.',
      notPaired: 'This computer has not paired with that office yet.',
      hostNotFound:
        "That office's host could not be found on the network. Check that it is switched on and sharing.",
      notConnected: 'This computer is not connected to an office.',
      connectedElsewhere:
        'This computer is connected to another office. Disconnect before hosting.',
      notHosting: 'This computer is not sharing.',
      tooLong:
        'That name is too long for the office: at most {count} byte. | That name is too long for the office: at most {count} bytes.',
    },
    host: {
      intro:
        'This computer keeps the office: its people, the computers paired with it, and the documents it shares. Other computers connect to it over the office network, encrypted.',
      officeName: 'Office name',
      library: 'Office library folder',
      noLibrary:
        'No folder is shared yet. Every PDF in the folder you choose, including its subfolders, becomes a document of the office.',
      changeLibrary: 'Change…',
      chooseLibrary: 'Choose folder…',
      chooseLibraryTitle: 'Choose the folder to share with the office',
      stopLibrary: 'Stop sharing folder',
      sharing: 'Sharing on the network',
      fingerprint: 'Fingerprint {fingerprint}',
      stop: 'Stop sharing',
      codeIntro: 'On the other computer, type this code:',
      codeExpires: 'Expires in {time}',
      addComputer: 'Add a computer',
      connectedHeading: 'Connected now ({count})',
      nobodyConnected: 'Nobody is connected.',
      start: 'Start sharing',
      disconnectFirst: 'Disconnect from the other office first.',
      noNetwork: 'No network was found: only this computer can reach the office, at {address}.',
      versionsKept:
        'The library keeps the newest old version of each document. | The library keeps the {count} newest old versions of each document.',
      versionsKeptBytes:
        'The library keeps the newest old version of each document, within {size}. | The library keeps the {count} newest old versions of each document, within {size}.',
      versionsCount: 'Old versions kept',
      versionsSize: 'Within (MB)',
      versionsNoSize: 'no size limit',
      versionsKeep: 'Keep',
      versionsRange:
        'Keep from 1 to {most} old versions, within a size above 0 MB (or no size limit).',
    },
    people: {
      heading: 'People',
      none: 'Nobody has an account yet. Add the people who will sign in from other computers.',
      suspended: 'suspended',
      role: 'Role',
      resetPassword: 'Reset password',
      newPassword: 'New password',
      reinstate: 'Reinstate',
      suspend: 'Suspend',
      remove: 'Remove',
      removeConfirm: 'Remove {name} from the office? They are signed out at once.',
      displayName: 'Full name',
      login: 'Sign-in name',
      password: 'Password',
      add: 'Add person',
      nameRequired: 'A person needs a full name and a sign-in name.',
      loginTaken: 'Somebody already signs in as {login}.',
      passwordShort:
        'A password needs at least {count} character. | A password needs at least {count} characters.',
      passwordLong:
        'A password can have at most {count} character. | A password can have at most {count} characters.',
      notFound: 'That person is no longer in the office.',
    },
    devices: {
      heading: 'Paired computers',
      none: 'No computers have been paired yet.',
      paired: 'Paired {date}',
      revoke: 'Revoke',
      revokeConfirm:
        'Revoke {name}? It is disconnected at once and must be paired again to come back.',
      notFound: 'That computer is no longer paired.',
    },
    banner: {
      notAnswering: '{office} is not answering. Waiting for it…',
      answeringAgain: '{office} is answering again.',
      connected: 'Connected to {office} as {name}',
      hostingNamed: 'Hosting {office}',
      hosting: 'Hosting the office',
      computers: 'No computers connected | 1 computer connected | {count} computers connected',
      open: 'Open Office Sharing',
    },
    checkout: {
      badge: 'Checked out by {name}',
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
      title: 'Office Library',
      titleOf: 'Office Library: {office}',
      unavailable:
        'There is no office library to show. Connect to an office, or choose a folder to share, in Office Sharing.',
      openSharing: 'Open Office Sharing',
      filter: 'Find a document',
      refresh: 'Refresh',
      addCurrent: 'Add current document',
      addCurrentHint: 'Open a document of your own to add it to the office.',
      roleEditorLive:
        'Comments, highlights and other markup reach everyone as you make them. Save sends your page and content changes to the office as a new version, with the markup written in; the previous version is kept.',
      roleReviewerLive:
        'Comments, highlights and other markup reach everyone as you make them; there is nothing to save. Only Editors can change the pages; use Save As to keep a copy of your own.',
      roleViewer:
        'You can read and print office documents. Use Save As to keep a copy of your own to mark up.',
      loading: 'Loading…',
      empty: 'The office library is empty.',
      noMatch: 'No document matches.',
      openHere: 'Open',
      savedBy: 'Saved by {name}, {when}',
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
      diskFull: 'The disk that holds the office library is full. Make room on it, then try again.',
      otherOffice:
        'This document came from the {office} office, not from the office this computer is joined to now, so it was not sent.',
      tooBroad:
        '{folder} holds too much to share as the office library. Choose a folder inside it.',
    },
    history: {
      open: 'History',
      title: 'Document History',
      titleOf: 'History: {name}',
      intro:
        'Every version the office keeps of this document. Open a copy of any of them to look at it.',
      introEditor:
        'Every version the office keeps of this document. Restoring one makes it the current version again, with the markup it had; the version it replaces is kept, so a restore can be undone too.',
      version: 'Version {version}',
      current: 'Current',
      by: 'By {name}',
      kindFound: 'Found in the library folder',
      kindAdded: 'Added to the library',
      kindSave: 'Saved',
      kindCheckIn: 'Pages changed',
      kindRestore: 'Restored from version {version}',
      kindDisk: 'Changed on the host computer',
      notKept: 'No longer kept: only the newest 20 versions are.',
      openCopy: 'Open a Copy',
      openCopyHint:
        'Opens this version as a document of your own. Nothing done to it reaches the office.',
      restore: 'Restore',
      restoreTitle: 'Restore an earlier version',
      restoreConfirm:
        'Make version {version} of {name} the current version again? Everyone will see it, with the markup it had. The current version is kept in the history.',
      restored: 'Version {version} has been restored as version {now}.',
      copyName: '{name} (version {version}).pdf',
      gone: 'Version {version} is no longer kept.',
    },
    forms: {
      heldBy: '{name} is filling in this field.',
    },
    busy: {
      opening: 'Opening {name} from the office…',
      saving: 'Saving {name} to the office…',
      adding: 'Adding {name} to the office…',
    },
  },
}

export default officeTexts
