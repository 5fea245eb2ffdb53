const officeTexts = {
  share: {
    banner: {
      connected: 'Conectado a {office} como {name}',
      hostingNamed: 'Hospedando {office}',
      hosting: 'Hospedando o escritório',
      computers: 'Nenhum computador conectado | 1 computador conectado | {count} computadores conectados',
      open: 'Abrir Compartilhamento no escritório',
    },
    checkout: {
      editorsOnly:
        'Somente editores podem alterar as páginas dos documentos do escritório. Sua alteração foi desfeita; use Salvar como para manter uma cópia sua para alterar.',
      busy: '{name} está alterando as páginas deste documento agora. Você pode lê-lo até que seja salvo.',
      newer:
        'Há uma versão mais recente deste documento no escritório. Ele foi reaberto; faça sua alteração novamente.',
      newerBy:
        '{name} salvou uma versão mais recente deste documento. Ele foi reaberto; faça sua alteração novamente.',
      lapsed: 'Este documento não está mais reservado para você.',
      mine: 'Reservado para você alterar as páginas. Salve para devolvê-lo ao escritório.',
      theirs: '{name} está alterando as páginas. Você pode ler este documento até que seja salvo.',
    },
    markup: {
      alreadyShared: 'Suas marcações já estão no escritório: todos as veem enquanto você as faz.',
      busy: '{name} está editando isto agora.',
      viewersCannot:
        'Leitores podem ler os documentos do escritório, mas não marcá-los. Use Salvar como para manter uma cópia sua.',
      stale: 'Alguém alterou isto no mesmo momento; a versão dessa pessoa foi mantida.',
      staleBy: '{name} alterou isto no mesmo momento; a versão dessa pessoa foi mantida.',
      invalid: 'Não foi possível compartilhar essa marcação.',
      tooLarge: 'Esse item é grande demais para compartilhar com o escritório.',
    },
    library: {
      tabTooltip: '{path} na biblioteca do escritório {office}',
      editorsOnly:
        'Somente um editor pode adicionar ou substituir documentos na biblioteca do escritório.',
      openFailed: 'Não foi possível abrir o documento: {error}',
      added:
        '{name} agora está na biblioteca do escritório {office}. Salvá-lo o envia ao escritório.',
      addFailed: 'Não foi possível adicionar o documento ao escritório: {error}',
      saveFailedTitle: 'Não salvo no escritório',
      saveCopyInstead: 'Salvar uma cópia sua em vez disso?',
      saveCopy: 'Salvar uma cópia…',
      changedWhileEditing:
        '{name} foi alterado no escritório enquanto você tem alterações não salvas. Salvar agora será recusado; salve uma cópia sua para manter seu trabalho.',
      changedWhileEditingBy:
        '{by} salvou uma nova versão de {name} enquanto você tem alterações não salvas. Salvar agora será recusado; salve uma cópia sua para manter seu trabalho.',
      stale:
        'Alguém alterou este documento no computador anfitrião em {when}, depois que você o abriu.',
      staleBy:
        '{name} salvou uma versão mais recente deste documento em {when}, depois que você o abriu.',
      notFound: 'Esse documento não está mais na biblioteca do escritório.',
      missing:
        'A pasta {folder} da biblioteca do escritório não está lá. A unidade está conectada?',
      none: 'O computador anfitrião ainda não escolheu uma pasta para compartilhar como biblioteca do escritório.',
      notPdf: 'Somente documentos PDF podem ser colocados na biblioteca do escritório.',
      otherOffice:
        'Este documento veio do escritório {office}, não do escritório ao qual este computador está ligado agora, por isso não foi enviado.',
    },
    history: {
      copyName: '{name} (versão {version}).pdf',
      gone: 'A versão {version} não é mais guardada.',
    },
    forms: {
      heldBy: '{name} está preenchendo este campo.',
    },
  },
}

export default officeTexts
