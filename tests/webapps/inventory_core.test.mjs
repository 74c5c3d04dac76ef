// The inventory's rules and texts without a browser: reading the game's data, weights and cash
// as texts, rarity, where stacks are drawn, which drops are refused and why, what drops,
// double clicks, Shift+right clicks and the card's buttons send, and where the card goes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const Core = require('../../bundle/cyber/red4ext/plugins/VantorelMP/ui/apps/inventory/inventory_core.js');

const item = (uid, extra = {}) => ({
  uid, id: 'Items.X' + uid, name: 'X' + uid, qty: 1, kg: 1, q: 'Common', type: '', cat: 'junk', area: '', backpack: false,
  section: 'pockets', pos: -1, slot: '', desc: '', ...extra,
});

// A read state: pockets 9 of 10 kg, backpack 20 of 25 kg, an open trunk 50 of 60 kg.
function stateWith(extra = {}) {
  return {
    ...Core.emptyState(),
    ...Core.readPart({
      pockets: { kg: 9, max: 10 }, backpack: { kg: 20, max: 25 }, totalKg: 29, carryKg: 40,
      cont: { kind: 'trunk', title: 'Багажник', kg: 50, max: 60, ro: false, items: [] }, ...extra,
    }),
  };
}

test('weights show one decimal with a comma and no ",0"', () => {
  const cases = [[0, '0'], [1.5, '1,5'], [10, '10'], [12.44, '12,4'], [3.96, '4'], [0.04, '0'], [0.06, '0,1'], [-0.01, '0'], ['x', '0']];
  for (const [kg, expected] of cases) assert.equal(Core.weightText(kg), expected, String(kg));
  assert.equal(Core.loadLine(2, 14, { kg: 1.5, max: 10 }), '2 из 14 · 1,5 из 10 кг');
  assert.equal(Core.loadLine(0, 49, { kg: 0, max: 25.25 }), '0 из 49 · 0 из 25,3 кг');
  assert.equal(Core.isOver(10.0005, 10), false, 'within the slack');
  assert.equal(Core.isOver(10.01, 10), true);
});

test('cash is grouped in threes by spaces', () => {
  const cases = [[0, '0'], [999, '999'], [1000, '1 000'], [12500, '12 500'], [1234567, '1 234 567'], [-5, '0'], [12.9, '12']];
  for (const [cash, expected] of cases) assert.equal(Core.cashText(cash), expected, String(cash));
});

test('the character line skips the two fixed words', () => {
  assert.equal(Core.whoLine(['Vantorel RP', 'Night City', 'Кайто Мацуда', 'ID 4F2A']), 'Кайто Мацуда · ID 4F2A');
  assert.equal(Core.whoLine(['Vantorel RP', 'Night City']), '');
});

test('rarity comes from the quality name\'s prefix, common when unknown', () => {
  const cases = [
    ['Common', 'common', 'Обычный', '', '#b9b6ae'],
    ['Uncommon', 'uncommon', 'Необычный', 'rgba(90, 162, 255, 0.26)', '#5aa2ff'],
    ['UncommonPlus', 'uncommon', 'Необычный', 'rgba(90, 162, 255, 0.26)', '#5aa2ff'],
    ['RarePlus', 'rare', 'Редкий', 'rgba(185, 140, 255, 0.28)', '#b98cff'],
    ['Epic', 'epic', 'Эпический', 'rgba(255, 122, 200, 0.28)', '#ff7ac8'],
    ['LegendaryPlusPlus', 'legendary', 'Легендарный', 'rgba(255, 162, 74, 0.3)', '#ffa24a'],
    ['Iconic', 'iconic', 'Культовый', 'rgba(255, 216, 74, 0.3)', '#ffd84a'],
    ['', 'common', 'Обычный', '', '#b9b6ae'],
    ['Random', 'common', 'Обычный', '', '#b9b6ae'],
  ];
  for (const [quality, key, label, tint, dot] of cases) assert.deepEqual(Core.rarityOf(quality), { key, label, tint, dot }, quality);
});

