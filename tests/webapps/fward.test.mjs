// The faction wardrobe in the page: the slot column and the tiles for each state of an item, what
// clicks, saving and the duty button send, the 400 ms pause after a command, and closing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

const item = (id, name, slot, st, extra = {}) => ({ id, name, slot, area: slot.split(':')[0], min: 1, minName: 'Рядовой', st, ...extra });
const ITEMS = [
  item('Items.Helmet', 'Шлем', 'Head:0', 1),
  item('Items.Cap', 'Кепка', 'Head:1', 2, { min: 4, minName: 'Лейтенант' }),
  item('Items.Jacket', 'Куртка', 'OuterChest:0', 3),
  item('Items.Pants', 'Брюки', 'Legs:0', 4),
  item('Items.Boots', 'Ботинки', 'Feet:0', 0),
];
const list = (extra = {}) => ({
  fid: 'police', faction: 'Полиция', rank: 'Сержант', rankN: 3, locker: true, gov: true, ok: true, msg: '',
  items: ITEMS, sets: [{ name: 'Смена', n: 3 }], last: 1, ...extra,
});

const slots = (page) => page.$$eval('.fward-slot', (nodes) => nodes.map((node) =>
  [node.querySelector('.fward-slot-name').textContent, node.querySelector('.fward-slot-line').textContent, node.disabled]));
const tiles = (page) => page.$$eval('.fward-tile', (nodes) => nodes.map((node) =>
  [node.querySelector('.fward-tile-name').textContent, node.querySelector('.fward-tile-state').textContent, node.disabled]));
const isOpen = (page) => page.evaluate(() => window.UI.isOpen('fward'));

async function opened(data = list()) {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'fward:open', data);
  await sent(page, { clear: true });
  return page;
}

test('the slot column tells each slot\'s item and state, and the tiles each item\'s state', async () => {
  const page = await opened();
  assert.equal(await isOpen(page), true);
  assert.equal(await page.textContent('.fward-title'), 'Шкафчик');
  assert.equal(await page.textContent('.fward-faction'), 'Полиция');
  assert.equal(await page.textContent('.fward-rank'), 'Ранг: Сержант');
  assert.deepEqual(await slots(page), [
    ['Все вещи', 'В шкафчике: 5', false],
    ['Голова', 'Шлем', false],
    ['Лицо', 'Нет вещей', true],
    ['Куртка и броня', 'Надевается: Куртка', false],
    ['Верх', 'Нет вещей', true],
    ['Низ', 'Не наделось: Брюки', false],
    ['Обувь', 'Не надето', false],
    ['Костюм целиком', 'Нет вещей', true],
  ]);
  assert.deepEqual(await tiles(page), [
    ['Шлем', 'Надето', false],
    ['Кепка', 'С ранга «Лейтенант»', true],
    ['Куртка', 'Надевается', false],
    ['Брюки', 'Не наделось, нажмите, чтобы сдать', false],
    ['Ботинки', 'Надеть', false],
  ]);
  await page.click('.fward-slot >> nth=1');
  assert.deepEqual(await tiles(page), [['Шлем', 'Надето', false], ['Кепка', 'С ранга «Лейтенант»', true]]);
  assert.deepEqual(await sent(page), [], 'choosing a slot is the page\'s own');
  assert.equal(await page.textContent('.fward-duty'), 'Сойти со смены');
  assert.equal(await page.isVisible('.fward-last'), true);
  assert.deepEqual(await page.$$eval('.fward-chip-wear', (nodes) => nodes.map((node) => node.textContent)), ['Смена3']);
  const board = await page.evaluate(() => {
    const box = document.querySelector('.fward-board').getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, bottom: window.innerHeight - box.bottom };
  });
  assert.deepEqual(board, { left: 64, top: 64, width: 780, bottom: 64 });
  await shot(page, 'fward');
  await closePage(page);
});

test('a worn, pending or failed tile sends "off" with its slot key, any other "wear" with its id', async () => {
  const page = await opened();
  const cases = [[0, 'off Head:0'], [2, 'off OuterChest:0'], [3, 'off Legs:0'], [4, 'wear Items.Boots']];
  for (const [index, command] of cases) {
    await page.click(`.fward-tile >> nth=${index}`);
    assert.deepEqual(await sent(page, { clear: true }), ['fward:cmd|' + command]);
    await page.clock.runFor(400);
  }
  await page.click('.fward-tile >> nth=1', { force: true });
  assert.deepEqual(await sent(page), [], 'a locked item');
  await closePage(page);
});

