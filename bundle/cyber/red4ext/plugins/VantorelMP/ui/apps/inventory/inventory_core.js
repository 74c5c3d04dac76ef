// The inventory's rules and texts, free of the page: the data read from the game, weights and
// cash as texts, rarity and category of a stack, where each stack is drawn, which drops are
// allowed (and the reason when not), and what a drop, a double click, Shift+right click or a
// card button sends. The page loads it as a plain script (window.InvCore); node loads it as a
// module for its tests. Every line for the game is built here from checked values only.
(function (root) {
  'use strict';

  const CELLS = { pockets: 14, backpack: 49, cont: 63 };
  const QUICK_SLOTS = 5;
  const WEIGHT_SLACK_KG = 0.001;
  const SECTIONS = ['pockets', 'backpack', 'equip', 'cont'];
  const TABS = [['ground', 'Земля'], ['trunk', 'Багажник'], ['stash', 'Шкаф'], ['player', 'Игрок']];
  const SEARCHING = { kind: 'none', title: 'Поиск...', kg: 0, max: 0, ro: true, items: [] };

  // The worn column, row by row; null is a blank cell.
  const WORN = [
    ['Face:0', 'Очки и маска'], ['Head:0', 'Голова'], null,
    ['Vest:0', 'Броня'], ['OuterChest:0', 'Верх'], ['InnerChest:0', 'Футболка'],
    ['Accessory:0', 'Часы'], ['Legs:0', 'Низ'], ['Bag:0', 'Сумка'],
    ['Backpack:0', 'Рюкзак'], ['Feet:0', 'Обувь'], null,
  ];
  const CLOTHING_ONLY = ['Vest:0', 'Bag:0', 'Accessory:0'];

  const REASON = {
    fromContainer: 'Сначала переложите в инвентарь',
    readOnly: 'Контейнер только для просмотра',
    noContainer: 'Контейнер не открыт',
    noBackpack: 'Нет рюкзака',
    weaponSlots: 'Слоты 1-3 для оружия',
    consumableSlots: 'Слоты 4 и 5 для расходников',
    notWearable: 'Сюда этот предмет не надеть',
    tooHeavy: 'Не хватает места по весу',
  };

  // Quality prefix -> label, cell tint and the card's dot; "common" for anything unknown.
  const RARITIES = [
    ['uncommon', 'Необычный', 'rgba(90, 162, 255, 0.26)', '#5aa2ff'],
    ['rare', 'Редкий', 'rgba(185, 140, 255, 0.28)', '#b98cff'],
    ['epic', 'Эпический', 'rgba(255, 122, 200, 0.28)', '#ff7ac8'],
    ['legendary', 'Легендарный', 'rgba(255, 162, 74, 0.3)', '#ffa24a'],
    ['iconic', 'Культовый', 'rgba(255, 216, 74, 0.3)', '#ffd84a'],
  ];
  const COMMON = { key: 'common', label: 'Обычный', tint: '', dot: '#b9b6ae' };

  // Category -> its group and the spare icon shown while (or instead of) the item's picture.
  const CATEGORIES = {
    weapon: ['weapon', 'weapon'], melee: ['weapon', 'knife'], clothing: ['clothing', 'clothing'],
    cyber: ['other', 'cyber'], ammo: ['other', 'ammo'], junk: ['other', 'junk'],
    food: ['consumable', 'food'], drink: ['consumable', 'drink'], med: ['consumable', 'med'], inject: ['consumable', 'inject'],
  };
  const USE_LABEL = { food: 'Съесть', drink: 'Выпить' };

  const own = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
  const text = (value) => (value === undefined || value === null ? '' : String(value));
  const number = (value) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
  const integer = (value, fallback) => (Number.isInteger(value) ? value : fallback);
  const object = (value) => (value && typeof value === 'object' && !Array.isArray(value) ? value : {});

  // --- Reading the game's data --------------------------------------------------------------

  // A stack without an integer uid cannot be named in a line to the game, so it is left out.
  function readItem(entry) {
    const item = object(entry);
    if (!Number.isInteger(item.uid)) return null;
    const cat = own(CATEGORIES, item.cat) ? item.cat : 'junk';
    const section = SECTIONS.includes(item.section) ? item.section : 'pockets';
    return {
      uid: item.uid, id: text(item.id), name: text(item.name) || text(item.id), qty: Math.max(1, integer(item.qty, 1)),
      kg: number(item.kg), q: text(item.q) || 'Common', type: text(item.type), cat, area: text(item.area),
      backpack: item.backpack === true, section, pos: integer(item.pos, -1), slot: text(item.slot), desc: text(item.desc),
    };
  }

  const readItems = (list) => (Array.isArray(list) ? list.map(readItem).filter((item) => item !== null) : []);
  const readLoad = (value) => ({ kg: number(object(value).kg), max: number(object(value).max) });

  function readCont(value) {
    const cont = object(value);
    const items = readItems(cont.items).map((item) => ({ ...item, section: 'cont' }));
    return { kind: text(cont.kind) || 'none', title: text(cont.title), kg: number(cont.kg), max: number(cont.max), ro: cont.ro === true, items };
  }

  function readQuick(list) {
    const quick = Array.isArray(list) ? list.slice(0, QUICK_SLOTS).map((uid) => integer(uid, 0)) : [];
    while (quick.length < QUICK_SLOTS) quick.push(0);
    return quick;
  }

  // The keys an "inv:open" or "inv:update" carries, read; keys it lacks are absent.
  function readPart(data) {
    const part = object(data);
    const readers = {
      tab: (value) => (TABS.some(([key]) => key === value) ? value : 'ground'),
      cash: (value) => Math.max(0, Math.floor(number(value))),
      who: (value) => (Array.isArray(value) ? value.map(text) : []),
      preview: (value) => value === true,
      pockets: readLoad, backpack: readLoad, totalKg: number, carryKg: number, quick: readQuick, items: readItems, cont: readCont,
    };
    const read = {};
    for (const key of Object.keys(readers)) {
      if (own(part, key)) read[key] = readers[key](part[key]);
    }
    return read;
  }

  function emptyState() {
    return {
      tab: 'ground', cash: 0, who: [], preview: false, pockets: { kg: 0, max: 0 }, backpack: { kg: 0, max: 0 },
      totalKg: 0, carryKg: 0, quick: readQuick([]), items: [], cont: readCont(SEARCHING),
    };
  }

  // --- Texts --------------------------------------------------------------------------------

  // One decimal with a comma, without ",0".
  function weightText(kg) {
    const tenths = Math.round(number(kg) * 10);
    const whole = tenths / 10;
    return (Object.is(whole, -0) ? 0 : whole).toString().replace('.', ',');
  }

  function loadLine(used, cells, load) {
    return used + ' из ' + cells + ' · ' + weightText(load.kg) + ' из ' + weightText(load.max) + ' кг';
  }

  const isOver = (kg, max) => kg > max + WEIGHT_SLACK_KG;

  // Grouped in threes by spaces.
  function cashText(cash) {
    return String(Math.max(0, Math.floor(number(cash)))).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
  }

  // The character's lines without the two fixed words of the server.
  const whoLine = (who) => who.filter((line) => line !== 'Vantorel RP' && line !== 'Night City').join(' · ');

  function rarityOf(quality) {
    const name = text(quality).toLowerCase();
    const found = RARITIES.find(([key]) => name.startsWith(key));
    return found ? { key: found[0], label: found[1], tint: found[2], dot: found[3] } : COMMON;
  }

  const groupOf = (item) => CATEGORIES[item.cat][0];
  const iconOf = (item) => CATEGORIES[item.cat][1];
  const isWeapon = (item) => groupOf(item) === 'weapon';
  const isConsumable = (item) => groupOf(item) === 'consumable';
  const isWearable = (item) => item.backpack || groupOf(item) === 'clothing';

  // --- Where stacks are drawn ---------------------------------------------------------------

  // Each stack at its position when that cell is free, else in the first free cell; what does
  // not fit is not drawn.
  function layout(items, cells) {
    const grid = new Array(cells).fill(null);
    const later = [];
    for (const item of items) {
      if (item.pos >= 0 && item.pos < cells && grid[item.pos] === null) grid[item.pos] = item;
      else later.push(item);
    }
    for (const item of later) {
      const free = grid.indexOf(null);
      if (free < 0) break;
      grid[free] = item;
    }
    return grid;
  }

  const sectionItems = (state, section) => state.items.filter((item) => item.section === section);
  const wornBySlot = (state, slot) => state.items.find((item) => item.section === 'equip' && item.slot === slot) || null;
  const quickItem = (state, index) => (state.quick[index] ? state.items.find((item) => item.uid === state.quick[index]) || null : null);
  const hasBackpack = (state) => state.backpack.max > 0;

  // --- Drops --------------------------------------------------------------------------------

  // A spot is { zone, index, item }: zone "pockets", "backpack" or "cont" with a cell index,
  // "equip" with a slot key, "quick" with a slot index 0 to 4; item is the stack drawn there.

  const isLateQuick = (spot) => spot.zone === 'quick' && spot.index >= 3;
  const line = (event, ...fields) => [event, fields.map(String).join('|')];
  const fits = (kg, load) => load.kg + kg <= load.max + WEIGHT_SLACK_KG;

  // A player's stacks can always be taken; other read-only containers only be looked at.
  const takeable = (state) => !state.cont.ro || state.cont.kind.startsWith('player');

  function bagVerdict(from, to, state) {
    if (from.zone === 'cont' && !takeable(state)) return REASON.readOnly;
    if (to.zone === 'backpack' && !hasBackpack(state)) return REASON.noBackpack;
    if (from.item.section === to.zone) return '';
    return fits(from.item.kg, state[to.zone]) ? '' : REASON.tooHeavy;
  }

  // A container without a limit (max 0, such as the ground) takes any weight.
  function contVerdict(from, state) {
    const cont = state.cont;
    if (from.zone === 'cont') return REASON.fromContainer;
    if (cont.kind === 'none') return REASON.noContainer;
    if (cont.ro || cont.kind.startsWith('player')) return REASON.readOnly;
    if (cont.max > 0 && !fits(from.item.kg, cont)) return REASON.tooHeavy;
    return '';
  }

  function wornVerdict(item, slot) {
    if (isWeapon(item)) return REASON.notWearable;
    if (slot === 'Backpack:0') return item.backpack ? '' : REASON.notWearable;
    if (CLOTHING_ONLY.includes(slot)) return groupOf(item) === 'clothing' ? '' : REASON.notWearable;
    return item.area !== '' && item.area + ':0' === slot ? '' : REASON.notWearable;
  }

  function quickVerdict(item, index) {
    if (index < 3) return isWeapon(item) ? '' : REASON.weaponSlots;
    return isConsumable(item) ? '' : REASON.consumableSlots;
  }

  // The reason a drop of `from` on `to` is refused, or '' when it is allowed.
  function verdict(from, to, state) {
    if (isLateQuick(from) && to.zone !== 'quick') return '';
    if (to.zone === 'pockets' || to.zone === 'backpack') return bagVerdict(from, to, state);
    if (to.zone === 'cont') return contVerdict(from, state);
    if (from.zone === 'cont') return REASON.fromContainer;
    if (to.zone === 'equip') return wornVerdict(from.item, to.index);
    return quickVerdict(from.item, to.index);
  }

  const sameSpot = (from, to) => from.zone === to.zone && from.index === to.index;

  // What a drop does: { reason } when refused; else { sends: [[event, data]...], shown } where
  // shown is the stack's new cell when the page shows the move before the game answers.
  function place(from, to, state) {
    if (sameSpot(from, to)) return { sends: [] };
    const reason = verdict(from, to, state);
    if (reason) return { reason };
    const uid = from.item.uid;
    if (isLateQuick(from) && to.zone !== 'quick') return { sends: [line('inv:quick', from.index, 0)] };
    if (to.zone === 'quick') {
      const sends = [line('inv:quick', to.index, uid)];
      if (isLateQuick(from) && isLateQuick(to)) sends.push(line('inv:quick', from.index, 0));
      return { sends };
    }
    if (to.zone === 'equip') return { sends: [line('inv:equip', uid, to.index)] };
    const source = from.zone === 'cont' ? 'cont' : from.item.section;
    const sends = [line('inv:move', uid, source, to.zone, 0, to.index)];
    const shown = to.zone === source && to.zone !== 'cont' && !to.item ? { uid, pos: to.index } : null;
    return { sends, shown };
  }

  // --- Clicks and the card ------------------------------------------------------------------

  const half = (qty) => Math.max(1, Math.floor(qty / 2));
  const take = (item, qty) => line('inv:move', item.uid, 'cont', 'pockets', qty, -1);
  const isWorn = (item) => item.section === 'equip';

  // Both answer as place() does: { reason } or { sends }.
  function doubleClick(from, state) {
    const item = from.item;
    if (from.zone === 'cont') return takeable(state) ? { sends: [take(item, 0)] } : { reason: REASON.readOnly };
    if (isConsumable(item)) return { sends: [line('inv:use', item.uid)] };
    if (isWorn(item)) return { sends: [line('inv:unequip', item.uid)] };
    if (isWearable(item) || isWeapon(item)) return { sends: [line('inv:equip', item.uid, '')] };
    return { sends: [] };
  }

  // Shift with right click: half of the stack split off, or taken from the container.
  function splitHalf(from, state) {
    const item = from.item;
    if (item.qty < 2) return { sends: [] };
    if (from.zone !== 'cont') return { sends: [line('inv:split', item.uid, half(item.qty))] };
    return takeable(state) ? { sends: [take(item, half(item.qty))] } : { reason: REASON.readOnly };
  }

  // The card's buttons: { label, amount, send(qty) }; amount buttons first show the slider
  // and send on their second press.
  function cardActions(from, state) {
    const item = from.item;
    const many = item.qty > 1;
    if (from.zone === 'cont') {
      if (!takeable(state)) return [];
      const actions = [{ label: 'Взять', amount: false, send: () => [take(item, 0)] }];
      if (many) actions.push({ label: 'Взять часть', amount: true, send: (qty) => [take(item, qty)] });
      return actions;
    }
    const actions = [];
    if (isConsumable(item)) actions.push({ label: USE_LABEL[item.cat] || 'Использовать', amount: false, send: () => [line('inv:use', item.uid)] });
    if (isWorn(item)) {
      actions.push({ label: isWeapon(item) ? 'Убрать из слота' : 'Снять', amount: false, send: () => [line('inv:unequip', item.uid)] });
    } else if (isWearable(item) || isWeapon(item)) {
      actions.push({ label: isWeapon(item) ? 'Экипировать' : 'Надеть', amount: false, send: () => [line('inv:equip', item.uid, '')] });
    }
    if (many && !isWorn(item)) {
      actions.push({ label: 'Разделить', amount: true, send: (qty) => (qty < item.qty ? [line('inv:split', item.uid, qty)] : []) });
    }
    actions.push({ label: 'Передать', amount: many, send: (qty) => [line('inv:give', item.uid, many ? qty : 1)] });
    if (!isWorn(item)) {
      actions.push({ label: 'Выбросить', amount: many, send: (qty) => [line('inv:drop', item.uid, item.section, many ? qty : 1)] });
    }
    return actions;
  }

  // The card's corner on the board: beside the cell, to its left for container cells and for
  // bag cells (the two right-hand columns), else to its right; kept `margin` from the edges.
  function cardPlace(cell, zone, card, board, gap, margin) {
    const left = zone === 'cont' || zone === 'pockets' || zone === 'backpack';
    const x = left ? cell.x - gap - card.width : cell.x + cell.width + gap;
    const clamp = (value, size, room) => Math.min(Math.max(value, margin), room - margin - size);
    return { x: clamp(x, card.width, board.width), y: clamp(cell.y, card.height, board.height) };
  }

  const InvCore = {
    CELLS, QUICK_SLOTS, TABS, SEARCHING, WORN, REASON,
    readPart, emptyState, weightText, loadLine, isOver, cashText, whoLine, rarityOf, iconOf, isWeapon, isConsumable,
    layout, sectionItems, wornBySlot, quickItem, hasBackpack, verdict, place, doubleClick, splitHalf, half, cardActions, cardPlace,
  };
  if (typeof module === 'object' && module.exports) module.exports = InvCore;
  else root.InvCore = InvCore;
})(this);
