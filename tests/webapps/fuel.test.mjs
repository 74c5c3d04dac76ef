// The fuel station in the page, driven through one page: the kinds, the amount and its limits,
// the price and the button's states, the lock after a request, the server's answers, and closing.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();
let page;


// A 50 l tank at 34.6 %: 17.3 l in it, 32.7 l missing.
const window_ = (extra = {}) => ({
  station: 'Заправка на Кабуки', car: 'Quadra Type-66', plate: 'NC-7', percent: 34.6, tank: 50, need: 'petrol',
  kinds: [
    { id: 'petrol', name: 'Бензин', price: 2.35, note: '' },
    { id: 'diesel', name: 'Дизель', price: 1.5, note: 'Для грузовиков' },
  ],
  cash: 40, bank: 5000, ...extra,
});

const text = (selector) => page.textContent(selector);
const disabled = (selector) => page.isDisabled(selector);
const kinds = () => page.$$eval('.fuel-kind', (nodes) => nodes.map((node) =>
  [node.dataset.kind, node.disabled, node.classList.contains('active'), node.textContent]));

async function open(data) {
  await emit(page, 'fuel:open', data);
  await sent(page, { clear: true });
}

// One page for the file, driven from state to state.
describe('the fuel page', () => {
  before(async () => {
    page = await openPage(env.browser, env.server);
  });
  after(async () => {
    await closePage(page);
  });

  test('the window shows the car and its tank, with only the needed kind offered and chosen', async () => {
    await open(window_());
    assert.equal(await page.evaluate(() => window.UI.isOpen('fuel')), true);
    assert.equal(await text('.fuel-title'), 'Заправка');
    assert.equal(await text('.fuel-station'), 'Заправка на Кабуки');
    assert.equal(await text('.fuel-cash'), 'Наличные: €$ 40');
    assert.equal(await text('.fuel-bank'), 'На счёте: €$ 5 000');
    assert.equal(await text('.fuel-car'), 'Quadra Type-66');
    assert.equal(await text('.fuel-plate'), 'NC-7');
    assert.equal(await text('.fuel-now'), '17,3 л, 34,6%');
    assert.equal(await text('.fuel-tank'), '50,0 л');
    assert.deepEqual(await kinds(), [
      ['petrol', false, true, 'Бензин€$ 2.35 за литр'],
      ['diesel', true, false, 'Дизель€$ 1.5 за литрДля грузовиковНе подходит для этой машины'],
    ]);
    assert.equal(await text('.fuel-buy'), 'Заправить');
    assert.equal(await disabled('.fuel-buy'), true, 'no amount yet');
  });

  test('the slider reaches the missing litres, "Полный бак" fills them, and the cost is rounded up', async () => {
    assert.equal(await page.getAttribute('.fuel-slider', 'max'), '33');
    await page.click('.fuel-full');
    assert.equal(await text('.fuel-amount'), '32,7 л');
    assert.equal(await page.inputValue('.fuel-slider'), '33', 'the top position is the missing amount');
    assert.equal(await text('.fuel-after'), '50,0 л');
    assert.equal(await text('.fuel-cost'), '€$ 77', '32.7 × 2.35 = 76.845');
    await page.fill('.fuel-slider', '12');
    assert.equal(await text('.fuel-amount'), '12,0 л');
    await page.fill('.fuel-slider', '33');
    assert.equal(await text('.fuel-amount'), '32,7 л');
    assert.equal(await disabled('.fuel-plus'), true, 'never past the missing amount');
    await page.click('.fuel-minus');
    assert.equal(await text('.fuel-amount'), '32,0 л', 'to the next lower whole litre');
    await page.click('.fuel-q10');
    await page.click('.fuel-minus');
    await page.click('.fuel-plus');
    await page.click('.fuel-plus');
    assert.equal(await text('.fuel-amount'), '11,0 л');
    assert.equal(await text('.fuel-cost'), '€$ 26', '11 × 2.35 = 25.85');
    assert.equal(await disabled('.fuel-q20'), false);
    await shot(page, 'fuel');
  });

  test('the chosen purse short of money blocks the button', async () => {
    await page.click('.fuel-full');
    await page.click('.fuel-purse[data-purse="cash"]');
    assert.equal(await text('.fuel-buy'), 'Недостаточно денег');
    assert.equal(await disabled('.fuel-buy'), true);
    await page.click('.fuel-purse[data-purse="bank"]');
    assert.equal(await text('.fuel-buy'), 'Заправить');
    assert.equal(await disabled('.fuel-buy'), false);
  });

  test('a request sends litres, purse and kind, then the button rests for 1.5 s', async () => {
    await page.click('.fuel-buy');
    assert.deepEqual(await sent(page, { clear: true }), ['fuel:buy|32.7|bank|petrol']);
    assert.equal(await disabled('.fuel-buy'), true);
    await page.click('.fuel-buy', { force: true });
    await page.clock.runFor(1400);
    assert.equal(await disabled('.fuel-buy'), true);
    assert.deepEqual(await sent(page), [], 'nothing while it rests');
    await page.clock.runFor(150);
    assert.equal(await disabled('.fuel-buy'), false);
  });

  test('the server\'s answers: "fuel:done" in green with the new fill, "fuel:msg" in red, as text', async () => {
    await emit(page, 'fuel:done', { percent: 100, liters: 32.7, cost: 77, cash: 40, bank: 4923 });
    assert.equal(await text('.fuel-msg'), 'Заправлено 32,7 л за €$ 77');
    assert.equal(await page.$eval('.fuel-msg', (node) => node.classList.contains('ok')), true);
    assert.equal(await text('.fuel-bank'), 'На счёте: €$ 4 923');
    assert.equal(await text('.fuel-amount'), '0,0 л');
    assert.equal(await text('.fuel-buy'), 'Бак полон');
    assert.equal(await disabled('.fuel-buy'), true);
    assert.equal(await disabled('.fuel-full'), true);
    await emit(page, 'fuel:msg', { text: '<b>Колонка</b> занята' });
    assert.equal(await text('.fuel-msg'), '<b>Колонка</b> занята');
    assert.equal(await page.$$eval('.fuel-msg b', (nodes) => nodes.length), 0);
    assert.equal(await page.$eval('.fuel-msg', (node) => node.classList.contains('ok')), false);
  });

  test('"20 л" is off when less is missing, and a window without money or plate says less', async () => {
    await open(window_({ percent: 70, plate: '', car: '', cash: undefined, bank: undefined, station: '<i>Ночь</i>' }));
    assert.equal(await text('.fuel-msg'), '', 'a new window starts clean');
    assert.equal(await disabled('.fuel-q10'), false);
    assert.equal(await disabled('.fuel-q20'), true, '15 l missing');
    await page.click('.fuel-full');
    assert.equal(await text('.fuel-amount'), '15,0 л');
    assert.equal(await text('.fuel-car'), 'Машина');
    assert.equal(await page.isVisible('.fuel-plate'), false);
    assert.equal(await page.isVisible('.fuel-wallet'), false);
    assert.equal(await text('.fuel-station'), '<i>Ночь</i>');
    assert.equal(await disabled('.fuel-buy'), false, 'without known money the server decides');
  });

  test('Escape closes with "fuel:close"; the game\'s close sends nothing back', async () => {
    await page.keyboard.press('Escape');
    assert.deepEqual(await sent(page, { clear: true }), ['fuel:close|', '__focus|false']);
    assert.equal(await page.evaluate(() => window.UI.isOpen('fuel')), false);
    await open(window_());
    await emit(page, 'fuel:close', {});
    assert.equal(await page.evaluate(() => window.UI.isOpen('fuel')), false);
    assert.deepEqual(await sent(page), ['__focus|false']);
    assert.deepEqual(page.errors, []);
  });
});
