export * from './window'
export * from './dialog'
export * from './opener'
