const officeTexts = {
  share: {
    title: 'Compartilhamento no escritório',
    tabDesk: 'Conectar a um escritório',
    tabHost: 'Hospedar a partir deste computador',
    desk: {
      roleChanged: 'Sua função em {office} agora é {role}.',
      connectedTo: 'Conectado a {office}',
      signedInAs: 'Conectado como {name} ({role})',
      disconnect: 'Desconectar',
      intro:
        'Conecte-se ao computador que hospeda seu escritório. Pareie este computador uma vez com o código mostrado no anfitrião e depois entre com seu nome e senha.',
      pairedHeading: 'Escritórios pareados com este computador',
      signIn: 'Entrar',
      forget: 'Esquecer este escritório',
      login: 'Nome',
      password: 'Senha',
      connecting: 'Conectando…',
      connect: 'Conectar',
      forgetConfirm:
        'Esquecer {office}? Você precisará de um novo código do anfitrião para parear de novo.',
      pairHeading: 'Parear com um escritório',
      pairIntro:
        'No computador anfitrião, abra Compartilhamento no escritório e escolha Adicionar um computador. Depois encontre o anfitrião aqui e digite o código que ele mostra.',
      look: 'Procurar na rede',
      looking: 'Procurando…',
      byAddress: 'Parear por endereço',
      noneFound:
        'Nenhum escritório foi encontrado. Verifique se o anfitrião está compartilhando, ou pareie por endereço.',
      addressPlaceholder: 'O endereço do anfitrião, ex. 192.168.1.10',
      codePlaceholder: 'XXXX-XXXX',
      pair: 'Parear',
      checkFingerprint: 'A tela do anfitrião deve mostrar a impressão digital {fingerprint}.',
    },
    pair: {
      notPairing:
        'Esse computador não está pronto para parear. No anfitrião, escolha primeiro Adicionar um computador.',
      expired: 'Esse código expirou. Peça um novo ao anfitrião.',
      incorrect: 'Esse código não está certo. Tentativas restantes: {count}.',
      impostor:
        'O computador que respondeu não conseguiu provar que é o que mostra o código. Não continue nesta rede.',
    },
    signIn: {
      throttled:
        'Tentativas de entrada demais. Aguarde {count} segundo e tente de novo. | Tentativas de entrada demais. Aguarde {count} segundos e tente de novo.',
      notPaired: 'Este computador não está mais pareado com o escritório. Pareie-o de novo.',
      wrongPassword: 'Esse nome e essa senha não correspondem a uma conta ativa.',
      noAccounts:
        'Ninguém tem conta neste escritório ainda. No anfitrião, abra Compartilhamento no escritório, adicione uma pessoa e depois entre aqui.',
      full: '{count} computador já está conectado a este escritório. Tente de novo quando ele se desconectar. | {count} computadores já estão conectados a este escritório. Tente de novo quando um se desconectar.',
    },
    denied: {
      deviceRevoked:
        'O pareamento deste computador com o escritório foi revogado. Pareie-o de novo a partir do anfitrião.',
      accountGone: 'Sua conta neste escritório foi suspensa ou removida.',
    },
    err: {
      protocol:
        'O anfitrião usa outra versão do Vellumo (protocolo {theirs}, esta cópia usa {ours}). Atualize os dois para a mesma versão.',
      connection: 'A conexão com o anfitrião falhou: {detail}',
      internal: 'Algo deu errado: {detail}',
      linkLocal:
        'Esse computador ofereceu apenas um endereço que não pode ser alcançado daqui. Verifique se os dois computadores estão na mesma rede.',
      noAnswer:
        '{address} não respondeu. O computador pode estar desligado, ou um firewall pode estar bloqueando-o.',
      identityChanged:
        'O computador em {address} não é o host com o qual este computador foi pareado: a identidade dele mudou. Não continue; pergunte a quem cuida do escritório.',
      hostBusy: 'O host está ocupado com outras conexões. Tente novamente em instantes.',
      connectionLost:
        'A conexão com {host} foi perdida. Conecte-se de novo em Compartilhamento no escritório.',
      searchUnavailable:
        'A busca na rede não está disponível neste computador. Emparelhe pelo endereço.',
      noAddress:
        'Esse computador não ofereceu nenhum endereço que este possa alcançar. Verifique se os dois computadores estão na mesma rede.',
      hostingHere:
        'Este computador está hospedando um escritório. Pare de compartilhar antes de se conectar a outro.',
      notPaired: 'Este computador ainda não foi pareado com esse escritório.',
      hostNotFound:
        'O anfitrião desse escritório não foi encontrado na rede. Verifique se está ligado e compartilhando.',
      notConnected: 'Este computador não está conectado a um escritório.',
      connectedElsewhere:
        'Este computador está conectado a outro escritório. Desconecte-se antes de hospedar.',
      notHosting: 'Este computador não está compartilhando.',
      tooLong:
        'Esse nome é longo demais para o escritório: no máximo {count} byte. | Esse nome é longo demais para o escritório: no máximo {count} bytes.',
    },
    host: {
      intro:
        'Este computador mantém o escritório: suas pessoas, os computadores pareados com ele e os documentos que compartilha. Os outros computadores se conectam a ele pela rede do escritório, com criptografia.',
      officeName: 'Nome do escritório',
      library: 'Pasta da biblioteca do escritório',
      noLibrary:
        'Nenhuma pasta está compartilhada ainda. Cada PDF da pasta escolhida, incluindo as subpastas, vira um documento do escritório.',
      changeLibrary: 'Alterar…',
      chooseLibrary: 'Escolher pasta…',
      chooseLibraryTitle: 'Escolha a pasta a compartilhar com o escritório',
      stopLibrary: 'Parar de compartilhar a pasta',
      sharing: 'Compartilhando na rede',
      fingerprint: 'Impressão digital {fingerprint}',
      stop: 'Parar de compartilhar',
      codeIntro: 'No outro computador, digite este código:',
      codeExpires: 'Expira em {time}',
      addComputer: 'Adicionar um computador',
      connectedHeading: 'Conectados agora ({count})',
      nobodyConnected: 'Ninguém está conectado.',
      start: 'Começar a compartilhar',
      disconnectFirst: 'Desconecte-se primeiro do outro escritório.',
      noNetwork:
        'Nenhuma rede foi encontrada: só este computador consegue chegar ao escritório, em {address}.',
      versionsKept:
        'A biblioteca guarda a versão antiga mais recente de cada documento. | A biblioteca guarda as {count} versões antigas mais recentes de cada documento.',
      versionsKeptBytes:
        'A biblioteca guarda a versão antiga mais recente de cada documento, até {size}. | A biblioteca guarda as {count} versões antigas mais recentes de cada documento, até {size}.',
      versionsCount: 'Versões antigas guardadas',
      versionsSize: 'Até (MB)',
      versionsNoSize: 'sem limite de tamanho',
      versionsKeep: 'Aplicar',
      versionsRange:
        'Guarde de 1 a {most} versões antigas, com tamanho acima de 0 MB (ou sem limite de tamanho).',
    },
    people: {
      heading: 'Pessoas',
      none: 'Ninguém tem conta ainda. Adicione as pessoas que vão entrar a partir de outros computadores.',
      suspended: 'suspensa',
      role: 'Função',
      resetPassword: 'Redefinir senha',
      newPassword: 'Nova senha',
      reinstate: 'Readmitir',
      suspend: 'Suspender',
      remove: 'Remover',
      removeConfirm: 'Remover {name} do escritório? A sessão é encerrada na hora.',
      displayName: 'Nome completo',
      login: 'Nome de entrada',
      password: 'Senha',
      add: 'Adicionar pessoa',
      nameRequired: 'Uma pessoa precisa de um nome completo e de um nome de entrada.',
      loginTaken: 'Alguém já entra como {login}.',
      passwordShort:
        'Uma senha precisa de pelo menos {count} caractere. | Uma senha precisa de pelo menos {count} caracteres.',
      passwordLong:
        'Uma senha pode ter no máximo {count} caractere. | Uma senha pode ter no máximo {count} caracteres.',
      notFound: 'Essa pessoa não está mais no escritório.',
    },
    devices: {
      heading: 'Computadores pareados',
      none: 'Nenhum computador foi pareado ainda.',
      paired: 'Pareado em {date}',
      revoke: 'Revogar',
      revokeConfirm:
        'Revogar {name}? Ele é desconectado na hora e precisa ser pareado de novo para voltar.',
      notFound: 'Esse computador não está mais pareado.',
    },
    banner: {
      notAnswering: '{office} não está respondendo. Aguardando…',
      answeringAgain: '{office} voltou a responder.',
      connected: 'Conectado a {office} como {name}',
      hostingNamed: 'Hospedando {office}',
      hosting: 'Hospedando o escritório',
      computers:
        'Nenhum computador conectado | 1 computador conectado | {count} computadores conectados',
      open: 'Abrir Compartilhamento no escritório',
    },
    checkout: {
      badge: 'Reservado por {name}',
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
      title: 'Biblioteca do escritório',
      titleOf: 'Biblioteca do escritório: {office}',
      unavailable:
        'Não há biblioteca do escritório para mostrar. Conecte-se a um escritório, ou escolha uma pasta para compartilhar, em Compartilhamento no escritório.',
      openSharing: 'Abrir Compartilhamento no escritório',
      filter: 'Encontrar um documento',
      refresh: 'Atualizar',
      addCurrent: 'Adicionar o documento atual',
      addCurrentHint: 'Abra um documento seu para adicioná-lo ao escritório.',
      roleEditorLive:
        'Comentários, realces e outras marcações chegam a todos enquanto você os faz. Salvar envia ao escritório suas alterações de páginas e conteúdo como uma nova versão, com as marcações incluídas; a versão anterior é mantida.',
      roleReviewerLive:
        'Comentários, realces e outras marcações chegam a todos enquanto você os faz; não há nada a salvar. Somente editores podem alterar as páginas; use Salvar como para manter uma cópia sua.',
      roleViewer:
        'Você pode ler e imprimir os documentos do escritório. Use Salvar como para manter uma cópia sua para marcar.',
      loading: 'Carregando…',
      empty: 'A biblioteca do escritório está vazia.',
      noMatch: 'Nenhum documento corresponde.',
      openHere: 'Aberto',
      savedBy: 'Salvo por {name}, {when}',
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
      diskFull:
        'O disco que guarda a biblioteca do escritório está cheio. Libere espaço nele e tente novamente.',
      otherOffice:
        'Este documento veio do escritório {office}, não do escritório ao qual este computador está ligado agora, por isso não foi enviado.',
      tooBroad:
        '{folder} contém coisas demais para ser compartilhada como biblioteca do escritório. Escolha uma pasta dentro dela.',
    },
    history: {
      open: 'Histórico',
      title: 'Histórico do documento',
      titleOf: 'Histórico: {name}',
      intro:
        'Todas as versões deste documento que o escritório guarda. Abra uma cópia de qualquer uma para vê-la.',
      introEditor:
        'Todas as versões deste documento que o escritório guarda. Restaurar uma a torna de novo a versão atual, com as marcações que tinha; a versão substituída é mantida, então uma restauração também pode ser desfeita.',
      version: 'Versão {version}',
      current: 'Atual',
      by: 'Por {name}',
      kindFound: 'Encontrado na pasta da biblioteca',
      kindAdded: 'Adicionado à biblioteca',
      kindSave: 'Salvo',
      kindCheckIn: 'Páginas alteradas',
      kindRestore: 'Restaurado da versão {version}',
      kindDisk: 'Alterado no computador anfitrião',
      notKept: 'Não é mais guardada: só as 20 versões mais recentes são.',
      openCopy: 'Abrir uma cópia',
      openCopyHint:
        'Abre esta versão como um documento seu. Nada do que você fizer nela chega ao escritório.',
      restore: 'Restaurar',
      restoreTitle: 'Restaurar uma versão anterior',
      restoreConfirm:
        'Tornar a versão {version} de {name} a versão atual de novo? Todos a verão, com as marcações que tinha. A versão atual fica no histórico.',
      restored: 'A versão {version} foi restaurada como versão {now}.',
      copyName: '{name} (versão {version}).pdf',
      gone: 'A versão {version} não é mais guardada.',
    },
    forms: {
      heldBy: '{name} está preenchendo este campo.',
    },
    busy: {
      opening: 'Abrindo {name} do escritório…',
      saving: 'Salvando {name} no escritório…',
      adding: 'Adicionando {name} ao escritório…',
    },
  },
}

export default officeTexts
