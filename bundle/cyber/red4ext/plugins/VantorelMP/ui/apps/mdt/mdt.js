// The faction terminal: the police tablet, the medical dispatcher or an organisation's roster
// and stash on one 1920x1080 board. The game opens it with "mdt:open" and feeds it the server's
// texts through "mdt:data"; every button only sends a command ("mdt:cmd") for the server to
// check. Texts of every tab are kept, so a tab shows what came for it while it was hidden; the
// typed fields are made once and survive every redraw. Server texts are shown as text, never
// as markup. The records and texts live in MdtCore.
(function () {
  'use strict';
  const { element, button, field } = window.UI;
  const Core = window.MdtCore;
  const NOTE_MS = 5000;
  const SEARCH_MAX = 40;
  const COUNTED = { wanted: 'wanted', calls: 'calls', faction: 'roster' };

  // --- The elements -------------------------------------------------------------------------

  const root = element('div', 'overlay-app modal-app mdt-app');
  const stage = element('div', 'stage');
  const board = element('div', 'mdt-board');
  const header = element('header', 'mdt-header');
  const caption = element('div', 'mdt-caption');
  const title = element('h1', 'mdt-title');
  const status = element('div', 'mdt-status');
  const heading = element('div', 'mdt-heading');
  heading.append(caption, title, status);
  const refreshButton = button('modal-button mdt-refresh', 'Обновить', () => askList(tab));
  const closeButton = button('modal-button mdt-close', 'Закрыть', () => window.UI.close('mdt'));
  header.append(heading, refreshButton, closeButton);
  const nav = element('nav', 'mdt-nav');
  const main = element('section', 'mdt-column mdt-main');
  const side = element('aside', 'mdt-column mdt-side');
  board.append(header, nav, main, side);
  stage.append(board);
  root.append(stage);
  document.body.append(root);

  const searchField = field('modal-field mdt-field mdt-search', SEARCH_MAX, 'ID персонажа или имя');
  const rankField = field('modal-field mdt-field mdt-salary-rank', 2, 'Ранг');
  const salaryField = field('modal-field mdt-field mdt-salary-amount', 6, 'Сумма, €$');
  const amountField = field('modal-field mdt-field mdt-stash-amount', 9, 'Сумма, €$');
  searchField.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') find();
  });

  const api = () => window.vantorel;
  let mode = 'org';
  let tab = '';
  let faction = '';
  let store = {};
  let noteTimer = null;

  // --- Commands -----------------------------------------------------------------------------

  function sendCommand(command) {
    if (command) api().send('mdt:cmd', command);
  }

  function askList(key) {
    if (Core.LIST_COMMANDS[key]) sendCommand(Core.LIST_COMMANDS[key]);
  }

  function showNote(text) {
    clearTimeout(noteTimer);
    status.textContent = text;
    noteTimer = setTimeout(() => {
      noteTimer = null;
      status.textContent = '';
    }, NOTE_MS);
  }

  function find() {
    sendCommand(Core.textCommand('/mdt_find', searchField.value, SEARCH_MAX));
  }

  // Accepting asks for the call (unless it is mine already), marks it on the map and asks the
  // list again, which then says who took it.
  function accept(call) {
    const take = Core.command('/accept_call', call.id);
    if (!take) return;
    if (!call.mine) sendCommand(take);
    api().send('mdt:mark', call.raw);
    showNote('Вызов #' + call.id + ': метка на карте');
    sendCommand('/mdt_calls');
  }

  function invite() {
    api().send('mdt:invite', '');
    showNote('Приглашение отправлено ближайшему игроку');
  }

  function saveSalary() {
    const rank = Core.typedNumber(rankField.value);
    const amount = Core.typedNumber(salaryField.value);
    if (rank && amount) sendCommand('/setsalary ' + rank + ' ' + amount);
  }

  function treasury(verb) {
    const amount = Core.typedNumber(amountField.value);
    if (amount) sendCommand(verb + ' ' + amount);
  }

  // --- Drawing ------------------------------------------------------------------------------

  function head(text, note) {
    const node = element('div', 'mdt-head');
    node.append(element('h2', 'mdt-head-title', text));
    if (note) node.append(element('span', 'mdt-head-note', note));
    return node;
  }

  const empty = (text) => element('div', 'mdt-empty', text);

  // A row: lines of [class, text] on the left, then its buttons and tags (none when null) on
  // the right.
  function row(className, lines, ends = []) {
    const node = element('div', 'mdt-row ' + className);
    const body = element('div', 'mdt-row-body');
    for (const [lineClass, text] of lines) body.append(element('div', lineClass, text));
    node.append(body, ...ends.filter(Boolean));
    return node;
  }

  // No button for a command that could not be built from the record.
  const commandButton = (label, command, className = '') =>
    (command ? button('modal-button mdt-small ' + className, label, () => sendCommand(command)) : null);

  // A list that came (or "Загрузка" before its first answer), or its empty text.
  function listOf(kept, emptyText, draw) {
    if (!kept) return [empty('Загрузка')];
    return kept.rows.length === 0 ? [empty(emptyText)] : kept.rows.map(draw);
  }

  function wantedView() {
    const kept = store.wanted;
    return [
      head(Core.TAB_NAMES.wanted, kept ? 'Всего: ' + kept.rows.length : ''),
      ...listOf(kept, 'Никто не в розыске', (person) => row('mdt-wanted-row',
        [['mdt-name', person.name], ['mdt-sub', 'ID ' + person.id], ['mdt-line', person.reason]],
        [element('span', 'modal-tag mdt-tag warn', Core.wantedLevel(person.level))])),
    ];
  }

  function finesView() {
    const kept = store.fines && { rows: store.fines.rows.slice(0, Core.FINES_SHOWN) };
    return [
      head(Core.TAB_NAMES.fines, 'Последние 30'),
      ...listOf(kept, 'Штрафов нет', (fine) => {
        const amount = element('div', 'mdt-end');
        amount.append(element('div', 'mdt-money', Core.money(fine.amount)),
          element('div', 'mdt-paid' + (fine.paid ? '' : ' warn'), Core.paidText(fine.paid)));
        return row('mdt-fine-row', [['mdt-name', fine.name], ['mdt-sub', 'ID ' + fine.id], ['mdt-line', Core.fineLine(fine)]], [amount]);
      }),
    ];
  }

  function callsView() {
    return [
      head(Core.TAB_NAMES.calls, 'Принять: метка на карте и сообщение звонящему'),
      ...listOf(store.calls, 'Открытых вызовов нет', (call) => {
        const label = Core.callButton(call);
        const ends = label ? [button('modal-button mdt-small accent', label, () => accept(call))] : [];
        const node = row('mdt-call-row', [['mdt-name', 'Вызов #' + call.id], ['mdt-sub', Core.callAge(call)],
          ['mdt-line', call.text], ['mdt-taken', Core.callTaken(call)]], ends);
        node.classList.toggle('dim', !label);
        return node;
      }),
    ];
  }

  function personCard(answer) {
    const { person, entries } = answer;
    if (!person) return [empty('Никого не найдено')];
    const card = element('div', 'mdt-card');
    const tags = element('div', 'mdt-card-tags');
    tags.append(element('span', 'mdt-sub', 'ID ' + person.id), element('span', 'mdt-sub', Core.personPresence(person)));
    if (person.level > 0) tags.append(element('span', 'modal-tag mdt-tag warn', Core.wantedLevel(person.level)));
    card.append(element('div', 'mdt-card-name', person.name), tags);
    for (const [label, value] of Core.personFacts(person, entries)) {
      const fact = element('div', 'mdt-fact');
      fact.append(element('span', 'mdt-fact-label', label), element('span', 'mdt-fact-value', value));
      card.append(fact);
    }
    const matches = Core.personMatches(person);
    if (matches) card.append(element('div', 'mdt-sub mdt-matches', matches));
    card.append(element('h3', 'mdt-caption-small', 'Записи'));
    if (entries.length === 0) card.append(empty('Записей нет'));
    for (const entry of entries) {
      const ends = entry.kind === 'fine' ? [element('span', 'mdt-paid' + (entry.paid ? '' : ' warn'), Core.paidText(entry.paid))] : [];
      card.append(row('mdt-entry-row', [['mdt-name', Core.entryTitle(entry)], ['mdt-line', Core.entryLine(entry)]], ends));
    }
    return [card];
  }

  function baseView() {
    const search = element('div', 'mdt-search-box');
    search.append(searchField, button('modal-button accent', 'Найти', find));
    return [head(Core.TAB_NAMES.base), search, ...(store.person ? personCard(store.person) : [])];
  }

  function memberRow(member, leader) {
    const ends = [];
    if (leader) {
      ends.push(commandButton('Повысить', Core.command('/fac_rank', member.id, member.rank + 1)),
        commandButton('Понизить', Core.command('/fac_rank', member.id, Math.max(0, member.rank - 1))),
        commandButton('Уволить', Core.command('/fac_kick', member.id), 'warn'));
    }
    const node = row('mdt-member-row', [['mdt-name', member.name], ['mdt-sub', 'ID ' + member.id],
      ['mdt-line', member.rankName + ' · ' + Core.memberState(member)]], ends);
    node.classList.toggle('dim', !Core.isOnline(member));
    return node;
  }

  function rosterView() {
    const roster = store.roster;
    if (!roster) return [head('Состав'), empty('Загрузка')];
    return [
      head(roster.name || 'Состав', Core.rosterHead(roster)),
      ...roster.rows.map((member) => memberRow(member, roster.leader)),
    ];
  }

  function leaderBox() {
    const box = element('div', 'mdt-box mdt-leader');
    const salaries = element('div', 'mdt-salaries');
    for (const rank of store.ranks ? store.ranks.rows : []) {
      salaries.append(row('mdt-rank-row', [['mdt-name', rank.rank + ' · ' + rank.name]], [element('span', 'mdt-money', Core.money(rank.salary))]));
    }
    const form = element('div', 'mdt-inline');
    form.append(rankField, salaryField, button('modal-button', 'Сохранить зарплату', saveSalary));
    box.append(head('Управление'), button('modal-button accent mdt-invite', 'Пригласить ближайшего', invite),
      head('Зарплаты', 'За 30 мин смены'), salaries, form);
    return box;
  }

  const itemName = (stash, item) => {
    const names = stash.names && typeof stash.names === 'object' ? stash.names : {};
    return Object.prototype.hasOwnProperty.call(names, item) ? String(names[item]) : item;
  };

  function stashView() {
    const stash = store.stash;
    if (!stash) return [head(Core.TAB_NAMES.stash), empty('Загрузка')];
    const cash = element('div', 'mdt-treasury');
    cash.append(element('span', 'mdt-fact-label', 'В кассе'), element('span', 'mdt-money', Core.money(stash.treasury)));
    const money = element('div', 'mdt-inline');
    money.append(amountField, button('modal-button', 'Внести', () => treasury('/fdeposit')));
    if (stash.leader) money.append(button('modal-button', 'Снять', () => treasury('/fwithdraw')));
    const rows = stash.stash.map((entry) => row('mdt-stash-row', [['mdt-name', itemName(stash, entry.item)], ['mdt-sub', 'x' + entry.qty]],
      [commandButton('Взять', Core.command('/stash_take', entry.index, entry.qty))]));
    return [head(Core.TAB_NAMES.stash), cash, money, ...(rows.length ? rows : [empty('Пусто')])];
  }

  function ownItemsView() {
    const stash = store.stash;
    if (!stash) return [];
    const rows = stash.own.map((entry) => row('mdt-own-row', [['mdt-name', itemName(stash, entry.item)], ['mdt-sub', 'x' + entry.qty]],
      [commandButton('Положить', Core.command('/stash_put', entry.uid, entry.qty))]));
    return [head('Мои вещи'), ...(rows.length ? rows : [empty('Нечего положить')])];
  }

  const isLeader = () => Boolean(store.roster && store.roster.leader);

  function mainView() {
    switch (tab) {
      case 'wanted': return wantedView();
      case 'calls': return callsView();
      case 'base': return baseView();
      case 'fines': return finesView();
      case 'stash': return stashView();
      default: return [...rosterView(), ...(mode === 'police' && isLeader() ? [leaderBox()] : [])];
    }
  }

  // The police see the database beside every other tab; the others see the leader box beside
  // the roster and their own items beside the stash.
  function sideView() {
    if (mode === 'police') return tab === 'base' ? [] : baseView();
    if (tab === 'faction') return isLeader() ? [leaderBox()] : [];
    return tab === 'stash' ? ownItemsView() : [];
  }

  function drawNav() {
    nav.replaceChildren(...Core.MODES[mode].tabs.map((key) => {
      const node = button('mdt-tab' + (key === tab ? ' active' : ''), '', () => pickTab(key));
      node.dataset.tab = key;
      node.append(element('span', 'mdt-tab-name', Core.TAB_NAMES[key]));
      const kept = COUNTED[key] && store[COUNTED[key]];
      if (kept) node.append(element('span', 'mdt-tab-count', String(kept.rows.length)));
      return node;
    }));
  }

  function draw() {
    const focused = document.activeElement;
    caption.textContent = Core.MODES[mode].caption;
    title.textContent = Core.MODES[mode].title || faction;
    drawNav();
    main.replaceChildren(...mainView());
    side.replaceChildren(...sideView());
    if (focused instanceof HTMLInputElement && focused.isConnected && root.contains(focused)) focused.focus();
  }

  function pickTab(key) {
    tab = key;
    draw();
    askList(key);
  }

  // --- Events -------------------------------------------------------------------------------

  const app = {
    root,
    onOpen(data) {
      const open = data && typeof data === 'object' ? data : {};
      mode = Core.modeOf(open.mode);
      faction = open.faction === undefined || open.faction === null ? '' : String(open.faction);
      store = {};
      clearTimeout(noteTimer);
      status.textContent = '';
      pickTab(Core.startTab(mode, open.tab));
    },
    onClose(silent) {
      clearTimeout(noteTimer);
      if (!silent) api().send('mdt:close', '');
    },
  };
  window.UI.register('mdt', app);

  document.addEventListener('keydown', (event) => {
    if (window.UI.isOpen('mdt') && event.key === 'Escape') window.UI.close('mdt');
  });
  api().on('mdt:open', (data) => window.UI.open('mdt', data));
  api().on('mdt:data', (data) => {
    if (!window.UI.isOpen('mdt') || !data || typeof data !== 'object') return;
    const answer = Core.parse(data.raw);
    if (!answer) return;
    if (answer.kind === 'stash') answer.names = data.names;
    store[answer.kind] = answer;
    draw();
  });
  api().on('mdt:close', () => window.UI.close('mdt', true));
})();
