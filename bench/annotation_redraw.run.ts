/**
 * Redraw of a page holding 2,000 annotations after each zoom step: the
 * viewer's annotation layer (happy-dom) re-laid out at the new zoom, against
 * `pdftoppm` drawing the same page saved with the same annotations at the
 * matching resolution, in the same run (ratio). Prints figures; judges nothing.
 * Run by annotation_redraw.mjs.
 */
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { it } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { PDFDocument } from 'pdf-lib'
import {
  loadPDFDocument,
  savePDF,
  type AnnotationRecord,
} from '../web/src/document/index'
import { stepZoom } from '../web/src/viewer/zoom'
import AnnotationLayer from '../web/src/viewer/annotations/AnnotationLayer.vue'
import { createInterfaceI18n } from '../web/src/i18n'

const short = process.env.VELLUMO_BENCH_SHORT === '1'
const COUNT = 2000
const KINDS = ['rectangle', 'circle', 'highlight', 'underline', 'freehand', 'arrow', 'text', 'comment'] as const
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]

function records(): AnnotationRecord[] {
  const when = new Date()
  return Array.from({ length: COUNT }, (_, i) => {
    const type = KINDS[i % KINDS.length]
    const x = 20 + (i % 40) * 14
    const y = 20 + Math.floor(i / 40) * 15
    const r = {
      id: `bench-${i}`,
      type,
      pageNumber: 1,
      x,
      y,
      width: type === 'comment' ? 10 : 12,
      height: 10,
      color: '#2050a0',
      opacity: 0.9,
      content: type === 'text' ? `n${i}` : '',
      fontSize: 6,
      fontFamily: 'Arial',
      strokeWidth: 1,
      createdAt: when,
      updatedAt: when,
    } as AnnotationRecord
    if (type === 'freehand')
      r.points = Array.from({ length: 8 }, (_, k) => ({ x: x + k * 1.5, y: y + 5 + 3 * Math.sin(k) }))
    if (type === 'arrow') r.points = [{ x, y }, { x: x + 12, y: y + 10 }]
    return r
  })
}

it('redraws a page of 2,000 annotations after a zoom step', async () => {
  const pinia = createPinia()
  setActivePinia(pinia)
  const tmp = mkdtempSync(join(tmpdir(), 'vellumo-bench-'))
  try {
    const blank = await PDFDocument.create()
    blank.addPage([612, 792])
    const doc = await loadPDFDocument(await blank.save(), 'bench.pdf')
    const page = { ...doc.pages[0], annotations: records() }
    const props = {
      docId: doc.id,
      page,
      width: 612,
      height: 792,
      zoom: 1,
      rotation: 0,
      tool: 'select',
      selectedId: null,
      markerPrefix: 'bench',
      isFrozen: () => false,
      editingId: null,
      placeholder: '',
    }
    const w = mount(AnnotationLayer, {
      props,
      attachTo: document.body,
      global: { plugins: [pinia, createInterfaceI18n('en')] },
    })
    const drawn = w.element.querySelectorAll('*').length

    // Zoom steps up from 100 % and back down, each timed to the updated DOM.
    const steps = short ? 2 : 12
    const times: number[] = []
    const zooms: number[] = []
    let zoom = 1
    for (let s = 0; s < steps; s++) {
      zoom = stepZoom(zoom, s < steps / 2 ? 1 : -1)
      zooms.push(zoom)
      const start = performance.now()
      await w.setProps({ zoom, width: 612 * zoom, height: 792 * zoom })
      // Reading a position makes layout-dependent work happen now.
      void (w.element as HTMLElement).offsetWidth
      times.push(performance.now() - start)
    }
    w.unmount()

    const input = join(tmp, 'marked.pdf')
    writeFileSync(input, await savePDF(doc.data, doc.pages, new Map([[1, page.annotations]])))
    const peer = zooms.map((z) => {
      const start = performance.now()
      execFileSync('pdftoppm', ['-f', '1', '-l', '1', '-r', String(72 * z), '-png', input, join(tmp, 'p')])
      return performance.now() - start
    })
    const ours = median(times)
    const theirs = median(peer)
    console.log(
      `page of ${COUNT} annotations (${drawn} elements drawn), ${steps} zoom steps between ` +
        `${Math.round(Math.min(...zooms) * 100)} % and ${Math.round(Math.max(...zooms) * 100)} %`,
    )
    console.log(
      `redraw after a zoom step: ours median ${ours.toFixed(1)} ms (worst ${Math.max(...times).toFixed(1)} ms); ` +
        `pdftoppm of the saved page at that zoom ${theirs.toFixed(1)} ms; ratio ${(ours / theirs).toFixed(2)}x`,
    )
  } finally {
    rmSync(tmp, { recursive: true, force: true })
  }
}, 300000)
