// XFA sections on a form whose packets are made here, written back into a
// real file and read again with qpdf and xmllint; the template stays byte-identical.
import { afterAll, describe, expect, it } from 'vitest'
import { PDFDocument, PDFName, PDFString } from 'pdf-lib'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { removeTempFolders, run, tempFolder } from '../../testing/pdfTools'
import {
  addInstance,
  listSections,
  readXfaPackets,
  readableName,
  removeInstance,
  writeXfaDatasets,
} from './xfaSections'

afterAll(removeTempFolders)

const template = `<?xml version="1.0"?>
<template xmlns="http://www.xfa.org/schema/xfa-template/3.3/">
  <subform name="form1">
    <subform name="header"><field name="title"/></subform>
    <subform name="sfLineItem"><occur min="1" max="-1"/><field name="desc"/><field name="qty"/></subform>
    <subform><subform name="person_details"><occur min="0" max="3"/><field name="name"/></subform></subform>
    <subform name="outer"><occur max="-1"/><subform name="inner"><occur max="-1"/></subform></subform>
    <subform name="shared"><bind match="global"/><subform name="hidden"><occur max="-1"/></subform></subform>
  </subform>
</template>`

const datasets = `<xfa:datasets xmlns:xfa="http://www.xfa.org/schema/xfa-data/1.0/"><xfa:data><form1><header><title>Order</title></header><sfLineItem id="a"><desc>Pommes frites</desc><qty>2</qty></sfLineItem><sfLineItem id="b"><desc>Crème brûlée</desc><qty>1</qty></sfLineItem></form1></xfa:data></xfa:datasets>`

describe('sections', () => {
  it('lists repeatable sections by the template, counted in the data', () => {
    expect(
      listSections(template, datasets).map((s) => [
        s.id,
        s.label,
        s.min,
        s.max,
        s.instances.map((i) => i.summary),
      ]),
    ).toEqual([
      ['sfLineItem', 'Line Item', 1, -1, ['Pommes frites · 2', 'Crème brûlée · 1']],
      ['person_details', 'person details', 0, 3, []],
      ['outer', 'outer', 1, -1, []],
    ])
    expect(listSections('<broken', datasets)).toEqual([])
  })

  it('adds a copy of the last instance with its values emptied, third', () => {
    const out = addInstance(template, datasets, 'sfLineItem')
    const items = listSections(template, out).find((s) => s.id === 'sfLineItem')!.instances
    expect(items.map((i) => i.summary)).toEqual(['Pommes frites · 2', 'Crème brûlée · 1', ''])
    expect(out).toContain('<sfLineItem id="b"><desc/><qty/></sfLineItem>')
  })

  it('creates the missing path for a section without instances', () => {
    const out = addInstance(template, datasets, 'person_details')
    expect(
      listSections(template, out).find((s) => s.id === 'person_details')!.instances,
    ).toHaveLength(1)
  })

  it.each([
    [
      () =>
        removeInstance(
          template,
          removeInstance(template, datasets, 'sfLineItem', 0),
          'sfLineItem',
          0,
        ),
      'atMin',
    ],
    [() => removeInstance(template, datasets, 'sfLineItem', 5), 'noInstance'],
    [() => addInstance(template, datasets, 'nothing'), 'noSection'],
  ])('refuses with %#', (change, code) => {
    expect(change).toThrow(expect.objectContaining({ code }))
  })

  it.each([
    ['sfLineItem', 'Line Item'],
    ['person_details', 'person details'],
    ['frm', 'frm'],
  ])('readable name of %s', (name, label) => {
    expect(readableName(name)).toBe(label)
  })
})

describe('writing the data back', () => {
  it('replaces the datasets stream and leaves the template as it was', async () => {
    const doc = await PDFDocument.create()
    doc.addPage()
    const templateRef = doc.context.register(doc.context.stream(new TextEncoder().encode(template)))
    const datasetsRef = doc.context.register(doc.context.stream(new TextEncoder().encode(datasets)))
    const acro = doc.context.obj({ Fields: [] })
    acro.set(
      PDFName.of('XFA'),
      doc.context.obj([
        PDFString.of('template'),
        templateRef,
        PDFString.of('datasets'),
        datasetsRef,
      ]),
    )
    doc.catalog.set(PDFName.of('AcroForm'), acro)
    const bytes = await doc.save({ useObjectStreams: false })
    const packets = (await readXfaPackets(bytes))!
    const out = await writeXfaDatasets(
      bytes,
      addInstance(packets.template, packets.datasets, 'sfLineItem'),
    )
    const dir = tempFolder()
    writeFileSync(join(dir, 'o.pdf'), out)
    const datasetsXml = run('qpdf', [
      `--show-object=${datasetsRef.objectNumber}`,
      '--filtered-stream-data',
      join(dir, 'o.pdf'),
    ])
    writeFileSync(join(dir, 'd.xml'), datasetsXml)
    const count = run('xmllint', [
      '--xpath',
      'count(//*[local-name()="sfLineItem"])',
      join(dir, 'd.xml'),
    ])
    expect(count.trim()).toBe('3')
    expect(datasetsXml).toContain('Crème brûlée')
    const templateOut = run('qpdf', [
      `--show-object=${templateRef.objectNumber}`,
      '--raw-stream-data',
      join(dir, 'o.pdf'),
    ])
    expect(templateOut).toBe(template)
  })
})
