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
    where_actualText: 'replacement text (ActualText)',
    where_offPage: "outside the page's edges",
    where_noWidget: 'a field without a widget',
    noPage: 'On no page (removed when redactions are applied)',
    outside:
      'Found outside the visible text: {places}. Marking them blacks out what the page draws there, or the whole page.',
    terms: 'Also find these words or phrases (one per line)',
    termsPlaceholder: 'e.g. a name, a case number, a company',
    wholeWords: 'Whole words only',
    search: 'Search Document',
    searching: 'Searching…',
    found:
      'Found {count} on {pages} page. Untick anything that should stay. | Found {count} on {pages} pages. Untick anything that should stay.',
    nothing: 'Nothing found.',
    noText:
      'Page {pages} has no text to search — it is probably scanned. Run OCR first, then search again. | Pages {pages} have no text to search — they are probably scanned. Run OCR first, then search again.',
    selectAll: 'Select all',
    selectNone: 'Select none',
    page: 'Page {page}',
    mark: 'Mark {count} for Redaction',
    failed: 'The search failed: {error}',
    marked:
      '{count} item marked for redaction. Check the marks on the page, then use Apply Redactions to remove the content for good. | {count} items marked for redaction. Check the marks on the page, then use Apply Redactions to remove the content for good.',
  },
  redactApply: {
    alsoIn: 'The hidden words also stand in:\n{places}\n\nRemove them there too?',
    bookmark: 'Bookmark',
    pageLabel: 'Page label',
    linkAddress: 'Link address',
    destination: 'Named destination',
    removeThere: 'Remove There Too',
    keepThere: 'Keep Them',
    attachmentsLost:
      'Attached files are not kept, since they may hold the hidden content: {names}.',
    tagsLost: "The document's tags (its structure for screen readers) are lost.",
    fieldsCovered:
      '{count} form field or annotation under the marks is removed whole, with its value and what it shows. | {count} form fields and annotations under the marks are removed whole, with their values and what they show.',
    info_Title: 'Title',
    info_Author: 'Author',
    info_Creator: 'Creator',
    info_Producer: 'Producer',
    info_custom: 'Document property {name}',
    xmp: 'Document metadata (XMP)',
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
    found:
      '{count} found on {pages} page. Untick any you want to keep. | {count} found on {pages} pages. Untick any you want to keep.',
    nothing: 'Not found.',
    page: 'Page {page}',
    blocked_spansLines: 'runs onto the next line — edit it by hand',
    blocked_notHorizontal: 'not set horizontally — edit it by hand',
    note: 'Each line changed is covered and set again in the closest matching font, so check the result. Pages that are pictures of text have nothing to find; make them searchable first.',
    removedOnSave:
      'When you save, the old words are taken out of the pages beneath the new ones, so copying and search find only the new text. To hide words without replacing them, use Find and Redact.',
    replace: 'Replace {count}',
    done: '{count} line changed. Check it before you save. | {count} lines changed. Check them before you save.',
    grew: 'One line did not fit and wraps within its column: the text grew by {count} line. | Lines that did not fit wrap within their columns: the text grew by {count} lines.',
  },
  accessibility: {
    title: 'Accessibility Check',
    checking: 'Checking…',
    checkAgain: 'Check Again',
    failed: 'Could not check the document: {error}',
    intro:
      'Checks for what stops a screen reader using this document. Where the answer can be supplied here, it can be fixed here; fixes are kept when you save.',
    summary:
      '{problems} problem, {considerations} to consider. | {problems} problems, {considerations} to consider.',
    summaryClean:
      'Nothing a program can check is wrong. The points at the bottom still need a person.',
    fixed: 'Fixed. Save the document to keep the change.',
    fix: 'Fix',
    fixFailed: 'Could not apply the fix: {error}',
    status_pass: 'Passed',
    status_fail: 'Problem',
    status_warn: 'Worth considering',
    status_unknown: 'Cannot be checked',
    check_tagged: 'Tags',
    check_rearranged: 'Tags will be lost on saving',
    check_language: 'Document language',
    check_title: 'Title',
    check_displayTitle: 'Title shown instead of the file name',
    check_text: 'Real text',
    check_altText: 'Descriptions for pictures',
    check_formTooltips: 'Labels for form fields',
    check_tabOrder: 'Tab order',
    check_headings: 'Headings',
    check_bookmarks: 'Bookmarks',
    why_tagged:
      'The document has no tags, so a screen reader cannot tell headings from body text or find its way through lists and tables. Tags cannot be added reliably afterwards: export the document again from the program that made it, with tagging turned on — in Word, the accessibility tags option when saving as PDF; in LibreOffice, the PDF/UA option when exporting.',
    why_rearranged:
      "Pages have been deleted or moved, so saving builds a new file from the pages and the tags do not come with it. Make page changes in the original and export again, or keep this file's tags by saving without rearranging pages.",
    why_language:
      'Without a language, a screen reader has to guess how to pronounce the text, and often guesses wrong.',
    why_title:
      'The title is what a screen reader announces and what a reader shows at the top of the window.',
    why_displayTitle:
      "Readers should be told to show the document's title rather than its file name, as accessibility rules require.",
    why_text:
      'Page {pages} has no text: it is a picture of text, which a screen reader cannot read. Make it searchable with OCR. | Pages {pages} have no text: they are pictures of text, which a screen reader cannot read. Make them searchable with OCR.',
    openOcr: 'Make Searchable…',
    why_altTextUnknown:
      'This cannot be checked without tags, since tags are what mark something as a picture.',
    why_altText:
      '{count} of {total} pictures has no description, so a screen reader passes over it or says only “image”. Say what it shows. | {count} of {total} pictures have no description, so a screen reader passes over them or says only “image”. Say what each one shows.',
    page: 'Page {page}',
    pageUnknown: 'Page unknown',
    describePicture: 'What this picture shows',
    saveDescriptions: 'Save Descriptions',
    why_formTooltips:
      "{count} field has no description, so a screen reader announces only the field's internal name. | {count} fields have no description, so a screen reader announces only the field's internal name.",
    describeField: 'What should be entered here',
    why_tabOrder:
      "On page {pages}, the Tab key moves through links and fields in an order that does not follow the document's structure. | On pages {pages}, the Tab key moves through links and fields in an order that does not follow the document's structure.",
    why_headings:
      'The tags contain no headings, so a screen reader user cannot jump from section to section. Mark headings as headings in the original document.',
    why_bookmarks:
      "A document this long should have bookmarks, to find one's way around it. Add them in the Bookmarks panel.",
    manualTitle: 'Still to check yourself',
    manualReadingOrder:
      'Reading order: the text is read in a sensible order, including columns, sidebars and footnotes.',
    manualColour:
      'Colour: text stands out clearly from its background, and colour is not the only way anything is shown.',
    manualLinks: "Links: each link's text says where it goes, not “click here”.",
    manualTables: 'Tables: header cells are marked as headers.',
  },
}

export default textTexts
