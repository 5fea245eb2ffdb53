import { describe, expect, it } from 'vitest'
import { defaultDateFormat, matchText, proposals, type AutofillField } from './autofill'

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
