/**
 * Personal details and the cautious matching of form fields to them: a field
 * is matched by the words of its tooltip, its name or its printed label;
 * fields about someone else are left alone; values are proposed, and only
 * empty fields whose value fits are ticked in advance. Plain TypeScript.
 *
 * The details stay in local storage on this computer.
 */

export const DETAIL_KEYS = [
  'honorific',
  'givenName',
  'middleName',
  'familyName',
  'dateOfBirth',
  'email',
  'phone',
  'mobile',
  'address1',
  'address2',
  'city',
  'state',
  'postcode',
  'country',
  'organisation',
  'jobTitle',
] as const
export type DetailKey = (typeof DETAIL_KEYS)[number]
export type DateFormat = 'DD/MM/YYYY' | 'MM/DD/YYYY' | 'YYYY-MM-DD'
export const DATE_FORMATS: DateFormat[] = ['DD/MM/YYYY', 'MM/DD/YYYY', 'YYYY-MM-DD']

export type MyDetails = Partial<Record<DetailKey, string>> & { dateFormat?: DateFormat }

export const MY_DETAILS_KEY = 'Vellumo_my_details'

export interface AutofillField {
  name: string
  tooltip?: string
  label?: string
  pageIndex: number
  maxLength?: number
  value: string
}

export interface AutofillProposal {
  field: AutofillField
  key: DetailKey | 'fullName'
  value: string
  describedAs: string
  tooLong: boolean
  suggested: boolean
}

export interface AutofillFill {
  name: string
  pageIndex: number
  value: string
}

export function loadMyDetails(): MyDetails {
  try {
    const v = JSON.parse(localStorage.getItem(MY_DETAILS_KEY) ?? 'null')
    if (v && typeof v === 'object') {
      const out: MyDetails = {}
      for (const k of DETAIL_KEYS) if (typeof v[k] === 'string') out[k] = v[k]
      if (DATE_FORMATS.includes(v.dateFormat)) out.dateFormat = v.dateFormat
      return out
    }
  } catch {
    // Unreadable details count as none.
  }
  return {}
}

export function saveMyDetails(details: MyDetails): void {
  try {
    localStorage.setItem(MY_DETAILS_KEY, JSON.stringify(details))
  } catch {
    // Not stored: the details are used for this time only.
  }
}

export function detailsEmpty(details: MyDetails): boolean {
  return DETAIL_KEYS.every((k) => !(details[k] ?? '').trim())
}

export function defaultDateFormat(language: string): DateFormat {
  const l = language.toLowerCase()
  if (['en-us', 'en-ph', 'fil'].some((p) => l.startsWith(p))) return 'MM/DD/YYYY'
  if (['ja', 'zh', 'ko', 'sv', 'lt', 'hu'].some((p) => l.startsWith(p))) return 'YYYY-MM-DD'
  return 'DD/MM/YYYY'
}

const OTHER_PERSON = new Set(
  [
    'partner spouse husband wife child children dependant dependent son daughter doctor gp witness referee parent mother father guardian nominee agent representative emergency kin beneficiary carer caree landlord payee joint interpreter executor trustee deceased previou former maiden other signature sign office official staff',
    // The same people in the other languages of the interface.
    'ehepartner ehegatte ehefrau ehemann kind vater mutter arzt zeuge vertreter unterschrift',
    'conjoint epoux epouse enfant pere mere medecin temoin representant signature',
    'conyuge esposo esposa hijo hija padre madre medico testigo representante firma',
    'coniuge marito moglie figlio figlia padre madre medico testimone rappresentante firma',
    'conjuge marido esposa filho filha pai mae medico testemunha representante assinatura',
    'echtgenoot echtgenote partner kind vader moeder arts getuige vertegenwoordiger handtekening',
    'συζυγος παιδι πατερας μητερα γιατρος μαρτυρας εκπροσωπος υπογραφη',
    '配偶者 子 父 母 医師 証人 代理人 署名',
  ]
    .join(' ')
    .split(' '),
)
const FILLER = new Set(['text', 'field', 'textfield', 'fill', 'box', 'undefined', 'untitled'])

