/**
 * Texts of the viewer's fillable fields and XFA forms. Each language's
 * catalogue spreads its own copy into its sections.
 */
const formTexts = {
  viewer: {
    formValuesNotWritten:
      "Nothing was saved: the value typed into the field {names} could not be written into this file's form. | Nothing was saved: the values typed into the fields {names} could not be written into this file's form.",
    selectOption: '-- Select --',
    signHere: 'Sign here',
    calculationsNotWorkedOut:
      'Some totals in this form are worked out by scripts Vellumo does not run, so they are not updated here. Check them before you rely on them.',
    dismissNotice: 'Dismiss',
  },
  xfa: {
    viewingNotice:
      "This is an Adobe XFA form. You can read it, fill it in, save it and print it, but the annotation, editing and page tools don't apply to this kind of document.",
    computesValuesNotice:
      'This form works out some of its own values — a total, a tax, a due date. Vellumo cannot do that, so those fields stay as they are. Check them before you send it.',
    noPagesToPrint: 'This form produced no pages to print.',
  },
}

export default formTexts
