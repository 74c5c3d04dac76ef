// The own map in the page: pins where the transform puts them, the items of the server's
// payloads on the card, the filters, the search, the card's place, the route sent to the game,
// dragging, clicking and the wheel, the keys that close it, and server texts shown as text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

// The transform as the page must use it, written out here on its own.
const toPicture = (x, y) => ({ x: 0.4672352 * x + 0.0071360 * y + 1240.2716, y: 0.0071360 * x - 0.4672352 * y + 1003.4973 });
const SCREEN = { width: 1920, height: 1080 };
// Where a world point lands on a 1920x1080 screen for a view centred on a world point.
function screenOf(point, centre, zoom) {
  const p = toPicture(point.x, point.y);
  const c = toPicture(centre.x, centre.y);
  return { x: (p.x - c.x) * zoom + SCREEN.width / 2, y: (p.y - c.y) * zoom + SCREEN.height / 2 };
}

const ME = { x: 100, y: -50, z: 12.5, fx: 1, fy: 0 };
const DATA = {
  places: [
    { id: 3, c: 'police', n: 'Участок Уотсона', x: 300, y: 100, z: 20 },
    { id: 11, c: 'bar', n: 'Бар "Посмертие"|VIP\\', x: -200, y: 150, z: 8, col: '255,200,0' },
    { id: 12, c: 'bar', n: 'Бар Лизи', x: 150, y: -300, z: 3 },
    { id: 13, c: 'jobs', n: 'Биржа труда', x: -350, y: -200, z: 3 },
    { id: 20, c: 'other', n: 'Запретка', kind: 'zone', zt: 'restricted', x: 0, y: 0, z: 0, pts: [[0, 0], [100, 0], [100, 100]] },
    { id: 21, c: 'other', n: 'Круг', kind: 'zone', zt: 'club', x: 400, y: 400, z: 0, r: 60 },
  ],
  homes: [
    { id: 1, st: 'mine', n: 'Мегабашня H8', x: 50, y: 200, z: 40, d: 'Квартира 1205' },
    { id: 2, st: 'keys', n: 'Лофт на Джиге', x: -100, y: -100, z: 10, d: 'Ключи от хозяйки' },
    { id: 7, st: 'free', n: 'Студия у залива', x: 250, y: -150, z: 5, d: 'Окна на залив', rent: 12500 },
  ],
  fuel: [{ id: 9, n: 'Заправка Sunset', x: -250, y: 50, z: 0 }],
  shops: [{ id: 4, t: 'guns', n: 'Оружейная Ромы', x: 200, y: 250, z: 0 }],
  turf: [{ id: 1, n: 'Кабуки', x: 100, y: -50, r: 300, on: 'Тигриные когти', war: true, d: 'Ночной рынок', col: '250,200,60' }],
};
const LIVE = {
  cars: [{ n: 'Quadra', x: 200, y: -20, z: 12 }],
  calls: [{ id: 14, k: 'police', n: 'Джо', t: 'Стрельба у бара', x: -150, y: -250, z: 0, mine: true },
    { id: 15, k: 'ems', n: 'Анна', t: 'Плохо с сердцем', x: 350, y: -50, z: 0, mine: false }],
  down: [{ id: 8, n: 'Ли Вэй', x: -50, y: 300, z: 0 }],
  units: [{ n: 'Марко', x: 60, y: 60 }],
  duty: false,
};

async function openMap(page, { data = DATA, live = LIVE, me = ME, route = null } = {}) {
  await emit(page, 'map:data', data);
  await emit(page, 'map:live', live);
  await emit(page, 'map:open', { me, route });
}

const pinBox = (page, key) => page.$eval(`.map-pin[data-key="${key}"]`, (node) => {
  const box = node.getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2, width: box.width, shown: !node.hidden,
    opacity: Number(getComputedStyle(node).opacity) };
});
const clickPin = async (page, key) => {
  const at = await pinBox(page, key);
  await page.mouse.click(at.x, at.y);
};
const cardTexts = (page) => page.evaluate(() => {
  const text = (selector) => {
    const node = document.querySelector(selector);
    return node.hidden ? null : node.textContent;
  };
  return {
    shown: !document.querySelector('.map-card').hidden, kind: text('.map-card-kind'), name: text('.map-card-name'),
    distance: text('.map-card-distance'), info: text('.map-card-info'),
    buttons: Array.from(document.querySelectorAll('.map-card-buttons button')).filter((node) => !node.hidden).map((node) => node.textContent),
  };
});
const viewOf = (page) => page.evaluate(() => ({ ...window.MapApp.state.view }));
// The turn of an element from its computed matrix.
const turnOf = (node) => {
  const matrix = new DOMMatrixReadOnly(getComputedStyle(node).transform);
  return Math.atan2(matrix.b, matrix.a);
};
// The pulsing pins never end their animation; the shots are taken without it.
const still = (page) => page.evaluate(() => document.getAnimations()
  .filter((animation) => animation.effect.getComputedTiming().endTime === Infinity).forEach((animation) => animation.cancel()));
