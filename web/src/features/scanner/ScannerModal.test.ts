// The scan dialog: Scan waits while the chosen device's own choices are read,
// as they add rows that would move the button from under the pointer.
import { afterEach, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'

let giveOptions: (options: unknown[]) => void = () => {}
vi.mock('../../ipc/commands', async (original) => ({
  ...(await original<typeof import('../../ipc/commands')>()),
  cancelExternalWork: vi.fn(async () => undefined),
  isScannerAvailable: vi.fn(async () => true),
  newWorkId: () => 'work',
  listScanners: vi.fn(async () => [{ device: 'test:0', name: 'Test scanner' }]),
  scanDeviceOptions: vi.fn(() => new Promise((resolve) => (giveOptions = resolve))),
  scanImage: vi.fn(async () => new Uint8Array()),
}))

const { createInterfaceI18n } = await import('../../i18n')
const { default: ScannerModal } = await import('./ScannerModal.vue')

let wrapper: VueWrapper | null = null
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  document.body.innerHTML = ''
})

it('keeps Scan disabled until the device’s own choices are read', async () => {
  wrapper = mount(ScannerModal, {
    props: { isOpen: false, hasDocument: false },
    global: { plugins: [createInterfaceI18n('en')] },
    attachTo: document.body,
  })
  await wrapper.setProps({ isOpen: true })
  const scan = () => document.body.querySelector<HTMLButtonElement>('[data-testid=scanner-scan]')!
  const { scanDeviceOptions } = await import('../../ipc/commands')
  await vi.waitFor(() => expect(scanDeviceOptions).toHaveBeenCalledWith('test:0'))
  await flushPromises()
  expect(scan().disabled).toBe(true)
  giveOptions([])
  await flushPromises()
  expect(scan().disabled).toBe(false)
})
