/**
 * Texts of the viewer's fillable fields and XFA forms. Each language's
 * catalogue spreads its own copy into its sections.
 */
const formTexts = {
  viewer: {
    formValuesNotWritten:
      'No se ha guardado nada: el valor escrito en el campo {names} no se pudo escribir en el formulario de este archivo. | No se ha guardado nada: los valores escritos en los campos {names} no se pudieron escribir en el formulario de este archivo.',
    selectOption: '-- Seleccionar --',
    signHere: 'Firme aquí',
    calculationsNotWorkedOut:
      'Algunos totales de este formulario se calculan con scripts que Vellumo no ejecuta, así que aquí no se actualizan. Revíselos antes de fiarse de ellos.',
    dismissNotice: 'Cerrar',
  },
  xfa: {
    viewingNotice:
      'Este es un formulario XFA de Adobe. Puede leerlo, rellenarlo, guardarlo e imprimirlo, pero las herramientas de anotación, edición y páginas no se aplican a este tipo de documento.',
    computesValuesNotice:
      'Este formulario calcula algunos de sus propios valores: un total, un impuesto, una fecha de vencimiento. Vellumo no puede hacerlo, así que esos campos se quedan como están. Revíselos antes de enviarlo.',
    noPagesToPrint: 'Este formulario no ha producido páginas para imprimir.',
  },
}

export default formTexts
