/** The product word, in the window title and on the welcome screen. */
export const PRODUCT_NAME = 'Vellumo'

/** The application picture served at the site root. */
export const APP_ICON_URL = '/app-icon.png'

/**
 * The maker's addresses, settings of the build: each may be replaced by a
 * VITE_VELLUMO_* variable when the web interface is built.
 */
const env = (import.meta.env ?? {}) as Record<string, string | undefined>
export const MAKER_NAME = env.VITE_VELLUMO_MAKER ?? 'the Vellumo developers'
export const WEB_SITE_URL = env.VITE_VELLUMO_WEB_SITE ?? 'https://vellumo.app'
export const DOCUMENTATION_URL = env.VITE_VELLUMO_DOCUMENTATION ?? 'https://vellumo.app/docs'
export const SUPPORT_EMAIL = env.VITE_VELLUMO_SUPPORT_EMAIL ?? 'support@vellumo.app'
export const SUPPORT_PAGE_URL = env.VITE_VELLUMO_SUPPORT_PAGE ?? 'https://vellumo.app/support'
/** The application's identifier as a Flatpak. */
export const FLATPAK_ID = env.VITE_VELLUMO_FLATPAK_ID ?? 'app.vellumo.Vellumo'
