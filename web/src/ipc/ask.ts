/** A yes/no question to the back end; anything but a plain yes, a failing call included, answers false. */
export async function answersYes(probe: () => Promise<boolean>): Promise<boolean> {
  try {
    return (await probe()) === true
  } catch {
    return false
  }
}
