/** The viewer's pages pictured for text recognition. */
import { registerViewerFeature } from '../../app/viewerContributions'
import { recordPageForOCR } from './pagePicture'

registerViewerFeature({
  id: 'ocr',
  setup: (viewer) => ({
    exposed: {
      /** Page `pageNumber` as shown, pictured for text recognition; null without it. */
      getRenderedPageForOCR: async (pageNumber: number) => {
        const pdf = viewer.openPdfDocument()
        return pdf ? recordPageForOCR(pdf, viewer.document().pages, pageNumber) : null
      },
    },
  }),
})
