// The own map's arithmetic and texts without a browser: the picture transform and its inverse,
// the view's bounds, the scale bar, distance and money texts, the items of the server's
// payloads, the filters' counts, the search, the card's place and the route line to the game.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const Core = require('../../bundle/cyber/red4ext/plugins/VantorelMP/ui/apps/map/map_core.js');

const round = (value, digits = 2) => Math.round(value * 10 ** digits) / 10 ** digits;
const near = (actual, expected, tolerance, message) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${message}: ${actual} is not ${expected}`);

test('world metres map to picture pixels and back', () => {
  const origin = Core.worldToMap(0, 0);
  assert.deepEqual({ x: round(origin.x), y: round(origin.y) }, { x: 1240.27, y: 1003.5 });
  // Worked by hand from the transform's six numbers.
  const cases = [
    [[1000, 0], [1707.5068, 1010.6333]],
    [[0, 1000], [1247.4076, 536.2621]],
    [[-2000, -3000], [284.3932, 2390.9309]],
  ];
  for (const [[x, y], [px, py]] of cases) {
    const at = Core.worldToMap(x, y);
    near(at.x, px, 1e-3, `x of ${x}, ${y}`);
    near(at.y, py, 1e-3, `y of ${x}, ${y}`);
    const back = Core.mapToWorld(px, py);
    near(back.x, x, 1e-3, `back x of ${x}, ${y}`);
    near(back.y, y, 1e-3, `back y of ${x}, ${y}`);
  }
  const back = Core.mapToWorld(1240.2716, 1003.4973);
  near(back.x, 0, 1e-9, 'the origin back');
  near(back.y, 0, 1e-9, 'the origin back');
  near(Core.METRES_PER_PIXEL, 2.14, 0.001, 'metres per picture pixel');
});

test('the view keeps its centre in the world box and its zoom within 0.22 to 5', () => {
  const corner = Core.worldToMap(-9000, 9000);
  const clamped = Core.clampView({ x: corner.x, y: corner.y, zoom: 1 });
  const centre = Core.mapToWorld(clamped.x, clamped.y);
  near(centre.x, -3400, 1e-6, 'west edge');
  near(centre.y, 4400, 1e-6, 'north edge');

  const southEast = Core.worldToMap(7000, -7000);
  const other = Core.mapToWorld(...Object.values(Core.clampView({ ...southEast, zoom: 1 })).slice(0, 2));
  near(other.x, 3200, 1e-6, 'east edge');
  near(other.y, -3600, 1e-6, 'south edge');

  const inside = Core.worldToMap(150, -420);
  const kept = Core.clampView({ ...inside, zoom: 2 });
  near(kept.x, inside.x, 1e-9, 'a centre inside stays');
  near(kept.y, inside.y, 1e-9, 'a centre inside stays');
  for (const [zoom, expected] of [[0.1, 0.22], [0.22, 0.22], [1.1, 1.1], [5, 5], [12, 5]]) {
    assert.equal(Core.clampView({ ...inside, zoom }).zoom, expected, `zoom ${zoom}`);
  }
});

test('the wheel zoom keeps the point under the cursor in place', () => {
  const size = { width: 1920, height: 1080 };
  const view = { x: 700, y: 900, zoom: 1 };
  const before = Core.fromScreen(view, size, 400, 300);
  const zoomed = Core.zoomAround(view, size, 1.2, 400, 300);
  assert.equal(round(zoomed.zoom, 6), 1.2);
  const after = Core.fromScreen(zoomed, size, 400, 300);
  near(after.x, before.x, 1e-9, 'x under the cursor');
  near(after.y, before.y, 1e-9, 'y under the cursor');
  const screen = Core.toScreen(zoomed, size, after.x, after.y);
  near(screen.x, 400, 1e-9, 'back on screen');
  near(screen.y, 300, 1e-9, 'back on screen');
});

test('the scale bar shows the largest step not longer than 160 px', () => {
  const mpp = Core.METRES_PER_PIXEL;
  const cases = [
    [1, 200, '200 м'],
    [0.5, 500, '500 м'],
    [0.22, 1000, '1 км'],
    [0.15, 2000, '2 км'],
    [0.05, 5000, '5 км'],
    [5, 50, '50 м'],
    [1.6 * mpp * 0.9999, 100, '100 м'],
    [1.6 * mpp * 1.0001, 50, '50 м'],
    [100, 50, '50 м'],
  ];
  for (const [zoom, metres, text] of cases) {
    const bar = Core.scaleBar(zoom);
    assert.deepEqual({ metres: bar.metres, text: bar.text }, { metres, text }, `zoom ${zoom}`);
    near(bar.width, metres * zoom / mpp, 1e-9, `width at zoom ${zoom}`);
  }
  assert.ok(Core.scaleBar(1).width <= 160 && Core.scaleBar(1).width > 80);
});

test('distances below 1000 m go to 10 m, from there kilometres with a decimal comma; money groups by three', () => {
  const distances = [
    [0, '0 м'], [4, '0 м'], [6, '10 м'], [994, '990 м'], [996, '1000 м'],
    [1000, '1,0 км'], [1060, '1,1 км'], [12345, '12,3 км'],
  ];
  for (const [metres, text] of distances) assert.equal(Core.distanceText(metres), text, `${metres} m`);
  const money = [
    [0, '€$ 0'], [999, '€$ 999'], [1000, '€$ 1 000'], [1234567, '€$ 1 234 567'], ['2500', '€$ 2 500'],
    [-45000, '€$ -45 000'], ['много', '€$ 0'],
  ];
  for (const [amount, text] of money) assert.equal(Core.moneyText(amount), text, `${amount}`);
});

test('server colours pass only as rgb numbers or hexadecimal', () => {
  const cases = [
    ['255,106,61', 'rgb(255, 106, 61)'], ['#ff463c', '#ff463c'], ['#ABC', '#ABC'], ['300,0,0', ''],
    ['red;background:url(x)', ''], ['#12345', ''], [undefined, ''],
  ];
  for (const [text, colour] of cases) assert.equal(Core.cssColour(text), colour, String(text));
  assert.equal(Core.zoneColour({ zt: 'restricted' }), '#ff463c');
  assert.equal(Core.zoneColour({ zt: 'territory' }), '#fac83c');
  assert.equal(Core.zoneColour({ zt: 'club' }), '#5ef6ff');
  assert.equal(Core.zoneColour({ zt: 'restricted', col: '1,2,3' }), 'rgb(1, 2, 3)');
  assert.equal(Core.turfColour({}), '#a0a0a0');
});

const DATA = {
  places: [
    { id: 3, c: 'police', n: 'Участок Уотсона', x: 10, y: 20, z: 5 },
    { id: 4, c: 'zoo', n: 'Зоосад', x: 0, y: 0, z: 0 },
    { id: 5, c: 'gas', n: 'Заправка на 101', x: 1, y: 2, z: 3, col: '#ffcc00' },
    { id: 6, c: 'other', n: 'Запретка', kind: 'zone', zt: 'restricted', x: 0, y: 0, z: 0, r: 100 },
  ],
  homes: [
    { id: 1, st: 'mine', n: 'Мегабашня H8', x: 1, y: 1, z: 1, d: 'Квартира 1205' },
    { id: 2, st: 'keys', n: 'Лофт', x: 1, y: 1, z: 1, d: '' },
    { id: 7, st: 'free', n: 'Студия', x: 1, y: 1, z: 1, d: 'Окна на залив', rent: 12500 },
  ],
  fuel: [{ id: 9, n: 'Sunset Motel', x: 5, y: 5, z: 0 }],
  shops: [{ id: 1, t: 'auto', n: 'Запчасти', x: 0, y: 0, z: 0 }, { id: 2, t: 'kiosk', n: 'Ларёк', x: 0, y: 0, z: 0 }],
  turf: [
    { id: 1, n: 'Кабуки', x: 0, y: 0, r: 300, on: 'Тигриные когти', war: true, d: 'Рынок' },
    { id: 2, n: 'Пустошь', x: 2000, y: 2000, r: 500, on: '', war: false, d: '' },
  ],
};
const LIVE = {
  cars: [{ n: 'Quadra', x: 0, y: 0, z: 0 }, { n: '', x: 0, y: 0, z: 0 }],
  calls: [{ id: 14, k: 'police', n: 'Джо', t: 'Стрельба у бара', x: 0, y: 0, z: 0, mine: true },
    { id: 15, k: 'ems', n: 'Анна', t: 'Плохо с сердцем', x: 0, y: 0, z: 0, mine: false }],
  down: [{ id: 8, n: 'Ли Вэй', x: 0, y: 0, z: 0 }],
  units: [{ n: 'Марко', x: 3, y: 4 }],
  duty: true,
};

test('items carry the category, icon, kind and texts of each payload', () => {
  const items = Core.buildItems(DATA, LIVE);
  const view = items.map((entry) => [entry.key, entry.cat, entry.icon, entry.kind, entry.name, entry.info]);
  assert.deepEqual(view, [
    ['place:3', 'service', 'siren', 'Полиция', 'Участок Уотсона', ''],
    ['place:4', 'work', 'mappin', 'Место', 'Зоосад', ''],
    ['place:5', 'car', 'gaspump', 'Заправка', 'Заправка на 101', ''],
    ['home:1', 'home', 'house', 'Моё жильё', 'Мегабашня H8', 'Квартира 1205'],
    ['home:2', 'home', 'key', 'Есть ключи', 'Лофт', ''],
    ['home:7', 'home', 'house', 'Сдаётся', 'Студия', 'Окна на залив. €$ 12 500 в сутки'],
    ['fuel:9', 'car', 'gaspump', 'Заправка', 'Sunset Motel', ''],
    ['shop:1', 'shop', 'wrench', 'Автотовары', 'Запчасти', ''],
    ['shop:2', 'shop', 'storefront', 'Магазин', 'Ларёк', ''],
    ['turf:1', 'turf', 'flag', 'Территория', 'Кабуки', 'Держит: Тигриные когти. Идёт захват. Рынок'],
    ['turf:2', 'turf', 'flag', 'Территория', 'Пустошь', 'Держит: Ничья'],
    ['car:0', 'car', 'car', 'Моя машина', 'Моя машина, Quadra', ''],
    ['car:1', 'car', 'car', 'Моя машина', 'Моя машина', ''],
    ['call:14', 'duty', 'siren', 'Вызовы и напарники', 'Вызов полиции №14, принят вами', 'Стрельба у бара'],
    ['call:15', 'duty', 'firstaid', 'Вызовы и напарники', 'Вызов медиков №15', 'Плохо с сердцем'],
    ['down:8', 'duty', 'heartbeat', 'Без сознания', 'Ли Вэй', ''],
    ['unit:0', 'duty', 'user', 'Напарник на смене', 'Марко', ''],
  ]);
  const byKey = Object.fromEntries(items.map((entry) => [entry.key, entry]));
  assert.equal(byKey['place:3'].placeId, 3);
  assert.equal(byKey['home:1'].placeId, 0, 'a home is no place');
  assert.equal(byKey['place:5'].colour, '#ffcc00');
  assert.equal(byKey['home:1'].own, true);
  assert.equal(byKey['home:7'].free, true);
  assert.equal(byKey['home:2'].own || byKey['home:2'].free, false);
  assert.equal(byKey['unit:0'].routable, false, 'partners have no route');
  assert.equal(byKey['down:8'].routable, true);
  assert.deepEqual([byKey['call:14'].pulse, byKey['call:15'].pulse, byKey['down:8'].pulse], ['police', 'medic', 'down']);
  assert.equal(byKey['turf:1'].z, null);
  assert.equal(byKey['place:3'].z, 5);
});

test('payloads that are missing or malformed give no items and no failure; repeated ids stay apart', () => {
  assert.deepEqual(Core.buildItems(null, undefined), []);
  assert.deepEqual(Core.buildItems({ places: 'x', homes: [null, 5], turf: {} }, { cars: 7 }), []);
  const [odd] = Core.buildItems({ homes: [{ id: 1, st: 'stolen', n: 'Угол', x: 'a', y: null }] }, {});
  assert.equal(odd.kind, 'Сдаётся', 'an unknown home state counts as free');
  assert.deepEqual([odd.x, odd.y], [0, 0]);
  const twice = Core.buildItems({ homes: [{ id: 5, n: 'А' }, { id: 5, n: 'Б' }, { id: 5, n: 'В' }], fuel: [{ id: 5, n: 'Г' }] }, {});
  assert.deepEqual(twice.map((entry) => [entry.key, entry.name]), [['home:5', 'А'], ['home:5#1', 'Б'], ['home:5#2', 'В'], ['fuel:5', 'Г']],
    'a repeated id keeps every item apart');
});

test('filters count their items; duty shows only with items or on duty', () => {
  const items = Core.buildItems(DATA, LIVE);
  const rows = (list, duty) => Core.categoryRows(list, duty).map((row) => [row.key, row.count, row.empty]);
  assert.deepEqual(rows(items, false), [
    ['all', 17, false], ['service', 1, false], ['shop', 2, false], ['car', 4, false], ['home', 3, false],
    ['turf', 2, false], ['work', 1, false], ['duty', 4, false],
  ]);
  const quiet = Core.buildItems(DATA, {});
  assert.deepEqual(rows(quiet, false).map((row) => row[0]), ['all', 'service', 'shop', 'car', 'home', 'turf', 'work']);
  assert.deepEqual(rows(quiet, true).at(-1), ['duty', 0, true]);
  assert.deepEqual(rows([], false)[1], ['service', 0, true]);
});

test('the search lists at most six matches of name or kind, nearest first', () => {
  const items = Array.from({ length: 9 }, (_, index) => ({ key: 'k' + index, name: 'Бар №' + index, kind: 'Бар', x: 100 * (9 - index), y: 0 }))
    .concat([{ key: 'far', name: 'Пекарня', kind: 'Еда', x: 5000, y: 0 }, { key: 'near', name: 'Кафе', kind: 'Еда', x: 1, y: 1 }]);
  assert.deepEqual(Core.search(items, 'бар', { x: 0, y: 0 }).map((entry) => entry.key), ['k8', 'k7', 'k6', 'k5', 'k4', 'k3']);
  assert.deepEqual(Core.search(items, 'ЕДА', { x: 0, y: 0 }).map((entry) => entry.key), ['near', 'far']);
  assert.deepEqual(Core.search(items, 'еда', { x: 4990, y: 0 }).map((entry) => entry.key), ['far', 'near']);
  assert.deepEqual(Core.search(items, 'сауна', { x: 0, y: 0 }), []);
  assert.deepEqual(Core.search(items, '   ', { x: 0, y: 0 }), []);
  assert.deepEqual(Core.search(items, 'пекарня' + 'x'.repeat(40), null), [], 'only the first 40 characters count');
  assert.deepEqual(Core.search(items, 'пекарня', null).map((entry) => entry.key), ['far'], 'without the player from the origin');
});

test('the place line names the nearest territory around the player, else the rounded position', () => {
  const turfs = [
    { n: 'Большой', x: 0, y: 0, r: 1000 },
    { n: 'Малый', x: 90, y: 0, r: 50 },
  ];
  assert.equal(Core.placeLine(turfs, { x: 100, y: 0 }), 'Вы в районе: Малый');
  assert.equal(Core.placeLine(turfs, { x: -500, y: 10 }), 'Вы в районе: Большой');
  assert.equal(Core.placeLine(turfs, { x: 1500.4, y: -20.6 }), 'Вы здесь: 1500, -21');
  assert.equal(Core.placeLine(undefined, { x: 3, y: 4 }), 'Вы здесь: 3, 4');
  assert.equal(Core.placeLine(turfs, null), 'Найт-Сити');
});

test('the card sits 30 px beside its pin and 20 px inside the screen', () => {
  const screen = { width: 1920, height: 1080 };
  const card = { width: 340, height: 200 };
  const cases = [
    [{ x: 500, y: 500 }, { left: 530, top: 400 }],
    [{ x: 1800, y: 500 }, { left: 1430, top: 400 }],
    [{ x: 500, y: 10 }, { left: 530, top: 20 }],
    [{ x: 500, y: 1075 }, { left: 530, top: 860 }],
    [{ x: -40, y: 500 }, { left: 20, top: 400 }],
    [{ x: 1950, y: 500 }, { left: 1560, top: 400 }],
  ];
  for (const [pin, place] of cases) assert.deepEqual(Core.cardPlace(pin, card, screen), place, JSON.stringify(pin));
});

test('the route line carries the position, the place id and a cleaned name', () => {
  assert.equal(Core.routePayload({ x: 10.04, y: -20.56, z: 5, placeId: 3, name: 'Участок' }), '10|-20.6|5|3|Участок');
  assert.equal(Core.routePayload({ x: 1, y: 2, z: null, placeId: 0, name: 'Бар "Пёс"|2\\3' }), '1|2||0|Бар  Пёс  2 3');
  assert.equal(Core.routePayload({ x: 1, y: 2, name: undefined }), '1|2||0|');
});