test('the game\'s data is read defensively and only the keys it carries are set', () => {
  const part = Core.readPart({
    tab: 'nowhere', cash: '100', quick: [5, 'x', 7],
    items: [
      { uid: 5, id: 'Items.Soda', qty: 0, cat: 'spaceship', section: 'orbit', kg: 'heavy' },
      { uid: '6', id: 'Items.NoUid' },
      null,
      { uid: 7, id: 'Items.Cap', name: 'Кепка', qty: 3, kg: 0.25, cat: 'clothing', section: 'backpack', pos: 4, backpack: 'yes' },
    ],
    cont: { kind: 'trunk', title: 'Багажник', items: [{ uid: 9, section: 'pockets', pos: 2 }] },
  });
  assert.deepEqual(Object.keys(part).sort(), ['cash', 'cont', 'items', 'quick', 'tab']);
  assert.equal(part.tab, 'ground');
  assert.equal(part.cash, 0, 'a text is no number');
  assert.deepEqual(part.quick, [5, 0, 7, 0, 0]);
  assert.deepEqual(part.items.map((stack) => stack.uid), [5, 7], 'stacks without an integer uid are left out');
  assert.deepEqual(part.items[0], { ...item(5, { id: 'Items.Soda', name: 'Items.Soda', kg: 0 }), desc: '' });
  assert.deepEqual([part.items[1].section, part.items[1].pos, part.items[1].backpack, part.items[1].qty], ['backpack', 4, false, 3]);
  assert.deepEqual(part.cont.items.map((stack) => [stack.section, stack.pos]), [['cont', 2]], 'container stacks are in "cont"');
  assert.deepEqual([part.cont.max, part.cont.ro], [0, false]);
  assert.deepEqual(Core.readPart('not an object'), {});
});

test('stacks are drawn at their position, else in the first free cell; what does not fit is not drawn', () => {
  const a = item(1, { pos: 2 });
  const b = item(2, { pos: 2 });
  const c = item(3, { pos: -1 });
  const d = item(4, { pos: 9 });
  const e = item(5, { pos: 0 });
  assert.deepEqual(Core.layout([a, b, c, d, e], 4).map((cell) => cell && cell.uid), [5, 2, 1, 3]);
  assert.deepEqual(Core.layout([a, b, c, d], 3).map((cell) => cell && cell.uid), [2, 3, 1]);
  assert.deepEqual(Core.layout([], 2), [null, null]);
});

