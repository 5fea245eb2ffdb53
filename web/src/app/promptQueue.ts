/**
 * One prompt at a time for documents being opened. Several openings can need
 * a prompt at once (two files handed over by a second launch, a drop of two
 * files, the pending files at start): each waits for its turn, so every file
 * is asked about, in the order its opening asked.
 *
 * A turn begins when a prompt is shown and ends when its answer has been acted
 * on (`answer`). A prompt that this continuation shows in turn (the security
 * notice after the password, say) follows at once, before the files waiting.
 *
 * Plain TypeScript; runs on the page's one thread.
 */
export interface PromptQueue {
  /** Shows the prompt now when no turn is under way, else when its turn comes. */
  hold(show: () => void): void
  /**
   * Ends the turn of the prompt on screen: it is hidden, `continuation` (what
   * the answer asks for) runs, then the next waiting prompt is shown.
   */
  answer(continuation?: () => Promise<void> | void): Promise<void>
  /** Prompts waiting for their turn. */
  readonly waiting: number
}

export function createPromptQueue(): PromptQueue {
  const queue: Array<() => void> = []
  let turn = false // a prompt is on screen or its answer is being acted on
  let continuing = false // the answer of the prompt on screen is being acted on

  function showNext(): void {
    const next = queue.shift()
    if (!next) {
      turn = false
      return
    }
    turn = true
    next()
  }

  return {
    hold(show) {
      if (!turn || continuing) {
        // Free, or the continuation of the turn asks its next question.
        turn = true
        continuing = false
        show()
      } else {
        queue.push(show)
      }
    },
    async answer(continuation) {
      continuing = true
      try {
        await continuation?.()
      } finally {
        // Still continuing: the continuation showed no new prompt of its own.
        if (continuing) {
          continuing = false
          // Let the answered prompt leave the screen first, so that the next
          // one (perhaps the same prompt for another file) opens afresh.
          if (queue.length > 0) await new Promise((resolve) => setTimeout(resolve, 0))
          showNext()
        }
      }
    },
    get waiting() {
      return queue.length
    },
  }
}
