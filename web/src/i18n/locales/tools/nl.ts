/** Texts of the annotation tools: stamps, links, redaction and crop marks, measuring and signatures. */
const toolTexts = {
  viewer: {
    selectStamp: 'Kies een stempel',
    yourStamps: 'Uw stempels',
    removeStamp: 'Stempel verwijderen',
    customStamp: 'Eigen…',
    createCustomStamp: 'Eigen stempel maken',
    customStampTextLabel: 'Tekst (meerdere regels mogelijk):',
    customStampPlaceholder: 'Voer de stempeltekst in…\nGebruik Enter voor nieuwe regels',
    customStampColorLabel: 'Kleur:',
    back: 'Terug',
    createStamp: 'Stempel maken',
    enterUrl: 'Voer de URL in:',
    addLink: 'Koppeling toevoegen',
    linkRefused:
      'Alleen webadressen (http, https) en e-mailadressen (mailto) zonder spaties kunnen worden gekoppeld.',
    redactionNotice:
      'Lakmarkeringen bedekken de inhoud alleen op het scherm. Die blijft in het bestand tot u het lakken toepast.',
    cropHint: 'Sleep de randen om het bijsnijgebied te kiezen',
    cropThisPage: 'Deze pagina bijsnijden',
    cropAllPages: 'Alle pagina’s bijsnijden',
    cropArea: 'Bijsnijgebied (pijltoetsen verplaatsen het, met Shift per 10)',
    cropHandle: 'Bijsnijrand (pijltoetsen verplaatsen hem, met Shift per 10)',
    editComment: 'Opmerking bewerken',
    addComment: 'Opmerking toevoegen',
    addNote: 'Notitie toevoegen',
    stickyNoteHint:
      'Plaknotitie — klik ergens om een notitie te plaatsen zonder tekst te selecteren.',
    commentPlaceholder: 'Typ uw opmerking…',
    ctrlEnterToSave: 'Ctrl+Enter om op te slaan',
    update: 'Bijwerken',
    viewComment: 'Opmerking bekijken',
  },
  sections: {
    measure: {
      scaleTitle: 'Meetschaal',
      current: 'In gebruik: {scale}',
      preset: 'Een standaardschaal',
      custom: 'Een eigen schaal',
      onPaper: 'Op papier',
      onPaperEquals: 'op papier is',
      inReality: 'In werkelijkheid',
      drawToCalibrate: 'Lijn tekenen om te kalibreren…',
      calibrateHint:
        'Teken langs een bekende maat, zoals een muur van 4,5 m. Het best voor gescande plattegronden.',
      calibrateStart: 'Sleep een lijn langs iets waarvan u de lengte kent.',
      calibrateAsk: 'Hoe lang is de getekende lijn in werkelijkheid?',
      knownLength: 'Werkelijke lengte',
      note: 'Elke meting houdt de schaal waarmee ze gemaakt is; een andere schaal geldt alleen voor nieuwe.',
      useScale: 'Deze schaal gebruiken',
    },
    signature: {
      title: 'Handtekeningen',
      draw: 'Tekenen',
      type: 'Typen',
      upload: 'Importeren',
      savedCount: 'Opgeslagen ({count})',
      nameLabel: 'Naam van de handtekening (optioneel)',
      namePlaceholder: 'Mijn handtekening',
      defaultName: 'Handtekening {n}',
      typeNameLabel: 'Typ uw naam',
      typePlaceholder: 'Jan Jansen',
      typeHint: 'Typ hierboven uw naam om stijlen te zien',
      saveSignature: 'Handtekening opslaan',
      uploadHint:
        'Een handtekening importeren uit een bestand (PNG, JPG, GIF — een PNG met transparante achtergrond werkt het best)',
      removeBackground: 'Witte achtergrond verwijderen',
      chooseImage: 'Afbeelding kiezen…',
      emptyMessage: 'Geen opgeslagen handtekeningen. Teken of typ er een om te beginnen!',
      use: 'Gebruiken',
      unreadablePicture:
        'Deze afbeelding kan niet worden gelezen. Gebruik een PNG-, JPEG-, GIF-, BMP- of WebP-bestand.',
      saveFailed:
        'De handtekeningen konden niet worden bewaard; de wijziging geldt alleen tot het programma sluit.',
    },
  },
}

export default toolTexts