test('the drop rules refuse with their reasons', () => {
  const weapon = item(1, { cat: 'weapon', kg: 0.5 });
  const food = item(2, { cat: 'food', kg: 0.5 });
  const heavy = item(3, { cat: 'junk', kg: 1.5 });
  const jacket = item(4, { cat: 'clothing', area: 'OuterChest', kg: 0.5 });
  const pack = item(5, { cat: 'clothing', backpack: true, area: 'Outfit', kg: 0.5 });
  const inPack = item(6, { cat: 'junk', section: 'backpack', kg: 5 });
  const fromPockets = (stack) => ({ zone: stack.section, index: 0, item: stack });
  const fromCont = (stack) => ({ zone: 'cont', index: 0, item: { ...stack, section: 'cont' } });
  const to = (zone, index) => ({ zone, index, item: null });
  const R = Core.REASON;
  const noBackpack = stateWith({ backpack: { kg: 0, max: 0 } });
  const readOnly = stateWith({ cont: { kind: 'stash', title: 'Шкаф', kg: 0, max: 60, ro: true, items: [] } });
  const player = stateWith({ cont: { kind: 'player:near', title: 'Игрок', kg: 0, max: 60, ro: true, items: [] } });
  const none = stateWith({ cont: Core.SEARCHING });
  const ground = stateWith({ cont: { kind: 'ground', title: 'Земля', kg: 500, max: 0, ro: false, items: [] } });
  const cases = [
    ['weapon to quick 1', fromPockets(weapon), to('quick', 0), stateWith(), ''],
    ['weapon to quick 4', fromPockets(weapon), to('quick', 3), stateWith(), R.consumableSlots],
    ['food to quick 5', fromPockets(food), to('quick', 4), stateWith(), ''],
    ['food to quick 3', fromPockets(food), to('quick', 2), stateWith(), R.weaponSlots],
    ['weapon to a worn slot', fromPockets(weapon), to('equip', 'Head:0'), stateWith(), R.notWearable],
    ['jacket to its area', fromPockets(jacket), to('equip', 'OuterChest:0'), stateWith(), ''],
    ['jacket to the head', fromPockets(jacket), to('equip', 'Head:0'), stateWith(), R.notWearable],
    ['jacket to the vest slot', fromPockets(jacket), to('equip', 'Vest:0'), stateWith(), ''],
    ['food to the bag slot', fromPockets(food), to('equip', 'Bag:0'), stateWith(), R.notWearable],
    ['jacket to the backpack slot', fromPockets(jacket), to('equip', 'Backpack:0'), stateWith(), R.notWearable],
    ['backpack to its slot', fromPockets(pack), to('equip', 'Backpack:0'), stateWith(), ''],
    ['no area to the feet', fromPockets(item(7)), to('equip', 'Feet:0'), stateWith(), R.notWearable],
    ['container to a worn slot', fromCont(jacket), to('equip', 'OuterChest:0'), stateWith(), R.fromContainer],
    ['container to a quick slot', fromCont(weapon), to('quick', 0), stateWith(), R.fromContainer],
    ['container to the container', fromCont(food), to('cont', 5), stateWith(), R.fromContainer],
    ['container to the pockets', fromCont(food), to('pockets', 5), stateWith(), ''],
    ['heavy from the container', fromCont(heavy), to('pockets', 5), stateWith(), R.tooHeavy],
    ['read-only container to the pockets', fromCont(food), to('pockets', 5), readOnly, R.readOnly],
    ['player to the pockets', fromCont(food), to('pockets', 5), player, ''],
    ['pockets to a read-only container', fromPockets(food), to('cont', 0), readOnly, R.readOnly],
    ['pockets to a player', fromPockets(food), to('cont', 0), player, R.readOnly],
    ['pockets to no container', fromPockets(food), to('cont', 0), none, R.noContainer],
    ['heavy into the container', fromPockets(item(8, { kg: 10.5 })), to('cont', 0), stateWith(), R.tooHeavy],
    ['ground without a limit', fromPockets(item(8, { kg: 10.5 })), to('cont', 0), ground, ''],
    ['into the backpack without one', fromPockets(food), to('backpack', 0), noBackpack, R.noBackpack],
    ['heavy into the pockets', fromPockets(heavy), to('pockets', 3), stateWith(), ''],
    ['heavy from the backpack', fromPockets(inPack), to('pockets', 3), stateWith(), R.tooHeavy],
    ['just fits', fromPockets(item(9, { section: 'backpack', kg: 1.0009 })), to('pockets', 3), stateWith(), ''],
    ['quick 4 to the container clears', { zone: 'quick', index: 3, item: food }, to('cont', 0), none, ''],
    ['quick 4 to quick 1', { zone: 'quick', index: 3, item: food }, to('quick', 0), stateWith(), R.weaponSlots],
  ];
  for (const [name, from, target, state, reason] of cases) {
    assert.equal(Core.verdict(from, target, state), reason, name);
    const placed = Core.place(from, target, state);
    if (reason) assert.deepEqual(placed, { reason }, name + ': nothing is sent');
    else assert.ok(placed.sends.length > 0 && !placed.reason, name + ': something is sent');
  }
});

