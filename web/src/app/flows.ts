/**
 * The window hub's document flows: opening (the Open dialog, recent files,
 * files handed over by the command line or a second launch, dropped files),
 * the checks before a document is shown (password, active content, XFA
 * forms), saving, saving under a new name, and closing one document or the
 * whole window with the save question.
 *
 * Plain TypeScript over the store; the hub (App.vue) shows the prompts from
 * `state` and hands their events back.
 *
 * Composed here from one module a concern in `flows/`: what they share
 * (`context.ts`), opening through the checks (`opening.ts`), where files to
 * open come from (`sources.ts`), the prompts' answers (`answers.ts`), saving
 * (`saving.ts`) and closing (`closing.ts`).
 */
import { createPromptAnswers } from './flows/answers'
import { createClosing } from './flows/closing'
import { createFlowContext, type FlowDeps } from './flows/context'
import { createOpening } from './flows/opening'
import { createSaving } from './flows/saving'
import { createOpeningSources } from './flows/sources'

export {
  findingKinds,
  UNCHECKED_KIND,
  type FlowDeps,
  type Picture,
  type SaveChoice,
} from './flows/context'

export function createDocumentFlows(deps: FlowDeps) {
  const ctx = createFlowContext(deps)
  const opening = createOpening(ctx)
  const sources = createOpeningSources(ctx, opening)
  const answers = createPromptAnswers(ctx, opening)
  const saving = createSaving(ctx)
  const closing = createClosing(ctx, saving)

  return {
    state: ctx.state,
    openFromDialog: sources.openFromDialog,
    openBytes: opening.openBytes,
    openChecked: opening.openChecked,
    openRecent: sources.openRecent,
    openPendingFiles: sources.openPendingFiles,
    ...answers,
    onDragDrop: sources.onDragDrop,
    needsSaving: saving.needsSaving,
    saveActive: saving.saveActive,
    saveActiveAs: saving.saveActiveAs,
    bytesForOffice: saving.bytesForOffice,
    ...closing,
    /** Tests: whether a document keeps a password for saving. */
    isProtected: (id: string) => ctx.passwords.has(id),
  }
}

export type DocumentFlows = ReturnType<typeof createDocumentFlows>
