import type { InjectionKey, Ref } from 'vue'

/** Whether the menu's submenus open to the left (no room on the right). */
export const MENU_FLIP: InjectionKey<Ref<boolean>> = Symbol('context-menu-flip')
