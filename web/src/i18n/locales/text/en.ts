/** Texts of page text: the search's progress, Find and Redact. */
const textTexts = {
  pageText: {
    progress: 'Page {page} of {pages}…',
  },
  redactSearch: {
    title: 'Find and Redact',
    intro:
      'Find personal details and chosen words throughout the document and mark them for redaction. Nothing is removed until you apply the redactions, so every mark can be checked on the page first.',
    find: 'Find',
    kind_email: 'Email addresses',
    kind_phone: 'Phone numbers',
    kind_ssn: 'Social security numbers',
    kind_card: 'Payment card numbers',
    kind_iban: 'Bank account numbers (IBAN)',
    kind_term: 'Word or phrase',
    terms: 'Also find these words or phrases (one per line)',
    termsPlaceholder: 'e.g. a name, a case number, a company',
    wholeWords: 'Whole words only',
    search: 'Search Document',
    searching: 'Searching…',
    found: 'Found {count} on {pages} page(s). Untick anything that should stay.',
    nothing: 'Nothing found.',
    noText:
      'Page(s) {pages} have no text to search — they are probably scanned. Run OCR first, then search again.',
    selectAll: 'Select all',
    selectNone: 'Select none',
    page: 'Page {page}',
    mark: 'Mark {count} for Redaction',
    failed: 'The search failed: {error}',
    marked:
      '{count} item(s) marked for redaction. Check the marks on the page, then use Apply Redactions to remove the content for good.',
  },
  redactApply: {
    alsoIn: 'The hidden words also stand in:\n{places}\n\nRemove them there too?',
    bookmark: 'Bookmark',
    removeThere: 'Remove There Too',
    keepThere: 'Keep Them',
    attachmentsLost:
      'Attached files are not kept, since they may hold the hidden content: {names}.',
    tagsLost: "The document's tags (its structure for screen readers) are lost.",
    info_Title: 'Title',
    info_Subject: 'Subject',
    info_Keywords: 'Keywords',
    info_VellumoKeywords: 'Keywords',
  },
  findReplace: {
    title: 'Find and Replace',
    find: 'Find',
    replaceWith: 'Replace with',
    matchCase: 'Match case',
    wholeWords: 'Whole words only',
    findAll: 'Find All',
    searching: 'Searching…',
    failed: 'Could not search the document: {error}',
    found: '{count} found on {pages} page(s). Untick any you want to keep.',
    nothing: 'Not found.',
    page: 'Page {page}',
    blocked_spansLines: 'runs onto the next line — edit it by hand',
    blocked_notHorizontal: 'not set horizontally — edit it by hand',
    note: 'Each line changed is covered and set again in the closest matching font, so check the result. Pages that are pictures of text have nothing to find; make them searchable first.',
    underneath:
      'The old words stay in the file underneath the new ones: they can still be copied or extracted. To remove words for good, use Find and Redact.',
    replace: 'Replace {count}',
    done: '{count} line(s) changed. Check them before you save.',
  },
}

export default textTexts
