/** Where a finished calibration line goes: set by the shell's annotation tools. */
export const calibrationHooks: { lineDrawn: (length: number) => void } = {
  lineDrawn: () => {},
}
