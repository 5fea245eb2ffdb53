import { describe, expect, it } from 'vitest'
import { nextTick, ref } from 'vue'
import { mount } from '@vue/test-utils'
import { createInterfaceI18n } from '../../i18n'
import MyDetailsForm from './MyDetailsForm.vue'
import {
  defaultDateFormat,
  matchText,
  proposals,
  readDate,
  type AutofillField,
  type MyDetails,
} from './autofill'

describe('matching a field text', () => {
  it.each([
    ['Spouse first name', null],
    ['First name', 'givenName'],
    ['Title', 'honorific'],
    ['Title of course', null],
    ['Job title', 'jobTitle'],
    ['Mobile phone', 'mobile'],
    ['Fax number', null],
    ['Email address', 'email'],
    ['Place of birth', null],
    ['Date of birth (MM/DD/YY)', 'dateOfBirth'],
    ['Text1', null],
    ['applicantSurname', 'familyName'],
    ['Previous address', null],
    ['Full name', 'fullName'],
    ['Bank account name', null],
    // The labels of forms in the other languages of the interface.
    ['Nom', 'familyName'],
    ['Prénom', 'givenName'],
    ['Rue', 'address1'],
    ['Code postal', 'postcode'],
    ['Localité', 'city'],
    ['Téléphone', 'phone'],
    ['Nom de l’entreprise', 'organisation'],
    ['Nom du conjoint', null],
    ['Lieu de naissance', null],
    ['Vorname', 'givenName'],
    ['Nachname', 'familyName'],
    ['Straße und Hausnummer', 'address1'],
    ['PLZ', 'postcode'],
    ['Geburtsdatum', 'dateOfBirth'],
    ['Apellidos', 'familyName'],
    ['Correo electrónico', 'email'],
    ['Cognome', 'familyName'],
    ['Indirizzo', 'address1'],
    ['Sobrenome', 'familyName'],
    ['Endereço', 'address1'],
    ['Woonplaats', 'city'],
    ['Achternaam', 'familyName'],
    ['Επώνυμο', 'familyName'],
    ['Τηλέφωνο', 'phone'],
    ['氏名', 'fullName'],
    ['電話番号', 'phone'],
    ['郵便番号', 'postcode'],
    ['住所', 'address1'],
  ])('%s → %s', (text, key) => {
    expect(matchText(text)).toBe(key)
  })
})

const field = (f: Partial<AutofillField> & { name: string }): AutofillField => ({
  pageIndex: 0,
  value: '',
  ...f,
})
const details = {
  givenName: 'Ana',
  familyName: 'Silva',
  dateOfBirth: '1980-12-31',
  phone: '+61 2 9876 5432',
}

describe('proposals', () => {
  it('matches by label, skips someone else, writes the date as the field asks', () => {
    const found = proposals(
      [
        field({ name: 'Text1', label: 'First name' }),
        field({ name: 'surname', tooltip: "Partner's surname" }),
        field({ name: 'dob', tooltip: 'Date of birth (MM/DD/YY)' }),
        field({ name: 'dob2', tooltip: 'Date of birth (MM/DD/YY)', maxLength: 8 }),
        field({ name: 'phone', maxLength: 12 }),
        field({ name: 'Text1', label: 'Last name' }),
      ],
      details,
    )
    expect(found.map((p) => [p.field.name, p.key, p.value, p.suggested])).toEqual([
      ['Text1', 'givenName', 'Ana', true],
      ['dob', 'dateOfBirth', '12/31/1980', true],
      ['dob2', 'dateOfBirth', '12311980', true],
      ['phone', 'phone', '+61298765432', true],
    ])
  })

  it('lists a filled field unticked, and a value too long unticked', () => {
    const found = proposals(
      [field({ name: 'First name', value: 'Bo' }), field({ name: 'Last name', maxLength: 3 })],
      details,
    )
    expect(found.map((p) => [p.suggested, p.tooLong])).toEqual([
      [false, false],
      [false, true],
    ])
  })

  it.each([
    ['en-US', 'MM/DD/YYYY'],
    ['ja', 'YYYY-MM-DD'],
    ['de', 'DD/MM/YYYY'],
  ])('the default date format of %s', (lang, format) => {
    expect(defaultDateFormat(lang)).toBe(format)
  })
})

describe('a typed date of birth', () => {
  it.each([
    ['31/12/1980', 'DD/MM/YYYY', '1980-12-31'],
    ['5.4.1990', 'DD/MM/YYYY', '1990-04-05'],
    ['12/31/1980', 'MM/DD/YYYY', '1980-12-31'],
    ['1980-12-31', 'YYYY-MM-DD', '1980-12-31'],
    ['12/31/1980', 'DD/MM/YYYY', null],
    ['29/02/2023', 'DD/MM/YYYY', null],
    ['29/02/2024', 'DD/MM/YYYY', '2024-02-29'],
    ['31/12/80', 'DD/MM/YYYY', null],
    ['yesterday', 'DD/MM/YYYY', null],
  ] as const)('%s in %s is stored as %s', (typed, format, stored) => {
    expect(readDate(typed, format)).toBe(stored)
  })
})

describe('the date of birth in My Details', () => {
  it('is shown, typed and exemplified in the chosen order, and kept as YYYY-MM-DD', async () => {
    const details = ref<MyDetails>({ dateOfBirth: '1980-12-31', dateFormat: 'DD/MM/YYYY' })
    const w = mount(MyDetailsForm, {
      props: {
        modelValue: details.value,
        'onUpdate:modelValue': (v: MyDetails) => (details.value = v),
      },
      global: { plugins: [createInterfaceI18n('en')] },
    })
    const input = () => w.get('[data-testid=detail-dateOfBirth]').element as HTMLInputElement
    expect(input().type).toBe('text')
    expect(input().value).toBe('31/12/1980')
    expect(input().placeholder).toBe('31/12/1980')
    await w.get('[data-testid=detail-dateOfBirth]').setValue('05/04/1990')
    expect(details.value.dateOfBirth).toBe('1990-04-05')
    await w.get('[data-testid=detail-dateFormat]').setValue('MM/DD/YYYY')
    expect(details.value.dateFormat).toBe('MM/DD/YYYY')
    await nextTick()
    expect(input().value).toBe('04/05/1990')
    expect(input().placeholder).toBe('12/31/1980')
    // Text that is no date in the order chosen is kept as typed.
    await w.get('[data-testid=detail-dateOfBirth]').setValue('31/12/1980')
    expect(details.value.dateOfBirth).toBe('31/12/1980')
    expect(input().value).toBe('31/12/1980')
  })
})
