// The player menu: what the player can do to the player in front of them (police and medical
// actions on duty, everyday ones for everybody). The game opens it with "pmenu:open"; every
// row only sends a command ("pmenu:cmd") for the server to check. Four actions ask for a number
// (and a reason) on a form first. Texts from the game are shown as text, never as markup.
// Commands are built by the terminal's MdtCore, so that both menus check their words alike.
(function () {
  'use strict';
  const { element, button, field } = window.UI;
  const Core = window.MdtCore;
  const NUMBER_MAX = 12;
  const REASON_MAX = 120;

  const FORMS = {
    fine: {
      title: 'Штраф', number: 'Сумма, €$ (до 100 000)', reason: 'нарушение', submit: 'Выписать', verb: '/fine',
      info: 'Игрок получит запрос и оплатит его в течение 2 минут.',
    },
    wanted: {
      title: 'Розыск', number: 'Уровень 1-5', reason: 'без причины', submit: 'Объявить', verb: '/wanted',
      info: 'Все офицеры на смене получат ориентировку.',
    },
    jail: {
      title: 'Камера', number: 'Срок, минут (1-60)', reason: '', submit: 'Посадить', verb: '/jail',
      info: 'Задержанный попадёт в камеру участка, по истечении срока выйдет к стойке дежурного.',
    },
    pay: {
      title: 'Передать деньги', number: 'Сумма, €$', reason: '', submit: 'Передать', verb: '/pay',
      info: 'С наличных, игрок должен быть рядом (до 5 м).',
    },
  };

  // The sections of the menu for a target, as [title, rows]; a row is [icon, label, action]
  // where the action is a command verb, or a form's name after "form:".
  function sections(player) {
    const police = [];
    if (player.kind === 'police' && player.duty) {
      police.push(player.cuffed ? ['lockopen', 'Снять наручники', '/uncuff'] : ['lock', 'Надеть наручники', '/cuff']);
      if (player.cuffed) {
        police.push(['users', player.dragged ? 'Отпустить' : 'Вести за собой', '/drag'],
          ['search', 'Обыскать', '/frisk'], ['key', 'Посадить в камеру', 'form:jail']);
      }
      police.push(['handcoins', 'Выписать штраф', 'form:fine'],
        ['siren', player.wanted > 0 ? 'Изменить розыск' : 'Объявить в розыск', 'form:wanted']);
      if (player.wanted > 0) police.push(['check', 'Снять розыск', '/clear']);
    }
    const medic = [];
    if (player.kind === 'medic' && player.duty) {
      medic.push(player.dead ? ['heartbeat', 'Реанимировать', '/revive'] : ['firstaid', 'Вылечить', '/heal']);
    }
    const everybody = [['cash', 'Передать деньги', 'form:pay'], ['card', 'Показать ID-карту', '/showid'], ['user', 'Представиться', '/introduce']];
    return [['Полиция', police], ['Trauma Team', medic], ['Общее', everybody]].filter(([, rows]) => rows.length > 0);
  }

  function readPlayer(data) {
    const from = data && typeof data === 'object' ? data : {};
    const text = (value) => (value === undefined || value === null ? '' : String(value));
    return {
      id: text(from.id), name: text(from.name), faction: text(from.faction), wanted: parseInt(from.wanted, 10) || 0,
      cuffed: Boolean(from.cuffed), dragged: Boolean(from.dragged), dead: Boolean(from.dead), kind: text(from.kind),
      duty: Boolean(from.duty),
    };
  }

  // An icon of the page's own set (static markup, never data).
  function icon(name) {
    const holder = element('span', 'pm-icon');
    holder.innerHTML = window.ph(name);
    return holder;
  }

  // --- The elements -------------------------------------------------------------------------

  const root = element('div', 'overlay-app modal-app pmenu-app');
  const stage = element('div', 'stage');
  const box = element('section', 'pm-box');
  const who = element('header', 'pm-who');
  const name = element('div', 'pm-name');
  const number = element('span', 'pm-id');
  const tags = element('div', 'pm-tags');
  const whoText = element('div', 'pm-who-text');
  whoText.append(name, tags);
  who.append(icon('user'), whoText);
  const body = element('div', 'pm-body');
  box.append(who, body);
  stage.append(box);
  root.append(stage);
  document.body.append(root);

  const api = () => window.vantorel;
  let player = readPlayer(null);
  let view = 'menu';

  const sendCommand = (command) => api().send('pmenu:cmd', command);
  const closeButton = () => button('modal-button pm-close', 'Закрыть', () => window.UI.close('pmenu'));
  const backButton = () => button('modal-button pm-back', 'Назад', showMenu);

  function drawWho() {
    name.replaceChildren(player.name, number);
    number.textContent = '#' + player.id;
    const list = [[player.faction || 'Гражданский', '']];
    if (player.wanted > 0) list.push(['Розыск ' + player.wanted, 'warn']);
    if (player.cuffed) list.push(['В наручниках', '']);
    if (player.dead) list.push(['Без сознания', 'warn']);
    tags.replaceChildren(...list.map(([text, tone]) => element('span', 'modal-tag pm-tag ' + tone, text)));
  }

  function act(action) {
    if (action.startsWith('form:')) {
      showForm(action.slice(5));
      return;
    }
    const command = Core.command(action, player.id);
    if (!command) return;
    sendCommand(command);
    // The frisk's answer comes back into the open menu.
    if (action !== '/frisk') window.UI.close('pmenu');
  }

  function showMenu() {
    view = 'menu';
    const nodes = sections(player).map(([title, rows]) => {
      const section = element('div', 'pm-section');
      section.append(element('h3', 'pm-section-title', title), ...rows.map(([iconName, label, action]) => {
        const node = button('pm-row', '', () => act(action));
        node.dataset.action = action;
        node.append(icon(iconName), element('span', 'pm-row-label', label));
        return node;
      }));
      return section;
    });
    body.replaceChildren(...nodes, closeButton());
  }

  function labelled(text, input) {
    const node = element('label', 'pm-field');
    node.append(element('span', 'pm-field-label', text), input);
    return node;
  }

  // A form: the number (blanks removed, digits only) and, where the form has one, the reason
  // (its default when left empty). Sending closes the menu.
  function showForm(key) {
    const form = FORMS[key];
    if (!form) return;
    view = 'form';
    const amount = field('modal-field pm-input pm-number', NUMBER_MAX);
    const reason = field('modal-field pm-input pm-reason', REASON_MAX);
    const submit = () => {
      const base = Core.command(form.verb, player.id, Core.typedNumber(amount.value));
      if (!base) {
        amount.classList.add('invalid');
        amount.focus();
        return;
      }
      sendCommand(form.reason ? Core.textCommand(base, reason.value, REASON_MAX) || base + ' ' + form.reason : base);
      window.UI.close('pmenu');
    };
    const fields = [labelled(form.number, amount)];
    if (form.reason) fields.push(labelled('Причина', reason));
    for (const field of [amount, reason]) {
      field.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') submit();
      });
    }
    const buttons = element('div', 'pm-buttons');
    buttons.append(backButton(), button('modal-button accent pm-submit', form.submit, submit));
    body.replaceChildren(element('h3', 'pm-form-title', form.title), ...fields, element('p', 'pm-info', form.info), buttons);
    amount.focus();
  }

  function showFrisk(data) {
    view = 'frisk';
    const items = data && typeof data === 'object' && Array.isArray(data.items) ? data.items.filter(Array.isArray) : [];
    const rows = items.map((item) => {
      const node = element('div', 'pm-item');
      node.append(element('span', 'pm-item-name', String(item[1] || item[0] || '')), element('span', 'pm-item-qty', 'x' + (parseInt(item[2], 10) || 0)));
      return node;
    });
    body.replaceChildren(element('h3', 'pm-form-title', 'Обыск'), ...(rows.length ? rows : [element('div', 'pm-empty', 'Карманы пусты')]), backButton());
  }

  // --- Events -------------------------------------------------------------------------------

  const app = {
    root,
    onOpen(data) {
      player = readPlayer(data);
      drawWho();
      showMenu();
    },
    onClose(silent) {
      if (!silent) api().send('pmenu:close', '');
    },
  };
  window.UI.register('pmenu', app);

  document.addEventListener('keydown', (event) => {
    if (!window.UI.isOpen('pmenu') || event.key !== 'Escape') return;
    if (view === 'menu') window.UI.close('pmenu');
    else showMenu();
  });
  api().on('pmenu:open', (data) => window.UI.open('pmenu', data));
  api().on('pmenu:frisk', (data) => {
    if (window.UI.isOpen('pmenu')) showFrisk(data);
  });
  api().on('pmenu:close', () => window.UI.close('pmenu', true));
})();
