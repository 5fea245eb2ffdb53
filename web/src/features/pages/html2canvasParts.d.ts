// html2canvas's own parts, used without its entry point (which lays the copy
// it draws out in a frame): their types ship beside them under dist/types.
declare module 'html2canvas/dist/lib/core/context' {
  export { Context } from 'html2canvas/dist/types/core/context'
}
declare module 'html2canvas/dist/lib/core/cache-storage' {
  export { CacheStorage } from 'html2canvas/dist/types/core/cache-storage'
}
declare module 'html2canvas/dist/lib/css/layout/bounds' {
  export { Bounds, parseBounds } from 'html2canvas/dist/types/css/layout/bounds'
}
declare module 'html2canvas/dist/lib/dom/document-cloner' {
  export { DocumentCloner } from 'html2canvas/dist/types/dom/document-cloner'
}
declare module 'html2canvas/dist/lib/dom/node-parser' {
  export { parseTree } from 'html2canvas/dist/types/dom/node-parser'
}
declare module 'html2canvas/dist/lib/render/canvas/canvas-renderer' {
  export { CanvasRenderer } from 'html2canvas/dist/types/render/canvas/canvas-renderer'
}