/** Words that end in "s" in the singular (French, Dutch), not cut as plurals. */
const NOT_PLURAL = new Set(['pays', 'adres', 'ciudades'])

/**
 * The words of a field text, as the rules compare them: in lower case,
 * without accents (téléphone, Straße as strasse), in any script, English
 * plurals made singular.
 */
export function wordsOf(text: string): string[] {
  return text
    .replace(/([a-z])([A-Z])/g, '$1 $2')
    .replace(/([A-Za-z])(\d)/g, '$1 $2')
    .toLowerCase()
    .replace(/ß/g, 'ss')
    .normalize('NFKD')
    .replace(/\p{M}+/gu, '')
    .replace(/['’]s\b/g, '')
    .split(/[^\p{L}\p{N}]+/u)
    .filter(Boolean)
    .map((w) =>
      w.length > 3 && w.endsWith('s') && !w.endsWith('ss') && !NOT_PLURAL.has(w)
        ? w.slice(0, -1)
        : w,
    )
}

/** Japanese (and other unspaced) labels name a detail inside a longer word: 電話番号. */
const UNSPACED = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/u

type Rule = {
  key: DetailKey | 'fullName'
  patterns: string[][]
  exclude?: string[]
  alone?: boolean
}
const p = (...alternatives: string[]) => alternatives.map((a) => a.split('+'))
const RULES: Rule[] = [
  {
    key: 'dateOfBirth',
    patterns: p(
      'date+birth',
      'dob',
      'birthdate',
      'born',
      'geburtsdatum',
      'date+naissance',
      'fecha+nacimiento',
      'data+nascita',
      'data+nascimento',
      'geboortedatum',
      'ημερομηνια+γεννησης',
      '生年月日',
    ),
    exclude: [
      'place',
      'country',
      'town',
      'city',
      'ort',
      'lieu',
      'lugar',
      'luogo',
      'local',
      'plaat',
      'τοπος',
    ],
  },
  {
    key: 'email',
    patterns: p('email', 'e+mail', 'courriel', 'correo', 'ηλεκτρονικο+ταχυδρομειο', 'メール'),
  },
  {
    key: 'mobile',
    patterns: p(
      'mobile',
      'cell',
      'cellphone',
      'handy',
      'mobil',
      'mobiltelefon',
      'portable',
      'movil',
      'celular',
      'cellulare',
      'mobiel',
      'κινητο',
      '携帯',
    ),
  },
  {
    key: 'phone',
    patterns: p(
      'phone',
      'telephone',
      'tel',
      'contact+number',
      'daytime+number',
      'telefon',
      'telefonnummer',
      'telefono',
      'telefone',
      'telefoon',
      'telefoonnummer',
      'τηλεφωνο',
      '電話',
    ),
    exclude: ['fax'],
  },
  {
    key: 'postcode',
    patterns: p(
      'postcode',
      'post+code',
      'postal+code',
      'zip',
      'zipcode',
      'plz',
      'postleitzahl',
      'code+postal',
      'codigo+postal',
      'cap',
      'codice+postale',
      'cep',
      'ταχυδρομικο+κωδικα',
      'ταχυδρομικος+κωδικας',
      'τκ',
      '郵便番号',
    ),
  },
  { key: 'address2', patterns: p('address+2', 'address+line+2', 'addr+2') },
  {
    key: 'city',
    patterns: p(
      'city',
      'town',
      'suburb',
      'locality',
      'ort',
      'wohnort',
      'stadt',
      'ville',
      'localite',
      'commune',
      'ciudad',
      'localidad',
      'poblacion',
      'citta',
      'comune',
      'localita',
      'cidade',
      'municipio',
      'plaat',
      'woonplaat',
      'πολη',
      '市区町村',
    ),
    exclude: [
      'birth',
      'geburtsort',
      'naissance',
      'nacimiento',
      'nascita',
      'nascimento',
      'geboorteplaat',
    ],
  },
  {
    key: 'state',
    patterns: p(
      'state',
      'province',
      'region',
      'county',
      'bundesland',
      'departement',
      'provincia',
      'estado',
      'provincie',
      'νομος',
      '都道府県',
    ),
    exclude: ['marital', 'birth'],
  },
  {
    key: 'country',
    patterns: p('country', 'land', 'pays', 'pai', 'paese', 'nazione', 'χωρα', '国'),
    exclude: [
      'birth',
      'citizenship',
      'origin',
      'geburtsland',
      'naissance',
      'nacimiento',
      'nascita',
    ],
  },
  {
    key: 'address1',
    patterns: p(
      'address',
      'street',
      'addr',
      'address+1',
      'address+line+1',
      'strasse',
      'adresse',
      'anschrift',
      'rue',
      'calle',
      'direccion',
      'domicilio',
      'via',
      'indirizzo',
      'rua',
      'endereco',
      'morada',
      'straat',
      'adres',
      'οδος',
      'διευθυνση',
      '住所',
    ),
    exclude: ['email', 'web', 'ip'],
  },
  {
    key: 'givenName',
    patterns: p(
      'first+name',
      'given+name',
      'forename',
      'fname',
      'firstname',
      'givenname',
      'vorname',
      'prenom',
      'nombre',
      'nome',
      'primeiro+nome',
      'voornaam',
      'ονομα',
    ),
    exclude: ['complet', 'completo', 'entreprise', 'societe', 'empresa', 'azienda', 'bedrijf'],
  },
  { key: 'middleName', patterns: p('middle+name', 'middlename', 'middle+initial') },
  {
    key: 'familyName',
    patterns: p(
      'last+name',
      'family+name',
      'surname',
      'lname',
      'lastname',
      'familyname',
      'nachname',
      'familienname',
      'nom',
      'apellido',
      'cognome',
      'sobrenome',
      'apelido',
      'achternaam',
      'επωνυμο',
      '姓',
    ),
    exclude: [
      'complet',
      'completo',
      'entreprise',
      'societe',
      'empresa',
      'azienda',
      'bedrijf',
      'jeune',
    ],
  },
  {
    key: 'organisation',
    patterns: p(
      'company',
      'organisation',
      'organization',
      'employer',
      'business+name',
      'firma',
      'unternehmen',
      'societe',
      'entreprise',
      'empresa',
      'azienda',
      'societa',
      'bedrijf',
      'εταιρεια',
      '会社',
    ),
    exclude: ['number', 'abn', 'acn', 'address'],
  },
  {
    key: 'jobTitle',
    patterns: p(
      'occupation',
      'job+title',
      'position',
      'beruf',
      'profession',
      'metier',
      'profesion',
      'ocupacion',
      'professione',
      'profissao',
      'beroep',
      'επαγγελμα',
      '職業',
    ),
    exclude: ['number'],
  },
  { key: 'honorific', patterns: p('title', 'salutation'), alone: true },
  {
    key: 'fullName',
    patterns: p(
      'full+name',
      'name',
      'nom+complet',
      'nombre+completo',
      'nome+completo',
      'naam',
      'volledige+naam',
      'ονοματεπωνυμο',
      '氏名',
      '名前',
    ),
    exclude:
      'company organisation organization business file user bank account employer street product course school scheme plan fund trading institution branch card'.split(
        ' ',
      ),
  },
]

const aboutSomeoneElse = (words: string[]) => words.some((w) => OTHER_PERSON.has(w))

/** The detail a field text asks for, or null. */
export function matchText(text: string): DetailKey | 'fullName' | null {
  const words = wordsOf(text)
  if (!words.length || aboutSomeoneElse(words)) return null
  if (words.every((w) => /^\d+$/.test(w) || FILLER.has(w))) return null
  const has = new Set(words)
  for (const rule of RULES) {
    if (rule.exclude?.some((w) => has.has(w))) continue
    if (rule.alone && words.length !== 1) continue
    const holds = (w: string) =>
      has.has(w) || (UNSPACED.test(w) && words.some((x) => x.includes(w)))
    if (rule.patterns.some((pattern) => pattern.every(holds))) return rule.key
  }
  return null
}

function dateHint(text: string): DateFormat | null {
  const t = text.toUpperCase().replace(/\s+/g, '')
  if (/YYYY[-/.]?MM[-/.]?DD/.test(t)) return 'YYYY-MM-DD'
  if (/MM[-/.]?DD[-/.]?YY(YY)?/.test(t)) return 'MM/DD/YYYY'
  if (/DD[-/.]?MM[-/.]?YY(YY)?/.test(t)) return 'DD/MM/YYYY'
  return null
}

/** A stored date (YYYY-MM-DD) written in `format`; any other text as it is. */
export function writeDate(stored: string, format: DateFormat): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(stored)
  if (!m) return stored
  const [, y, mo, d] = m
  return format === 'YYYY-MM-DD'
    ? `${y}-${mo}-${d}`
    : format === 'MM/DD/YYYY'
      ? `${mo}/${d}/${y}`
      : `${d}/${mo}/${y}`
}

/**
 * A date typed in `format` (day and month of one or two digits, any of
 * "/", "." or "-" between the parts) as it is stored, YYYY-MM-DD; null when
 * it is no date in that format.
 */
export function readDate(typed: string, format: DateFormat): string | null {
  const parts = typed.trim().split(/[/.-]/)
  if (parts.length !== 3 || parts.some((p) => !/^\d+$/.test(p))) return null
  const [a, b, c] = parts
  const [y, mo, d] =
    format === 'YYYY-MM-DD' ? [a, b, c] : format === 'MM/DD/YYYY' ? [c, a, b] : [c, b, a]
  const year = Number(y)
  const month = Number(mo)
  const day = Number(d)
  if (y.length !== 4 || month < 1 || month > 12 || day < 1) return null
  if (day > new Date(Date.UTC(year, month, 0)).getUTCDate()) return null
  return `${y}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`
}

/** What the details propose for the fields (first widget of each name only). */
export function proposals(fields: AutofillField[], details: MyDetails): AutofillProposal[] {
  const seen = new Set<string>()
  const out: AutofillProposal[] = []
  for (const field of fields) {
    if (seen.has(field.name)) continue
    seen.add(field.name)
    if (field.tooltip && aboutSomeoneElse(wordsOf(field.tooltip))) continue
    let key: DetailKey | 'fullName' | null = null
    let describedAs = ''
    for (const text of [field.tooltip, field.name, field.label]) {
      if (!text?.trim()) continue
      key = matchText(text)
      if (key) {
        describedAs = text.trim()
        break
      }
    }
    if (!key) continue
    let value =
      key === 'fullName'
        ? [details.givenName, details.middleName, details.familyName]
            .map((v) => (v ?? '').trim())
            .filter(Boolean)
            .join(' ')
        : (details[key] ?? '').trim()
    if (!value) continue
    const max = field.maxLength
    if (key === 'dateOfBirth') {
      const hint = dateHint([field.tooltip, field.label, field.name].filter(Boolean).join(''))
      value = writeDate(value, hint ?? details.dateFormat ?? 'DD/MM/YYYY')
      if (max && value.length > max) value = value.replace(/\D/g, '')
    }
    if ((key === 'phone' || key === 'mobile') && max && value.length > max)
      value = value.replace(/[^\d+]/g, '')
    const tooLong = !!max && value.length > max
    out.push({
      field,
      key,
      value,
      describedAs,
      tooLong,
      suggested: !field.value.trim() && !tooLong,
    })
  }
  return out
}
