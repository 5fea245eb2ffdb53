/**
 * The toolbar's buttons that open other features: each sends a hub action and
 * is shown only while the hub handles that action. Grouped by where they stand:
 * after the tool group of the same index (redaction, forms), with the page
 * commands, or at the right end (office).
 */
export interface ActionButton {
  /** The hub's action name (the menu's id for the same command). */
  action: string
  /** The catalogue key of its tooltip and accessible name. */
  key: string
}

export const ACTION_GROUPS: Record<string, ActionButton[]> = {
  4: [{ action: 'apply-redactions', key: 'toolbar.applyRedactions' }],
  5: [{ action: 'edit-form-fields', key: 'toolbar.editFormFields' }],
  pages: [
    { action: 'add-pages', key: 'toolbar.addPages' },
    { action: 'split', key: 'toolbar.split' },
    { action: 'export-pdf', key: 'common.export' },
  ],
  office: [
    { action: 'sharing', key: 'toolbar.officeSharing' },
    { action: 'office-library', key: 'toolbar.officeLibrary' },
  ],
}
