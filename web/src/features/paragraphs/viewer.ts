/**
 * Editing the page's printed text in the viewer: the "edit-text" tool over a
 * live selection, the text menu's Edit and Edit Whole Paragraph, the
 * paragraph fit while its box is typed into, the notices over the pages, and
 * `replaceTextRun` for find and replace.
 */
import { computed, watch } from 'vue'
import { PencilIcon } from 'lucide-vue-next'
import { contentKeyOf } from '../../document/arriving'
import type { AnnotationRecord } from '../../document/records'
import { registerViewerFeature, type MenuPlace } from '../../app/viewerContributions'
import { describeSelection } from '../../viewer/text/selection'
import ParagraphNotices from './ParagraphNotices.vue'
import { useParagraphEditing } from './paragraphEditing'

type Paragraphs = ReturnType<typeof useParagraphEditing>

function editFromMenu(place: MenuPlace, paragraphs: Paragraphs, whole: boolean): void {
  const selection = place.textMenu?.selection
  if (!selection) return
  if (!whole) document.getSelection()?.removeAllRanges()
  place.close()
  void (whole ? paragraphs.editWholeParagraph(selection) : paragraphs.editSelection(selection))
}

registerViewerFeature({
  id: 'paragraphs',
  order: 10,
  tools: ['edit-text'],
  setup(viewer) {
    const { store } = viewer
    const paragraphs = useParagraphEditing({
      store,
      document: viewer.document,
      pdfDocument: viewer.pdfDocument,
      textItems: viewer.textItems,
      viewport: viewer.viewport,
      select: (id) => viewer.selection.select(id),
      selectedId: () => viewer.selection.id(),
      contentKey: () => contentKeyOf(viewer.document()),
    })
    function paragraphBoxes(): AnnotationRecord[] {
      const fit = paragraphs.paragraphFit.value
      if (!fit) return []
      return viewer
        .document()
        .pages.flatMap((p) => p.annotations.filter((a) => a.id === fit.annotationId))
    }
    const linesOver = paragraphs.linesOver(paragraphBoxes)

    /** The text-editing tool replaces the live selection of page text, if there is one. */
    function editLiveSelection(): void {
      if (store.currentTool !== 'edit-text') return
      const selection = describeSelection(document.getSelection(), viewer.zoom())
      if (!selection) return
      document.getSelection()?.removeAllRanges()
      void paragraphs.editSelection(selection)
    }
    watch(
      () => store.currentTool,
      (tool) => {
        if (tool === 'edit-text') editLiveSelection()
      },
    )

    return {
      paragraphs,
      notices: computed(() => ({
        linesOver: linesOver.value,
        problem: paragraphs.markProblem.value,
      })),
      fitTyped: (typed: AnnotationRecord) => paragraphs.fitTyped(typed),
      textReleased(event: MouseEvent): void {
        if (event.button === 0) editLiveSelection()
      },
      /** Typing in a text box editor: the paragraph fit follows it before it is committed. */
      input(event: Event): void {
        if (!paragraphs.paragraphFit.value) return
        const editor = (event.target as Element | null)?.closest?.('.text-annotation-editor')
        const id = editor?.closest('[data-annotation-id]')?.getAttribute('data-annotation-id')
        if (editor && id)
          paragraphs.noteTyping(id, (editor as HTMLElement).innerText, paragraphBoxes())
      },
      exposed: {
        /** Sets one run of page text again with a cover and a text box (find and replace). */
        replaceTextRun: paragraphs.replaceTextRun,
        /** The paragraph under a box of a page's unrotated frame (tests). */
        findParagraphAt: paragraphs.findParagraphAt,
      },
    }
  },
  overlays: [
    {
      id: 'notices',
      order: 0,
      top: true,
      component: ParagraphNotices,
      props: ({ paragraphs, notices }) => ({
        linesOver: notices.value.linesOver,
        problem: notices.value.problem,
        onDismiss: () => (paragraphs.markProblem.value = null),
      }),
    },
  ],
  textMenu: [
    {
      id: 'edit',
      order: 10,
      label: 'viewer.edit',
      icon: PencilIcon,
      hints: ['viewer.editTextHint'],
      run: (place, { paragraphs }) => editFromMenu(place, paragraphs, false),
    },
    {
      id: 'edit-paragraph',
      order: 20,
      label: 'viewer.editParagraph',
      icon: '¶',
      hints: ['viewer.editParagraphHint', 'viewer.editRemovesWords'],
      run: (place, { paragraphs }) => editFromMenu(place, paragraphs, true),
    },
  ],
})
