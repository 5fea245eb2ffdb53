/** The product word, in the window title and on the welcome screen. */
export const PRODUCT_NAME = 'Vellumo'

/** The application picture served at the site root. */
export const APP_ICON_URL = '/app-icon.png'
