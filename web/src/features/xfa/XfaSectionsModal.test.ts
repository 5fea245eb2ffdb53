// The sections dialog through the hub's dispatcher: adding a section changes
// the document's bytes in one undo step; summaries are shown as text.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { PDFDocument, PDFName, PDFString } from 'pdf-lib'

vi.mock('../../ipc', async (original) => ({
  ...(await original<typeof import('../../ipc')>()),
  invoke: vi.fn(async () => null),
  listen: vi.fn(async () => () => {}),
}))

const { mountTools, until, inBody } = await import('../testHarness')
const { listSections, readXfaPackets } = await import('./xfaSections')

afterEach(() => {
  document.body.innerHTML = ''
})

const template = `<template xmlns="http://www.xfa.org/schema/xfa-template/3.3/"><subform name="form1"><subform name="row"><occur min="1" max="-1"/><field name="v"/></subform></subform></template>`
const datasets = `<xfa:datasets xmlns:xfa="http://www.xfa.org/schema/xfa-data/1.0/"><xfa:data><form1><row><v>&lt;b&gt;bold&lt;/b&gt;</v></row></form1></xfa:data></xfa:datasets>`

async function xfaForm(): Promise<Uint8Array> {
  const doc = await PDFDocument.create()
  doc.addPage()
  const t = doc.context.register(doc.context.stream(new TextEncoder().encode(template)))
  const d = doc.context.register(doc.context.stream(new TextEncoder().encode(datasets)))
  const acro = doc.context.obj({ Fields: [] })
  acro.set(
    PDFName.of('XFA'),
    doc.context.obj([PDFString.of('template'), t, PDFString.of('datasets'), d]),
  )
  doc.catalog.set(PDFName.of('AcroForm'), acro)
  return doc.save({ useObjectStreams: false })
}

describe('the sections dialog', () => {
  it('adds a row in one undo step, showing summaries as text', async () => {
    const { dispatch, doc, store } = await mountTools(await xfaForm())
    const before = doc().data
    await dispatch('xfa-sections')
    await until(() => !!inBody('[data-testid=xfa-section]'))
    const section = inBody('[data-testid=xfa-section]')!
    expect(section.querySelector('li span')!.textContent).toBe('<b>bold</b>')
    expect(section.querySelector('b')).toBeNull()
    inBody('[data-testid=xfa-add-row]')!.click()
    await until(() => doc().data !== before)
    const packets = (await readXfaPackets(doc().data))!
    expect(listSections(packets.template, packets.datasets)[0].instances).toHaveLength(2)
    await until(() => inBody('[data-testid=xfa-section]')!.querySelectorAll('li').length === 2)
    store.undo()
    expect(doc().data).toBe(before)
  })
})
