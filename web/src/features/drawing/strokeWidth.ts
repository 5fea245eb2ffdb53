/** The "[" and "]" keys step the stroke width through these widths. */
export const strokeWidthChoices = [1, 1.5, 2, 3, 4, 6, 8, 12] as const

/**
 * The width after "[" (-1) or "]" (+1): the neighbouring step, the same width
 * at either end; a width between steps goes to the nearest step (the smaller
 * on a tie) whichever key is pressed.
 */
export function stepStrokeWidth(current: number, direction: -1 | 1): number {
  const steps = strokeWidthChoices
  const at = steps.indexOf(current as (typeof steps)[number])
  if (at < 0) {
    let best: number = steps[0]
    for (const s of steps) if (Math.abs(s - current) < Math.abs(best - current)) best = s
    return best
  }
  return steps[Math.min(steps.length - 1, Math.max(0, at + direction))]
}
