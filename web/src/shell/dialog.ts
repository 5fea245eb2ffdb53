/** The shell's native message and question boxes. */
import { invoke } from '../ipc'

export type DialogKind = 'info' | 'warning' | 'error'

export interface MessageOptions {
  title?: string
  kind?: DialogKind
}

export interface AskOptions extends MessageOptions {
  yesLabel?: string
  noLabel?: string
  /**
   * The button Enter presses: "no" unless given. Only a question whose yes
   * loses nothing (no work, no protection) may make "yes" the default; Escape
   * always answers no.
   */
  defaultButton?: 'yes' | 'no'
}

export interface AskOrCancelOptions extends AskOptions {
  /** The third button's text; it, and Escape, answer null. */
  cancelLabel: string
}

export interface ConfirmOptions extends MessageOptions {
  okLabel?: string
  cancelLabel?: string
  /** As for `ask`: "no" (Cancel) unless given. */
  defaultButton?: 'yes' | 'no'
}

export function message(text: string, options: MessageOptions = {}): Promise<void> {
  return invoke('plugin:dialog|message', { message: text, ...options })
}

/** Answers true for yes. */
export function ask(text: string, options: AskOptions = {}): Promise<boolean> {
  return invoke<boolean>('plugin:dialog|ask', { message: text, ...options })
}

/** Answers true for yes, false for no, null for Cancel (the button or Escape). */
export async function askOrCancel(
  text: string,
  options: AskOrCancelOptions,
): Promise<boolean | null> {
  const answer = await invoke<boolean | null>('plugin:dialog|ask', { message: text, ...options })
  return typeof answer === 'boolean' ? answer : null
}

/** Answers true for OK. */
export function confirm(text: string, options: ConfirmOptions = {}): Promise<boolean> {
  return invoke<boolean>('plugin:dialog|confirm', { message: text, ...options })
}