test('a drop sends what its target asks for and shows a pocket move at once', () => {
  const state = stateWith();
  const stack = item(11, { cat: 'food', pos: 1 });
  const from = { zone: 'pockets', index: 1, item: stack };
  const quick = (index) => ({ zone: 'quick', index, item: stack });
  const cases = [
    ['to an empty pocket', from, { zone: 'pockets', index: 6, item: null },
      { sends: [['inv:move', '11|pockets|pockets|0|6']], shown: { uid: 11, pos: 6 } }],
    ['to a filled pocket', from, { zone: 'pockets', index: 2, item: item(12) },
      { sends: [['inv:move', '11|pockets|pockets|0|2']], shown: null }],
    ['to the backpack', from, { zone: 'backpack', index: 0, item: null },
      { sends: [['inv:move', '11|pockets|backpack|0|0']], shown: null }],
    ['to the container', from, { zone: 'cont', index: 4, item: null },
      { sends: [['inv:move', '11|pockets|cont|0|4']], shown: null }],
    ['from the container', { zone: 'cont', index: 0, item: { ...stack, section: 'cont' } }, { zone: 'pockets', index: 3, item: null },
      { sends: [['inv:move', '11|cont|pockets|0|3']], shown: null }],
    ['to quick 5', from, quick(4), { sends: [['inv:quick', '4|11']] }],
    ['quick 4 to quick 5', quick(3), { zone: 'quick', index: 4, item: null }, { sends: [['inv:quick', '4|11'], ['inv:quick', '3|0']] }],
    ['quick 4 to the pockets', quick(3), { zone: 'pockets', index: 0, item: null }, { sends: [['inv:quick', '3|0']] }],
    ['to its own cell', from, { zone: 'pockets', index: 1, item: stack }, { sends: [] }],
  ];
  for (const [name, source, target, expected] of cases) assert.deepEqual(Core.place(source, target, state), expected, name);

  const weapon = item(13, { cat: 'weapon', section: 'backpack', pos: 0 });
  assert.deepEqual(Core.place({ zone: 'quick', index: 0, item: weapon }, { zone: 'quick', index: 1, item: null }, state),
    { sends: [['inv:quick', '1|13']] }, 'between weapon slots the source stays');
  assert.deepEqual(Core.place({ zone: 'quick', index: 0, item: weapon }, { zone: 'backpack', index: 5, item: null }, state),
    { sends: [['inv:move', '13|backpack|backpack|0|5']], shown: { uid: 13, pos: 5 } }, 'a weapon slot moves the stack itself');
  const jacket = item(14, { cat: 'clothing', area: 'OuterChest' });
  assert.deepEqual(Core.place({ zone: 'pockets', index: 0, item: jacket }, { zone: 'equip', index: 'OuterChest:0', item: null }, state),
    { sends: [['inv:equip', '14|OuterChest:0']] });
});

test('double click and Shift with right click', () => {
  const own = (extra) => ({ zone: 'pockets', index: 0, item: item(21, extra) });
  const cont = (qty) => ({ zone: 'cont', index: 0, item: item(21, { section: 'cont', qty }) });
  const readOnly = stateWith({ cont: { kind: 'stash', title: 'Шкаф', kg: 0, max: 60, ro: true, items: [] } });
  const player = stateWith({ cont: { kind: 'player:near', title: 'Игрок', kg: 0, max: 0, ro: true, items: [] } });
  const cases = [
    ['a container stack is taken', cont(5), stateWith(), { sends: [['inv:move', '21|cont|pockets|0|-1']] }],
    ['a player\'s stack is taken', cont(5), player, { sends: [['inv:move', '21|cont|pockets|0|-1']] }],
    ['a read-only stack stays', cont(5), readOnly, { reason: Core.REASON.readOnly }],
    ['a consumable is used', own({ cat: 'drink' }), stateWith(), { sends: [['inv:use', '21']] }],
    ['a worn stack comes off', own({ cat: 'clothing', section: 'equip', slot: 'Head:0' }), stateWith(), { sends: [['inv:unequip', '21']] }],
    ['clothing is put on', own({ cat: 'clothing' }), stateWith(), { sends: [['inv:equip', '21|']] }],
    ['a backpack is put on', own({ backpack: true }), stateWith(), { sends: [['inv:equip', '21|']] }],
    ['a weapon is equipped', own({ cat: 'melee' }), stateWith(), { sends: [['inv:equip', '21|']] }],
    ['junk does nothing', own({ cat: 'junk' }), stateWith(), { sends: [] }],
  ];
  for (const [name, from, state, expected] of cases) assert.deepEqual(Core.doubleClick(from, state), expected, name);

  const splits = [
    ['an own stack', own({ qty: 7 }), stateWith(), { sends: [['inv:split', '21|3']] }],
    ['a container stack', cont(9), stateWith(), { sends: [['inv:move', '21|cont|pockets|4|-1']] }],
    ['a read-only container', cont(9), readOnly, { reason: Core.REASON.readOnly }],
    ['one cannot be split', own({ qty: 1 }), stateWith(), { sends: [] }],
  ];
  for (const [name, from, state, expected] of splits) assert.deepEqual(Core.splitHalf(from, state), expected, name);
});

