import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { createInterfaceI18n } from '../i18n'
import MetadataModal from './MetadataModal.vue'
import type { DocumentMetadata } from '../document/properties'

const stored: DocumentMetadata = {
  title: 'Report',
  author: 'Ann',
  subject: 'Figures',
  creator: 'Writer',
  producer: 'Some Producer',
  creationDate: '2024-03-04T05:06:07.000Z',
  modificationDate: '',
  keywords: 'alpha, beta',
  custom: [{ key: 'Client', value: 'Acme' }],
}

function mountModal(props: { isOpen: boolean; metadata: DocumentMetadata | null }, locale = 'en') {
  return mount(MetadataModal, {
    props,
    // The frame renders in place of its teleport, inside the wrapper.
    global: { plugins: [createInterfaceI18n(locale)], stubs: { teleport: true } },
    attachTo: document.body,
  })
}

const inputs = ['title', 'author', 'subject', 'keywords', 'creator', 'producer']
const values = (wrapper: ReturnType<typeof mountModal>) =>
  inputs.map(
    (k) => (wrapper.get(`[data-testid="metadata-${k}"]`).element as HTMLInputElement).value,
  )

describe('MetadataModal', () => {
  it('shows nothing while closed', () => {
    expect(
      mountModal({ isOpen: false, metadata: stored })
        .find('[data-testid="metadata-modal"]')
        .exists(),
    ).toBe(false)
  })

  it('shows its texts, the stored values and "Unknown" for what the document lacks', () => {
    const wrapper = mountModal({ isOpen: true, metadata: stored })
    expect(wrapper.get('h2').text()).toBe('Document Metadata')
    expect(wrapper.text()).toContain('Edit document properties and metadata.')
    expect(wrapper.findAll('.metadata-label').map((l) => l.text())).toEqual([
      'Title',
      'Author',
      'Subject',
      'Keywords',
      'Creator Application',
      'Producer',
      'Client',
    ])
    expect(
      inputs.map((k) => wrapper.get(`[data-testid="metadata-${k}"]`).attributes('placeholder')),
    ).toEqual([
      'Document title',
      'Author name',
      'Document subject',
      'Keywords, separated by commas',
      'Application used to create the document',
      'Program that wrote the PDF',
    ])
    expect(values(wrapper)).toEqual([
      'Report',
      'Ann',
      'Figures',
      'alpha, beta',
      'Writer',
      'Some Producer',
    ])
    expect(wrapper.get('[data-key="Client"]').element).toHaveProperty('value', 'Acme')
    expect(wrapper.findAll('dt').map((d) => d.text())).toEqual(['Created:', 'Modified:'])
    expect(wrapper.get('[data-testid="metadata-created"]').text()).toBe(
      new Date(stored.creationDate).toLocaleString('en'),
    )
    expect(wrapper.get('[data-testid="metadata-modified"]').text()).toBe('Unknown')
    wrapper.unmount()
  })

  it('saves the typed values, the producer and custom entries cleared, the dates as they came, then closes', async () => {
    const wrapper = mountModal({ isOpen: true, metadata: stored })
    await wrapper.get('[data-testid="metadata-title"]').setValue('')
    await wrapper.get('[data-testid="metadata-keywords"]').setValue('gamma')
    await wrapper.get('[data-testid="metadata-producer"]').setValue('')
    await wrapper.get('[data-key="Client"]').setValue('')
    await wrapper.get('[data-testid="metadata-save"]').trigger('click')
    expect(wrapper.emitted('save')).toEqual([
      [
        {
          ...stored,
          title: '',
          keywords: 'gamma',
          producer: '',
          custom: [{ key: 'Client', value: '' }],
        },
      ],
    ])
    expect(wrapper.emitted('close')).toEqual([[]])
    wrapper.unmount()
  })

  it('forgets typed values on cancel: the next opening shows the stored ones', async () => {
    const wrapper = mountModal({ isOpen: true, metadata: stored })
    await wrapper.get('[data-testid="metadata-author"]').setValue('Someone else')
    await wrapper.get('[data-testid="metadata-cancel"]').trigger('click')
    expect(wrapper.emitted('save')).toBeUndefined()
    expect(wrapper.emitted('close')).toEqual([[]])
    await wrapper.setProps({ isOpen: false })
    await wrapper.setProps({ isOpen: true })
    expect(values(wrapper)).toEqual([
      'Report',
      'Ann',
      'Figures',
      'alpha, beta',
      'Writer',
      'Some Producer',
    ])
    wrapper.unmount()
  })

  it.each([
    [
      'Escape',
      async (w: ReturnType<typeof mountModal>) => {
        document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
        await w.vm.$nextTick()
      },
      1,
    ],
    [
      'a click on the backdrop',
      async (w: ReturnType<typeof mountModal>) => {
        const backdrop = w.get('.modal-backdrop')
        await backdrop.trigger('mousedown')
        await backdrop.trigger('click')
      },
      1,
    ],
    [
      'a press inside the dialog released over the backdrop',
      async (w: ReturnType<typeof mountModal>) => {
        await w.get('[data-testid="metadata-title"]').trigger('mousedown')
        await w.get('.modal-backdrop').trigger('click')
      },
      0,
    ],
    [
      'the close button',
      async (w: ReturnType<typeof mountModal>) => {
        await w.get('.modal-close').trigger('click')
      },
      1,
    ],
  ])('%s closes it (%#)', async (_name, act, closes) => {
    const wrapper = mountModal({ isOpen: true, metadata: stored })
    await act(wrapper)
    expect(wrapper.emitted('close') ?? []).toHaveLength(closes)
    wrapper.unmount()
  })

  it('speaks the interface language, dates included', () => {
    const wrapper = mountModal({ isOpen: true, metadata: { ...stored, producer: '' } }, 'de')
    expect(wrapper.get('h2').text()).toBe('Dokument-Metadaten')
    expect(wrapper.get('[data-testid="metadata-producer"]').attributes('placeholder')).toBe(
      'Programm, das die PDF-Datei geschrieben hat',
    )
    expect(wrapper.get('[data-testid="metadata-created"]').text()).toBe(
      new Date(stored.creationDate).toLocaleString('de'),
    )
    wrapper.unmount()
  })
})
