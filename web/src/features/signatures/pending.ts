/** The signature the next press with the signature tool places (at most one). */
import { ref } from 'vue'
import type { SavedSignature } from '../../store/types'

export const pendingSignature = ref<SavedSignature | null>(null)