test('the card offers the buttons of the stack and its place', () => {
  const labels = (from, state = stateWith()) => Core.cardActions(from, state).map((action) => action.label + (action.amount ? '*' : ''));
  const own = (extra) => ({ zone: 'pockets', index: 0, item: item(31, extra) });
  const cont = (qty) => ({ zone: 'cont', index: 0, item: item(31, { section: 'cont', qty }) });
  const readOnly = stateWith({ cont: { kind: 'stash', title: 'Шкаф', kg: 0, max: 60, ro: true, items: [] } });
  const player = stateWith({ cont: { kind: 'player:near', title: 'Игрок', kg: 0, max: 0, ro: true, items: [] } });
  const cases = [
    ['food', own({ cat: 'food', qty: 3 }), stateWith(), ['Съесть', 'Разделить*', 'Передать*', 'Выбросить*']],
    ['a drink', own({ cat: 'drink' }), stateWith(), ['Выпить', 'Передать', 'Выбросить']],
    ['an injector', own({ cat: 'inject' }), stateWith(), ['Использовать', 'Передать', 'Выбросить']],
    ['clothing', own({ cat: 'clothing' }), stateWith(), ['Надеть', 'Передать', 'Выбросить']],
    ['worn clothing', own({ cat: 'clothing', section: 'equip', slot: 'Legs:0' }), stateWith(), ['Снять', 'Передать']],
    ['a weapon', own({ cat: 'weapon' }), stateWith(), ['Экипировать', 'Передать', 'Выбросить']],
    ['a worn weapon', own({ cat: 'weapon', section: 'equip', slot: 'Weapon:0' }), stateWith(), ['Убрать из слота', 'Передать']],
    ['a backpack', own({ backpack: true }), stateWith(), ['Надеть', 'Передать', 'Выбросить']],
    ['ammunition', own({ cat: 'ammo', qty: 90 }), stateWith(), ['Разделить*', 'Передать*', 'Выбросить*']],
    ['a container stack', cont(4), stateWith(), ['Взять', 'Взять часть*']],
    ['one in the container', cont(1), stateWith(), ['Взять']],
    ['a read-only container', cont(4), readOnly, []],
    ['a player', cont(4), player, ['Взять', 'Взять часть*']],
  ];
  for (const [name, from, state, expected] of cases) assert.deepEqual(labels(from, state), expected, name);

  const sendsOf = (from, label, qty) => Core.cardActions(from, stateWith()).find((action) => action.label === label).send(qty);
  assert.deepEqual(sendsOf(own({ qty: 6 }), 'Разделить', 2), [['inv:split', '31|2']]);
  assert.deepEqual(sendsOf(own({ qty: 6 }), 'Разделить', 6), [], 'a split of all is no split');
  assert.deepEqual(sendsOf(own({ qty: 6, section: 'backpack' }), 'Выбросить', 4), [['inv:drop', '31|backpack|4']]);
  assert.deepEqual(sendsOf(own({ qty: 1 }), 'Выбросить', 1), [['inv:drop', '31|pockets|1']]);
  assert.deepEqual(sendsOf(own({ qty: 6 }), 'Передать', 5), [['inv:give', '31|5']]);
  assert.deepEqual(sendsOf(cont(6), 'Взять часть', 3), [['inv:move', '31|cont|pockets|3|-1']]);
  assert.deepEqual(sendsOf(cont(6), 'Взять', 3), [['inv:move', '31|cont|pockets|0|-1']]);
  assert.equal(Core.half(7), 3);
  assert.equal(Core.half(1), 1);
});

test('the card goes beside its cell and stays 20 px from the edges', () => {
  const board = { width: 1920, height: 1080 };
  const card = { width: 300, height: 400 };
  const place = (cell, zone) => Core.cardPlace(cell, zone, card, board, 10, 20);
  const cell = (x, y) => ({ x, y, width: 84, height: 84 });
  const cases = [
    ['a worn cell: to the right', cell(120, 200), 'equip', { x: 214, y: 200 }],
    ['a pocket cell: to the left', cell(1100, 200), 'pockets', { x: 790, y: 200 }],
    ['a backpack cell: to the left', cell(1100, 500), 'backpack', { x: 790, y: 500 }],
    ['a container cell: to the left', cell(1560, 300), 'cont', { x: 1250, y: 300 }],
    ['low on the board: kept above the bottom', cell(1560, 900), 'cont', { x: 1250, y: 660 }],
    ['at the left edge: kept inside', cell(100, 5), 'pockets', { x: 20, y: 20 }],
    ['at the right edge: kept inside', cell(1800, 300), 'quick', { x: 1600, y: 300 }],
  ];
  for (const [name, at, zone, expected] of cases) assert.deepEqual(place(at, zone), expected, name);
});