const near = (actual, expected, tolerance, message) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${message}: ${actual} is not near ${expected}`);

test('opening centres on the player at zoom 1.1, places every pin by the transform and answers "map:ready"', async () => {
  const page = await openPage(env.browser, env.server);
  await sent(page, { clear: true });
  await openMap(page);
  assert.deepEqual(await sent(page, { clear: true }), ['__focus|true', 'map:ready|']);
  assert.equal(await page.evaluate(() => window.UI.isOpen('map')), true);
  const view = await viewOf(page);
  assert.equal(view.zoom, 1.1);
  const centre = toPicture(ME.x, ME.y);
  near(view.x, centre.x, 1e-6, 'centre x');
  near(view.y, centre.y, 1e-6, 'centre y');

  const placed = [['place:3', DATA.places[0]], ['home:7', DATA.homes[2]], ['fuel:9', DATA.fuel[0]], ['call:15', LIVE.calls[1]],
    ['unit:0', LIVE.units[0]]];
  for (const [key, where] of placed) {
    const at = await pinBox(page, key);
    const expected = screenOf(where, ME, 1.1);
    near(at.x, expected.x, 0.6, key + ' x');
    near(at.y, expected.y, 0.6, key + ' y');
  }
  assert.equal((await pinBox(page, 'place:3')).width, 36);
  assert.equal((await pinBox(page, 'unit:0')).width, 26, 'partners are smaller');
  // The picture under the pins: the world origin lands where the transform says.
  await page.waitForFunction(() => document.querySelector('.map-picture').complete, null, { polling: 20 });
  const picture = await page.$eval('.map-picture', (node) => {
    const box = node.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height, loaded: node.complete && node.naturalWidth === 1180 };
  });
  const origin = screenOf({ x: 0, y: 0 }, ME, 1.1);
  near(picture.left + 1240.2716 * 1.1, origin.x, 0.6, 'picture x');
  near(picture.top + 1003.4973 * 1.1, origin.y, 0.6, 'picture y');
  assert.deepEqual([Math.round(picture.width), Math.round(picture.height), picture.loaded], [1298, 1903, true]);
  // The player's arrow: at the player, turned toward the forward (east is a quarter turn).
  const arrow = { box: await page.$eval('.map-me', (node) => node.getBoundingClientRect().toJSON()), turn: await page.$eval('.map-me', turnOf) };
  near(arrow.box.left + arrow.box.width / 2, 960, 0.6, 'arrow x');
  near(arrow.box.top + arrow.box.height / 2, 540, 0.6, 'arrow y');
  near(arrow.turn, Math.PI / 2, 1e-4, 'the arrow turns east');
  assert.equal(await page.textContent('.map-place'), 'Вы в районе: Кабуки');
  assert.equal(await page.textContent('.map-scale-text'), '200 м');
  const look = await page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    return { font: style('.map-app').fontFamily.split(',')[0], sea: style('.map-view').backgroundColor, picture: style('.map-picture').opacity,
      own: style('.map-pin[data-key="home:1"]').backgroundColor, plain: style('.map-pin[data-key="place:3"]').backgroundColor,
      free: style('.map-pin[data-key="home:7"]').borderTopStyle };
  });
  assert.deepEqual(look, { font: 'Onest', sea: 'rgb(6, 20, 26)', picture: '0.92', own: 'rgb(239, 233, 220)', plain: 'rgb(23, 24, 27)',
    free: 'dashed' });
  assert.equal(await page.$eval('.map-pin[data-key="call:15"]', (node) => getComputedStyle(node, '::after').animationDuration), '1.4s');
  // The static layer: the grid every 500 m, the territory and both zones.
  assert.equal(await page.$$eval('.map-static .map-grid', (nodes) => nodes.length), 13 + 16);
  assert.equal(await page.$$eval('.map-static .map-turf.war', (nodes) => nodes.length), 1);
  assert.deepEqual(await page.$$eval('.map-static .map-zone', (nodes) => nodes.map((node) => [node.tagName, node.getAttribute('stroke')])),
    [['polygon', '#ff463c'], ['circle', '#5ef6ff']]);
  assert.deepEqual(page.errors, []);
  await still(page);
  await shot(page, 'map-open');
  await closePage(page);
});

test('the card shows each kind of item with its texts and buttons', async () => {
  const page = await openPage(env.browser, env.server);
  await openMap(page);
  const cases = [
    ['home:7', { kind: 'Сдаётся', name: 'Студия у залива', info: 'Окна на залив. €$ 12 500 в сутки', buttons: ['Проложить маршрут', 'Закрыть'] }],
    ['home:1', { kind: 'Моё жильё', name: 'Мегабашня H8', info: 'Квартира 1205', buttons: ['Проложить маршрут', 'Закрыть'] }],
    ['home:2', { kind: 'Есть ключи', name: 'Лофт на Джиге', info: 'Ключи от хозяйки', buttons: ['Проложить маршрут', 'Закрыть'] }],
    ['call:14', { kind: 'Вызовы и напарники', name: 'Вызов полиции №14, принят вами', info: 'Стрельба у бара', buttons: ['Проложить маршрут', 'Закрыть'] }],
    ['call:15', { kind: 'Вызовы и напарники', name: 'Вызов медиков №15', info: 'Плохо с сердцем', buttons: ['Проложить маршрут', 'Закрыть'] }],
    ['down:8', { kind: 'Без сознания', name: 'Ли Вэй', info: null, buttons: ['Проложить маршрут', 'Закрыть'] }],
    ['unit:0', { kind: 'Напарник на смене', name: 'Марко', info: null, buttons: ['Закрыть'] }],
    ['car:0', { kind: 'Моя машина', name: 'Моя машина, Quadra', info: null, buttons: ['Проложить маршрут', 'Закрыть'] }],
    ['shop:4', { kind: 'Оружие', name: 'Оружейная Ромы', info: null, buttons: ['Проложить маршрут', 'Закрыть'] }],
  ];
  for (const [key, expected] of cases) {
    await clickPin(page, key);
    const card = await cardTexts(page);
    const where = await page.evaluate((k) => window.MapApp.state.items.find((entry) => entry.key === k), key);
    const metres = Math.hypot(where.x - ME.x, where.y - ME.y);
    const distance = (metres < 1000 ? Math.round(metres / 10) * 10 + ' м' : '') + ' от вас';
    assert.deepEqual(card, { shown: true, distance, ...expected }, key);
    assert.equal(await page.$eval(`.map-pin[data-key="${key}"]`, (node) => node.classList.contains('selected')), true);
    await page.click('.map-card-dismiss');
    assert.equal((await cardTexts(page)).shown, false, 'closed by ' + key);
  }
  // The territory at war, from its pin in its own category.
  await page.click('.map-filter[data-key="turf"]');
  await clickPin(page, 'turf:1');
  const turf = await cardTexts(page);
  assert.equal(turf.kind, 'Территория');
  assert.equal(turf.info, 'Держит: Тигриные когти. Идёт захват. Ночной рынок');
  await still(page);
  await shot(page, 'map-card');
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('filters count their items, dim the pins of other categories and show territories only in theirs', async () => {
  const page = await openPage(env.browser, env.server);
  await openMap(page);
  const rows = () => page.$$eval('.map-filter', (nodes) => nodes.map((node) => [node.dataset.key,
    node.querySelector('.map-filter-name').textContent, node.querySelector('.map-filter-count').textContent,
    node.classList.contains('empty'), node.classList.contains('picked')]));
  assert.deepEqual(await rows(), [
    ['all', 'Все места', '15', false, true],
    ['service', 'Службы', '1', false, false],
    ['shop', 'Магазины и услуги', '3', false, false],
    ['car', 'Транспорт и заправки', '2', false, false],
    ['home', 'Жильё', '3', false, false],
    ['turf', 'Территории', '1', false, false],
    ['work', 'Работа и прочее', '1', false, false],
    ['duty', 'Вызовы и напарники', '4', false, false],
  ]);
  assert.equal((await pinBox(page, 'turf:1')).shown, false, 'territory pins only in their category');
  assert.equal((await pinBox(page, 'place:3')).opacity, 1);

  await page.click('.map-filter[data-key="home"]');
  assert.equal((await rows())[4][4], true);
  assert.equal((await pinBox(page, 'place:3')).opacity, 0.28);
  assert.equal((await pinBox(page, 'call:14')).opacity, 0.28);
  assert.equal((await pinBox(page, 'home:2')).opacity, 1);
  await page.click('.map-filter[data-key="turf"]');
  assert.equal((await pinBox(page, 'turf:1')).shown, true);
  assert.equal((await pinBox(page, 'home:2')).opacity, 0.28);

  // Off duty without calls, downed players or partners there is no duty row; on duty it shows, marked empty.
  await emit(page, 'map:live', { cars: [], calls: [], down: [], units: [], duty: false });
  assert.deepEqual((await rows()).map((row) => row[0]), ['all', 'service', 'shop', 'car', 'home', 'turf', 'work']);
  await emit(page, 'map:live', { duty: true });
  assert.deepEqual((await rows()).at(-1), ['duty', 'Вызовы и напарники', '0', true, false]);
  await emit(page, 'map:data', { places: [{ id: 1, c: 'bank', n: 'Банк', x: 0, y: 0, z: 0 }] });
  assert.deepEqual((await rows()).filter((row) => row[3]).map((row) => row[0]), ['service', 'car', 'home', 'turf', 'work', 'duty']);

  // Territory labels show from zoom 0.34.
  await emit(page, 'map:data', DATA);
  const label = () => page.$eval('.map-turf-label', (node) => ({ text: node.textContent, shown: !node.hidden }));
  assert.deepEqual(await label(), { text: 'Кабуки', shown: true });
  await page.evaluate(() => window.MapApp.focusOn(100, -50, 0.33));
  assert.deepEqual(await label(), { text: 'Кабуки', shown: false });
  await page.evaluate(() => window.MapApp.focusOn(100, -50, 0.34));
  assert.deepEqual(await label(), { text: 'Кабуки', shown: true });
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('pins more than 30 px off screen hide', async () => {
  const page = await openPage(env.browser, env.server);
  await openMap(page, { data: { places: [{ id: 1, c: 'bank', n: 'Банк', x: 0, y: 0, z: 0 }] }, live: {} });
  // Put the pin at a chosen screen x by centring the view beside it.
  const shownAt = async (screenX) => {
    await page.evaluate((sx) => {
      const p = window.MapApp.worldToMap(0, 0);
      const centre = window.MapApp.mapToWorld(p.x - (sx - 960) / 2, p.y);
      window.MapApp.focusOn(centre.x, centre.y, 2);
    }, screenX);
    return (await pinBox(page, 'place:1')).shown;
  };
  assert.deepEqual([await shownAt(-29), await shownAt(-31), await shownAt(1949), await shownAt(1951), await shownAt(500)],
    [true, false, true, false, true]);
  await closePage(page);
});

test('pins and labels off screen through a zoom come back at their place with their look; a drag moves them with the map', async () => {
  const page = await openPage(env.browser, env.server);
  await openMap(page);
  const keys = [['place:3', DATA.places[0]], ['home:7', DATA.homes[2]], ['call:15', LIVE.calls[1]]];
  // Far away, so that every pin and the label hide; there the wheel zooms in and a pin is picked.
  await page.evaluate(() => window.MapApp.focusOn(2500, 3500));
  for (const [key] of keys) assert.equal((await pinBox(page, key)).shown, false, key + ' hides');
  await page.mouse.move(960, 540);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction(() => window.MapApp.state.view.zoom !== 1.1, null, { polling: 20 });
  const zoom = (await viewOf(page)).zoom;
  await page.evaluate(() => window.MapApp.select('place:3'));
  await page.evaluate(({ x, y }) => window.MapApp.focusOn(x, y), ME);
  for (const [key, where] of keys) {
    const at = await pinBox(page, key);
    const expected = screenOf(where, ME, zoom);
    assert.equal(at.shown, true, key + ' shows');
    near(at.x, expected.x, 0.6, key + ' x');
    near(at.y, expected.y, 0.6, key + ' y');
  }
  const picked = await page.$eval('.map-pin[data-key="place:3"]', (node) => getComputedStyle(node).backgroundColor);
  assert.equal(picked, 'rgb(239, 233, 220)', 'the pick made off screen shows');
  const label = await page.$eval('.map-turf-label', (node) => node.getBoundingClientRect().toJSON());
  const turf = screenOf(DATA.turf[0], ME, zoom);
  near(label.left + label.width / 2, turf.x, 0.6, 'label x');
  near(label.top + label.height / 2, turf.y, 0.6, 'label y');

  const before = await pinBox(page, 'home:7');
  await page.mouse.move(1000, 600);
  await page.mouse.down();
  await page.mouse.move(1100, 650);
  await page.mouse.move(1130, 570);
  await page.mouse.up();
  const after = await pinBox(page, 'home:7');
  near(after.x - before.x, 130, 0.6, 'dragged x');
  near(after.y - before.y, -30, 0.6, 'dragged y');
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('the search lists at most six nearest matches or says nothing was found; a pick centres on it', async () => {
  const page = await openPage(env.browser, env.server);
  const bars = Array.from({ length: 8 }, (_, index) => ({ id: 100 + index, c: 'bar', n: 'Бар №' + index, x: ME.x + 100 * (8 - index), y: ME.y, z: 0 }));
  await openMap(page, { data: { places: bars }, live: {} });
  const results = () => page.$$eval('.map-result', (nodes) => nodes.map((node) => node.querySelector('.map-result-name')?.textContent ?? node.textContent));
  await page.fill('.map-search-input', 'бар');
  assert.deepEqual(await results(), ['Бар №7', 'Бар №6', 'Бар №5', 'Бар №4', 'Бар №3', 'Бар №2']);
  assert.deepEqual(await page.$$eval('.map-result-distance', (nodes) => nodes.slice(0, 2).map((node) => node.textContent)), ['100 м', '200 м']);
  await page.fill('.map-search-input', 'Казино');
  assert.deepEqual(await results(), ['Ничего не найдено']);
  assert.equal(await page.$eval('.map-search-input', (node) => node.maxLength), 40);
  await page.fill('.map-search-input', 'БАР №2');
  await page.click('.map-result');
  const view = await viewOf(page);
  const target = toPicture(bars[2].x, bars[2].y);
  assert.equal(view.zoom, 1.4);
  near(view.x, target.x, 1e-6, 'centred x');
  near(view.y, target.y, 1e-6, 'centred y');
  assert.equal((await cardTexts(page)).name, 'Бар №2');
  assert.equal(await page.$eval('.map-search-input', (node) => node.value), '');
  assert.equal(await page.$eval('.map-results', (node) => node.hidden), true);
  await closePage(page);
});

test('the card stands 30 px beside its pin and stays 20 px inside the screen', async () => {
  const page = await openPage(env.browser, env.server);
  await openMap(page, { data: { places: [{ id: 1, c: 'bank', n: 'Банк', x: 0, y: 0, z: 0 }] }, live: {} });
  const cardAt = async (screenX, screenY) => {
    await page.evaluate(([sx, sy]) => {
      const p = window.MapApp.worldToMap(0, 0);
      const centre = window.MapApp.mapToWorld(p.x - (sx - 960), p.y - (sy - 540));
      window.MapApp.focusOn(centre.x, centre.y, 1);
      window.MapApp.select('place:1');
    }, [screenX, screenY]);
    return page.$eval('.map-card', (node) => node.getBoundingClientRect().toJSON());
  };
  const middle = await cardAt(800, 500);
  assert.deepEqual([middle.left, Math.round(middle.top + middle.height / 2)], [830, 500]);
  const corner = await cardAt(1905, 8);
  assert.deepEqual([corner.left, corner.top], [1905 - 30 - corner.width, 20]);
  const bottom = await cardAt(10, 1075);
  assert.deepEqual([bottom.left, bottom.bottom], [40, 1060]);
  await closePage(page);
});

test('a route goes to the game with the name cleaned, shows the plate and the line, and can be taken back', async () => {
  const page = await openPage(env.browser, env.server);
  await openMap(page);
  await sent(page, { clear: true });
  await clickPin(page, 'place:11');
  await page.click('.map-card-route');
  assert.deepEqual(await sent(page, { clear: true }), ['map:route|-200|150|8|11|Бар  Посмертие  VIP ']);
  assert.equal(await page.textContent('.map-plate-name'), 'Маршрут: Бар "Посмертие"|VIP\\');
  assert.equal(await page.textContent('.map-plate-distance'), '360 м');
  assert.equal(await page.textContent('.map-card-route'), 'Убрать маршрут');
  const line = await page.$eval('.map-route-line', (node) => ['x1', 'y1', 'x2', 'y2'].map((name) => Number(node.getAttribute(name)))
    .concat(node.getAttribute('visibility')));
  const end = screenOf(DATA.places[1], ME, 1.1);
  assert.deepEqual(line.slice(0, 4).map(Math.round), [960, 540, Math.round(end.x), Math.round(end.y)]);
  assert.equal(line[4], 'visible');
  assert.equal(await page.$eval('.map-route-line', (node) => getComputedStyle(node).strokeDasharray), '10px, 8px');
  await still(page);
  await shot(page, 'map-route');

  // A home is no place: its id does not travel.
  await page.click('.map-card-dismiss');
  await clickPin(page, 'unit:0');
  assert.deepEqual((await cardTexts(page)).buttons, ['Закрыть']);
  await page.click('.map-card-dismiss');
  await clickPin(page, 'home:2');
  await page.click('.map-card-route');
  assert.deepEqual(await sent(page, { clear: true }), ['map:route|-100|-100|10|0|Лофт на Джиге']);
  await page.click('.map-card-route');
  assert.deepEqual(await sent(page, { clear: true }), ['map:unroute|']);
  assert.equal(await page.$eval('.map-plate', (node) => node.hidden), true);
  assert.equal(await page.$eval('.map-route-line', (node) => node.getAttribute('visibility')), 'hidden');

  // A route the game kept shows again on the next open, and its target's card offers to drop it.
  await emit(page, 'map:open', { me: ME, route: { key: 'saved', name: 'Лофт на Джиге', x: -100, y: -100 } });
  assert.equal(await page.textContent('.map-plate-name'), 'Маршрут: Лофт на Джиге');
  await clickPin(page, 'home:2');
  assert.equal(await page.textContent('.map-card-route'), 'Убрать маршрут');
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('a drag over 5 px pans, a click sets the own point, the wheel and the buttons zoom', async () => {
  const page = await openPage(env.browser, env.server);
  await openMap(page);
  await sent(page, { clear: true });
  const start = await viewOf(page);
  await page.mouse.move(1000, 600);
  await page.mouse.down();
  await page.mouse.move(1003, 604);
  assert.deepEqual(await viewOf(page), start, 'five pixels do not move the map');
  await page.mouse.move(1100, 650);
  await page.mouse.up();
  const panned = await viewOf(page);
  near(panned.x, start.x - 100 / 1.1, 1e-6, 'panned x');
  near(panned.y, start.y - 50 / 1.1, 1e-6, 'panned y');
  assert.equal(await page.evaluate(() => window.MapApp.state.point), null, 'a drag sets no point');

  await page.mouse.click(1000, 600);
  const picked = await page.evaluate(() => {
    const view = window.MapApp.state.view;
    const p = { x: view.x + (1000 - 960) / view.zoom, y: view.y + (600 - 540) / view.zoom };
    return window.MapApp.mapToWorld(p.x, p.y);
  });
  const card = await cardTexts(page);
  assert.deepEqual(card, { shown: true, kind: 'Своя точка', name: `Точка ${Math.round(picked.x)}, ${Math.round(picked.y)}`,
    distance: card.distance, info: null, buttons: ['Проложить маршрут', 'Убрать точку'] });
  const point = await pinBox(page, 'point');
  near(point.x, 1000, 1, 'the point pin where the click was');
  near(point.y, 600, 1, 'the point pin where the click was');
  await page.click('.map-card-route');
  assert.deepEqual(await sent(page, { clear: true }), [`map:route|${Math.round(picked.x)}|${Math.round(picked.y)}||0|Точка ${Math.round(picked.x)}, ${Math.round(picked.y)}`]);
  // With a pin picked, a click on the map only drops the pick.
  await page.mouse.click(700, 800);
  assert.equal((await cardTexts(page)).shown, false);
  assert.equal(await page.evaluate(() => window.MapApp.state.point.name), `Точка ${Math.round(picked.x)}, ${Math.round(picked.y)}`);
  await clickPin(page, 'point');
  await page.click('.map-card-dismiss');
  assert.equal(await page.$$eval('.map-pin[data-key="point"]', (nodes) => nodes.length), 0);

  // The wheel zooms by 1.2 around the cursor.
  const before = await viewOf(page);
  const under = (view) => ({ x: view.x + (400 - 960) / view.zoom, y: view.y + (300 - 540) / view.zoom });
  await page.mouse.move(400, 300);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction((zoom) => window.MapApp.state.view.zoom !== zoom, before.zoom, { polling: 20 });
  const wheeled = await viewOf(page);
  near(wheeled.zoom, before.zoom * 1.2, 1e-9, 'wheel in');
  near(under(wheeled).x, under(before).x, 1e-6, 'the point under the cursor stays');
  near(under(wheeled).y, under(before).y, 1e-6, 'the point under the cursor stays');
  await page.mouse.wheel(0, 100);
  await page.waitForFunction((zoom) => window.MapApp.state.view.zoom !== zoom, wheeled.zoom, { polling: 20 });
  near((await viewOf(page)).zoom, before.zoom, 1e-9, 'wheel out');

  await page.click('.map-zoom-in');
  near((await viewOf(page)).zoom, before.zoom * 1.4, 1e-9, 'button in');
  await page.click('.map-zoom-out');
  await page.click('.map-zoom-out');
  near((await viewOf(page)).zoom, before.zoom / 1.4, 1e-9, 'button out');
  await page.click('.map-to-me');
  const mine = await viewOf(page);
  const centre = toPicture(ME.x, ME.y);
  assert.deepEqual([mine.zoom, Math.round(mine.x * 1000), Math.round(mine.y * 1000)], [1.2, Math.round(centre.x * 1000), Math.round(centre.y * 1000)]);
  // The view stops at its bounds.
  for (let turn = 0; turn < 30; turn += 1) await page.click('.map-zoom-out');
  assert.equal((await viewOf(page)).zoom, 0.22);
  await page.evaluate(() => window.MapApp.focusOn(99999, -99999, 1));
  const far = await page.evaluate(() => { const v = window.MapApp.state.view; return window.MapApp.mapToWorld(v.x, v.y); });
  assert.deepEqual([Math.round(far.x), Math.round(far.y)], [3200, -3600]);
  assert.deepEqual(await sent(page), []);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('Escape empties the search, then closes with "map:close"; M closes unless typing; the game closes it silently', async () => {
  const page = await openPage(env.browser, env.server);
  await openMap(page);
  await sent(page, { clear: true });
  await page.fill('.map-search-input', 'бар');
  await page.keyboard.press('m');
  assert.equal(await page.$eval('.map-search-input', (node) => node.value), 'барm', 'M is typed into the search');
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('.map-search-input', (node) => node.value), '');
  assert.equal(await page.evaluate(() => window.UI.isOpen('map')), true);
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.UI.isOpen('map')), false);
  assert.deepEqual(await sent(page, { clear: true }), ['map:close|', '__focus|false']);

  await openMap(page);
  await sent(page, { clear: true });
  await page.keyboard.press('m');
  assert.equal(await page.evaluate(() => window.UI.isOpen('map')), false);
  assert.deepEqual(await sent(page, { clear: true }), ['map:close|', '__focus|false']);

  await openMap(page);
  await sent(page, { clear: true });
  await emit(page, 'map:close', {});
  assert.equal(await page.evaluate(() => window.UI.isOpen('map')), false);
  assert.deepEqual(await sent(page, { clear: true }), ['__focus|false']);
  // A closed map ignores its keys.
  await page.keyboard.press('Escape');
  assert.deepEqual(await sent(page), []);

  // Opening again starts clean: no pick, no search, all categories.
  await openMap(page);
  await page.click('.map-filter[data-key="home"]');
  await clickPin(page, 'home:1');
  await page.fill('.map-search-input', 'лофт');
  await emit(page, 'map:open', { me: ME, route: null });
  const fresh = await page.evaluate(() => ({ category: window.MapApp.state.category, selected: window.MapApp.state.selected,
    query: document.querySelector('.map-search-input').value }));
  assert.deepEqual(fresh, { category: 'all', selected: null, query: '' });
  await closePage(page);
});

test('"map:me" moves the arrow and the place line; without a territory it names the position', async () => {
  const page = await openPage(env.browser, env.server);
  await openMap(page);
  await emit(page, 'map:me', { x: 1500.4, y: -20.6, z: 3, fx: 0, fy: -1 });
  assert.equal(await page.textContent('.map-place'), 'Вы здесь: 1500, -21');
  near(Math.abs(await page.$eval('.map-me', turnOf)), Math.PI, 1e-4, 'the arrow turns south');
  await emit(page, 'map:open', { me: null, route: null });
  assert.equal(await page.textContent('.map-place'), 'Найт-Сити');
  assert.equal(await page.$eval('.map-me', (node) => node.hidden), true);
  await closePage(page);
});

test('markup in server texts shows as text', async () => {
  const page = await openPage(env.browser, env.server);
  const markup = (tag) => `<img src=x class="${tag}"><b>${tag}</b>`;
  await openMap(page, {
    data: {
      places: [{ id: 1, c: 'bar', n: markup('place'), x: 0, y: 0, z: 0 }],
      homes: [{ id: 2, st: 'free', n: markup('home'), d: markup('desc'), x: 10, y: 0, z: 0, rent: 1 }],
      turf: [{ id: 3, n: markup('turf'), on: markup('holder'), d: markup('turfd'), x: 0, y: 0, r: 50 }],
    },
    live: { calls: [{ id: 4, k: 'police', t: markup('call'), x: 20, y: 0, z: 0 }], units: [{ n: markup('unit'), x: 30, y: 0 }] },
    me: { x: 0, y: 0, z: 0, fx: 0, fy: 1 },
  });
  const shown = [];
  for (const key of ['place:1', 'home:2', 'call:4', 'unit:0']) {
    await page.evaluate((k) => window.MapApp.select(k), key);
    const card = await cardTexts(page);
    shown.push(card.name, card.info);
  }
  await page.click('.map-filter[data-key="turf"]');
  await page.evaluate(() => window.MapApp.select('turf:3'));
  const turf = await cardTexts(page);
  shown.push(turf.name, turf.info, await page.textContent('.map-turf-label'), await page.textContent('.map-place'));
  await page.fill('.map-search-input', '<b>');
  shown.push(...await page.$$eval('.map-result-name', (nodes) => nodes.map((node) => node.textContent)));
  assert.deepEqual(shown, [
    markup('place'), null, markup('home'), markup('desc') + '. €$ 1 в сутки', 'Вызов полиции №4', markup('call'), markup('unit'), null,
    markup('turf'), 'Держит: ' + markup('holder') + '. ' + markup('turfd'), markup('turf'), 'Вы в районе: ' + markup('turf'),
    markup('place'), markup('turf'), markup('home'), markup('unit'),
  ]);
  assert.equal(await page.$$eval('.map-app b, .map-app img:not(.map-picture)', (nodes) => nodes.length), 0);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('on a 2560x1440 window the stage scales and pointer input follows the scale', async () => {
  const page = await openPage(env.browser, env.server, { viewport: { width: 2560, height: 1440 } });
  await openMap(page);
  const start = await viewOf(page);
  // The player stands in the middle of the window, pins keep their stage size times the scale.
  const arrow = await page.$eval('.map-me', (node) => node.getBoundingClientRect().toJSON());
  near(arrow.left + arrow.width / 2, 1280, 0.6, 'arrow x');
  near(arrow.top + arrow.height / 2, 720, 0.6, 'arrow y');
  near((await pinBox(page, 'place:3')).width, 48, 0.1, 'a 36 px pin at the scale 4/3');
  const police = screenOf(DATA.places[0], ME, 1.1);
  const at = await pinBox(page, 'place:3');
  near(at.x, police.x * 4 / 3, 0.8, 'pin x in window pixels');
  near(at.y, police.y * 4 / 3, 0.8, 'pin y in window pixels');

  await page.mouse.move(1400, 800);
  await page.mouse.down();
  await page.mouse.move(1532, 866);
  await page.mouse.up();
  const panned = await viewOf(page);
  near(panned.x, start.x - 99 / 1.1, 1e-6, 'panned by the stage distance x');
  near(panned.y, start.y - 49.5 / 1.1, 1e-6, 'panned by the stage distance y');
  await page.mouse.click(1280, 720);
  const centre = await page.evaluate(() => {
    const view = window.MapApp.state.view;
    return window.MapApp.mapToWorld(view.x, view.y);
  });
  assert.equal(await page.evaluate(() => window.MapApp.state.point.name), `Точка ${Math.round(centre.x)}, ${Math.round(centre.y)}`);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});
