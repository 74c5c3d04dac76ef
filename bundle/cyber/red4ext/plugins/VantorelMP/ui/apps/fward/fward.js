// The faction wardrobe: the uniform items the server issues by rank, sorted by slot, the saved
// outfits and the way back to civilian clothes. Every click is a command for the server
// ("fward:cmd"); what the player wears comes back as a new list. Outside text is shown as text.
(function () {
  'use strict';
  const { element, button } = window.UI;
  const SLOTS = [
    ['Head', 'Голова', 'head'], ['Face', 'Лицо', 'face'], ['OuterChest', 'Куртка и броня', 'outer'],
    ['InnerChest', 'Верх', 'inner'], ['Legs', 'Низ', 'legs'], ['Feet', 'Обувь', 'feet'], ['Outfit', 'Костюм целиком', 'clothing'],
  ];
  const ALL = 'all';
  const THROTTLE_MS = 400;
  const State = { AVAILABLE: 0, WORN: 1, LOCKED: 2, PUTTING_ON: 3, FAILED: 4 };

  const text = (value) => (value === undefined || value === null ? '' : String(value));
  const list = (value) => (Array.isArray(value) ? value.filter((entry) => entry && typeof entry === 'object') : []);
  const slotOf = (area) => SLOTS.find((slot) => slot[0] === area);
  // The server counts the item as worn, whether or not it shows yet.
  const onPlayer = (item) => item.st === State.WORN || item.st === State.PUTTING_ON || item.st === State.FAILED;

  const root = element('div', 'overlay-app fward-app');
  const stage = element('div', 'stage');
  const board = element('section', 'fward-board');
  const head = element('header', 'fward-head');
  const titles = element('div', 'fward-titles');
  const title = element('h2', 'fward-title', 'Шкафчик');
  const faction = element('div', 'fward-faction');
  const rank = element('div', 'fward-rank');
  const closeButton = button('fward-close', 'Закрыть', () => window.UI.close('fward'));
  titles.append(title, faction, rank);
  head.append(titles, closeButton);
  const body = element('div', 'fward-body');
  const slotColumn = element('nav', 'fward-slots');
  const tiles = element('div', 'fward-tiles');
  body.append(slotColumn, tiles);
  const message = element('div', 'fward-msg');
  const foot = element('footer', 'fward-foot');
  board.append(head, body, message, foot);
  stage.append(board);
  root.append(stage);
  document.body.append(root);

  const api = () => window.vantorel;
  let data = { items: [], sets: [] };
  let chosen = ALL;
  let quietUntil = 0;

  // One command, then none for 400 ms or until the next list.
  function send(event, payload) {
    if (!window.UI.isOpen('fward') || Date.now() < quietUntil) return;
    quietUntil = Date.now() + THROTTLE_MS;
    api().send(event, payload);
  }
  const command = (line) => send('fward:cmd', line);

  function slotLine(items) {
    const worn = items.find((item) => item.st === State.WORN);
    if (worn) return worn.name;
    const pending = items.find((item) => item.st === State.PUTTING_ON);
    if (pending) return 'Надевается: ' + pending.name;
    const failed = items.find((item) => item.st === State.FAILED);
    if (failed) return 'Не наделось: ' + failed.name;
    return items.length ? 'Не надето' : 'Нет вещей';
  }

  function slotButton(key, name, line, disabled) {
    const node = button('fward-slot' + (key === chosen ? ' active' : ''), undefined, () => {
      chosen = key;
      draw();
    });
    node.dataset.slot = key;
    node.disabled = disabled;
    node.append(element('span', 'fward-slot-name', name), element('span', 'fward-slot-line', line));
    return node;
  }

  function drawSlots() {
    const items = data.items;
    const rows = [slotButton(ALL, 'Все вещи', 'В шкафчике: ' + items.length, false)];
    for (const [key, name] of SLOTS) {
      const own = items.filter((item) => item.area === key);
      rows.push(slotButton(key, name, slotLine(own), own.length === 0));
    }
    slotColumn.replaceChildren(...rows);
  }

  function tileState(item) {
    if (item.st === State.LOCKED) return 'С ранга «' + item.minName + '»';
    if (item.st === State.WORN) return 'Надето';
    if (item.st === State.PUTTING_ON) return 'Надевается';
    if (item.st === State.FAILED) return 'Не наделось, нажмите, чтобы сдать';
    return 'Надеть';
  }

  const STATE_CLASS = ['available', 'worn', 'locked', 'pending', 'failed'];

  function tile(item) {
    const node = button('fward-tile ' + (STATE_CLASS[item.st] || 'available'), undefined, () => {
      command(onPlayer(item) ? 'off ' + item.slot : 'wear ' + item.id);
    });
    node.disabled = item.st === State.LOCKED;
    const slot = slotOf(item.area);
    const picture = element('span', 'fward-icon');
    picture.innerHTML = window.iconImg(item.id, slot ? slot[2] : 'clothing');  // escaped by the icon function
    node.append(picture, element('span', 'fward-tile-slot', slot ? slot[1] : item.area),
      element('span', 'fward-tile-name', item.name), element('span', 'fward-tile-state', tileState(item)));
    return node;
  }

  function drawTiles() {
    const shown = data.items.filter((item) => chosen === ALL || item.area === chosen);
    if (!shown.length) {
      tiles.replaceChildren(element('div', 'fward-empty', 'Для вашей фракции форма пока не назначена'));
      return;
    }
    tiles.replaceChildren(...shown.map(tile));
  }

  function drawSets() {
    const caption = element('div', 'fward-caption', 'Мои комплекты');
    if (!data.sets.length) {
      return [caption, element('div', 'fward-note', 'Наденьте вещи и сохраните их как комплект, чтобы переодеваться одной кнопкой')];
    }
    const chips = element('div', 'fward-chips');
    for (const saved of data.sets) {
      const chip = element('span', 'fward-chip');
      const wear = button('fward-chip-wear', undefined, () => command('set ' + saved.name));
      wear.append(element('span', 'fward-chip-name', saved.name), element('span', 'fward-chip-count', String(saved.n)));
      const bin = button('fward-chip-del', undefined, () => command('del ' + saved.name));
      bin.title = 'Удалить';
      bin.innerHTML = window.ph('trash');
      chip.append(wear, bin);
      chips.append(chip);
    }
    return [caption, chips];
  }

  // The foot's controls stay while lists come and go, so a name being typed is kept.
  const actions = element('div', 'fward-actions');
  const rankSet = button('fward-rank-set', 'Комплект по рангу', () => command('rank'));
  const lastSet = button('fward-last', 'Как в прошлую смену', () => command('last'));
  const civil = button('fward-civil', 'Снять форму', () => command('civil'));
  actions.append(rankSet, lastSet, civil);
  const sets = element('div', 'fward-sets');
  const saveRow = element('div', 'fward-save');
  const nameField = element('input', 'fward-name');
  nameField.maxLength = 24;
  nameField.placeholder = 'Название комплекта';
  const save = button('fward-save-button', 'Сохранить надетое', () => {
    const name = nameField.value.replace(/[|~]/g, ' ').trim();
    if (name) command('save ' + name);
  });
  saveRow.append(nameField, save);
  const duty = button('fward-duty', '', () => send('fward:duty', ''));
  foot.append(actions, sets, saveRow, duty);

  function drawFoot() {
    const anyWorn = data.items.some(onPlayer);
    lastSet.hidden = !(data.last > 0);
    civil.disabled = !anyWorn;
    save.disabled = !anyWorn;
    sets.replaceChildren(...drawSets());
    duty.hidden = !data.locker;
    duty.textContent = data.gov ? 'Сойти со смены' : 'Сдать форму и уйти';
  }

  function draw() {
    faction.textContent = data.faction;
    rank.textContent = 'Ранг: ' + data.rank;
    message.textContent = data.msg;
    message.hidden = !data.msg;
    message.classList.toggle('ok', data.ok);
    if (chosen !== ALL && !data.items.some((item) => item.area === chosen)) chosen = ALL;
    drawSlots();
    drawTiles();
    drawFoot();
  }

  // The game's list, read once into the page's own shape.
  function take(raw) {
    const given = raw && typeof raw === 'object' ? raw : {};
    data = {
      faction: text(given.faction),
      rank: text(given.rank),
      locker: given.locker === true,
      gov: given.gov === true,
      ok: given.ok === true,
      msg: text(given.msg),
      last: Number(given.last) || 0,
      items: list(given.items).map((item) => ({
        id: text(item.id), name: text(item.name), slot: text(item.slot), area: text(item.area),
        minName: text(item.minName), st: Number(item.st) || 0,
      })),
      sets: list(given.sets).map((saved) => ({ name: text(saved.name), n: Number(saved.n) || 0 })),
    };
    quietUntil = 0;
    draw();
  }

  window.UI.register('fward', {
    root,
    onOpen(raw) {
      chosen = ALL;
      nameField.value = '';
      take(raw);
    },
    onClose(silent) {
      if (!silent) api().send('fward:close', '');
    },
  });

  document.addEventListener('keydown', (event) => {
    if (window.UI.isOpen('fward') && event.key === 'Escape') window.UI.close('fward');
  });
  api().on('fward:open', (raw) => window.UI.open('fward', raw));
  api().on('fward:data', (raw) => {
    if (window.UI.isOpen('fward')) take(raw);
  });
  api().on('fward:close', () => window.UI.close('fward', true));
})();
