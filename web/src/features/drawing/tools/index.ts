/**
 * The page tools of the drawing layer, registered by name. A new tool is a
 * module with a factory of `PageTool` (see `../tool.ts`) and one line here;
 * the window offers it once its name is in the hub's `viewerTools`.
 */
import { registerPageTool } from '../tool'
import { eraserTool, freehandTool } from './inkTools'
import { formFieldTool } from './formFieldTools'
import { linkTool } from './linkTool'
import { lineMeasureTool, outlineMeasureTool } from './measureTools'
import { imageTool, signatureTool, signingStampTool, stampTool } from './placingTools'
import { redactionTool } from './redactionTool'
import { arrowTool, boxTool } from './shapeTools'
import { textMarkTool } from './textMarkTools'
import { commentTool, textBoxTool } from './wordTools'

for (const type of ['highlight', 'underline', 'strikethrough'] as const)
  registerPageTool(type, textMarkTool(type))
registerPageTool('link', linkTool)
for (const kind of ['rectangle', 'circle'] as const) registerPageTool(kind, boxTool(kind))
registerPageTool('arrow', arrowTool)
registerPageTool('redact', redactionTool)
registerPageTool('freehand', freehandTool)
registerPageTool('eraser', eraserTool)
registerPageTool('stamp', stampTool)
registerPageTool('signature', signatureTool)
registerPageTool('image', imageTool)
registerPageTool('sign-stamp', signingStampTool)
for (const tool of ['measure-distance', 'measure-calibrate'] as const)
  registerPageTool(tool, lineMeasureTool(tool))
for (const tool of ['measure-perimeter', 'measure-area'] as const)
  registerPageTool(tool, outlineMeasureTool(tool))
registerPageTool('text', textBoxTool)
registerPageTool('comment', commentTool)
for (const tool of [
  'form-text',
  'form-checkbox',
  'form-dropdown',
  'form-radio',
  'form-signature',
] as const)
  registerPageTool(tool, formFieldTool(tool))