test('after a command the page sends nothing for 400 ms, or until the next list', async () => {
  const page = await opened();
  await page.click('.fward-rank-set');
  await page.click('.fward-last');
  await page.clock.runFor(399);
  await page.click('.fward-civil');
  assert.deepEqual(await sent(page, { clear: true }), ['fward:cmd|rank']);
  await page.clock.runFor(1);
  await page.click('.fward-civil');
  assert.deepEqual(await sent(page, { clear: true }), ['fward:cmd|civil']);

  await emit(page, 'fward:data', list());
  await page.click('.fward-chip-wear');
  assert.deepEqual(await sent(page, { clear: true }), ['fward:cmd|set Смена']);
  await emit(page, 'fward:data', list());
  await page.click('.fward-chip-del');
  assert.deepEqual(await sent(page, { clear: true }), ['fward:cmd|del Смена']);
  await closePage(page);
});

test('saving sends the typed name with bars and tildes as blanks, trimmed', async () => {
  const page = await opened();
  assert.equal(await page.getAttribute('.fward-name', 'placeholder'), 'Название комплекта');
  assert.equal(await page.getAttribute('.fward-name', 'maxlength'), '24');
  for (const [typed, command] of [['a|b', 'save a b'], ['  ~Ночь~ ', 'save Ночь']]) {
    await page.fill('.fward-name', typed);
    await page.click('.fward-save-button');
    assert.deepEqual(await sent(page, { clear: true }), ['fward:cmd|' + command]);
    await page.clock.runFor(400);
  }
  await emit(page, 'fward:data', list({ items: [item('Items.Boots', 'Ботинки', 'Feet:0', 0)], sets: [], last: 0 }));
  assert.equal(await page.isDisabled('.fward-save-button'), true, 'nothing worn to save');
  assert.equal(await page.isDisabled('.fward-civil'), true, 'nothing worn to hand in');
  assert.equal(await page.isVisible('.fward-last'), false, 'no last shift');
  assert.equal(await page.textContent('.fward-note'), 'Наденьте вещи и сохраните их как комплект, чтобы переодеваться одной кнопкой');
  await closePage(page);
});

test('the duty button follows the faction and sends "fward:duty"; Escape closes with "fward:close"', async () => {
  const page = await opened(list({ gov: false }));
  assert.equal(await page.textContent('.fward-duty'), 'Сдать форму и уйти');
  await page.click('.fward-duty');
  assert.deepEqual(await sent(page, { clear: true }), ['fward:duty|']);

  await emit(page, 'fward:data', list({ locker: false }));
  assert.equal(await page.isVisible('.fward-duty'), false, 'no duty button away from a locker');
  await page.keyboard.press('Escape');
  assert.deepEqual(await sent(page, { clear: true }), ['fward:close|', '__focus|false']);
  assert.equal(await isOpen(page), false);

  await emit(page, 'fward:open', list());
  await sent(page, { clear: true });
  await emit(page, 'fward:close', {});
  assert.equal(await isOpen(page), false);
  assert.deepEqual(await sent(page), ['__focus|false'], 'the game\'s close sends nothing back');
  await closePage(page);
});

test('the message is green when ok, and a wardrobe without items says so', async () => {
  const page = await opened(list({ items: [], ok: false, msg: 'Выдано, но на персонаже не появилось: Шлем' }));
  assert.equal(await page.textContent('.fward-empty'), 'Для вашей фракции форма пока не назначена');
  assert.equal(await page.textContent('.fward-msg'), 'Выдано, но на персонаже не появилось: Шлем');
  assert.equal(await page.$eval('.fward-msg', (node) => node.classList.contains('ok')), false);
  await emit(page, 'fward:data', list({ msg: 'Готово' }));
  assert.equal(await page.$eval('.fward-msg', (node) => node.classList.contains('ok')), true);
  await closePage(page);
});

test('names with markup are shown as text', async () => {
  const markup = '<img src=x id=bad><b>Шлем</b>';
  const page = await opened(list({ faction: '<b>Банда</b>', items: [item('Items.Helmet', markup, 'Head:0', 1)], sets: [{ name: markup, n: 1 }] }));
  assert.equal(await page.textContent('.fward-faction'), '<b>Банда</b>');
  assert.deepEqual(await tiles(page), [[markup, 'Надето', false]]);
  assert.equal(await page.textContent('.fward-chip-name'), markup);
  assert.equal(await page.$$eval('.fward-app b, #bad', (found) => found.length), 0);
  await page.click('.fward-chip-wear');
  assert.deepEqual(await sent(page), ['fward:cmd|set ' + markup]);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});
