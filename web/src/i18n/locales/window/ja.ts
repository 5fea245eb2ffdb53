import type windowTexts from './en'

const texts: typeof windowTexts = {} as never

export default texts
