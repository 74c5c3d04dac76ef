// The dealership page, one page driven through its states: categories and search, the card's
// affordability and purses, swatches, the drag that turns the car and the wheel, Escape, and
// outside text shown as text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

const car = (rec, name, price, cat, maker, extra = {}) => ({
  rec, name, price, cat, maker, layout: 'Задний привод', years: '2070', paint: true,
  speed: 0.6, accel: 0.4, handling: 0.7, braking: 0.02, speedText: '190 км/ч', accelText: '150 л.с.', ...extra,
});
const COLORS = [['18,18,20', 'Чёрный'], ['230,230,228', 'Белый'], ['150,20,25', 'Красный'], ['240,200,40', 'Жёлтый'],
  ['30,70,160', 'Синий'], ['20,120,80', 'Зелёный'], ['120,125,130', 'Графит'], ['250,110,30', 'Оранжевый'],
  ['110,40,150', 'Фиолетовый'], ['60,220,235', 'Бирюзовый']];
const CARS = [
  car('Vehicle.v_a', 'Archer Hella', 20000, 'economy', 'Archer'),
  car('Vehicle.v_b', 'Makigai MaiMai', 15000, 'economy', 'Makigai'),
  car('Vehicle.v_q', 'Type-66', 95000, 'sport', 'Quadra', { paint: false }),
  car('Vehicle.v_k', '<img src=x onerror="window.__bad=1">Kusanagi', 30000, 'moto', 'Yaiba'),
];
const CATS = [['economy', 'Эконом'], ['sport', 'Спорт'], ['moto', 'Мото']];
const catalog = (extra = {}) => ({ cash: 25000, bank: 50000, cats: CATS, colors: COLORS, cars: CARS, ...extra });

// The one page of the file: opened by the first test, closed by the last.
let page;

const rows = () => page.$$eval('.dealer-row', (nodes) => nodes.map((node) =>
  [node.querySelector('.dealer-row-name').textContent, node.classList.contains('dim')]));
const tabs = () => page.$$eval('.dealer-tab', (nodes) => nodes.map((node) => node.textContent));
const isOpen = () => page.evaluate(() => window.UI.isOpen('dealer'));
const buttons = () => page.$$eval('.dealer-buttons button', (nodes) => nodes.map((node) => [node.textContent, node.disabled]));

// What the page told the game since the last look, without the frame's own lines.
const told = async () => (await sent(page, { clear: true })).filter((line) => line.startsWith('dealer:'));

async function open(data = catalog()) {
  await emit(page, 'dealer:open', data);
  return told();
}

test('opening chooses the first car of the first category; rows dearer than both purses are dimmed', async () => {
  page = await openPage(env.browser, env.server);
  assert.deepEqual(await open(), ['dealer:select|Vehicle.v_a|']);
  assert.equal(await isOpen(), true);
  assert.deepEqual(await tabs(), ['Эконом', 'Спорт', 'Мото']);
  assert.deepEqual(await rows(), [['Archer Hella', false], ['Makigai MaiMai', false]]);
  assert.equal(await page.textContent('.dealer-count'), 'Моделей: 2');
  assert.equal(await page.textContent('.dealer-card-line'), 'Archer · Эконом · Задний привод · 2070');
  assert.deepEqual(await page.$$eval('.dealer-bar-label', (nodes) => nodes.map((node) => node.textContent)),
    ['Скорость', 'Ускорение', 'Торможение', 'Управление']);
  assert.deepEqual(await page.$$eval('.dealer-bar-fill', (nodes) => nodes.map((node) => node.style.width)), ['60%', '40%', '5%', '70%'],
    'a bar shows at least 5 %');
  assert.equal(await page.textContent('.dealer-afford'), 'Хватает наличных');
  assert.deepEqual(await buttons(), [['Наличными', false], ['Картой', false], ['Тест-драйв 60 с', false]]);
  await shot(page, 'dealer');

  await page.click('.dealer-tab >> text=Спорт');
  assert.deepEqual(await told(), ['dealer:select|Vehicle.v_q|']);
  assert.deepEqual(await rows(), [['Type-66', true]]);
  assert.equal(await page.textContent('.dealer-afford'), 'Не хватает €$ 45 000');
  assert.deepEqual(await buttons(), [['Наличными', true], ['Картой', true], ['Тест-драйв 60 с', false]]);
  assert.equal(await page.textContent('.dealer-paint-name'), 'Заводская окраска, перекраска для модели недоступна');

  await page.click('.dealer-tab >> text=Мото');
  assert.deepEqual(await told(), ['dealer:select|Vehicle.v_k|']);
  assert.equal(await page.textContent('.dealer-afford'), 'Хватает на карте, наличных не хватает €$ 5 000');
  assert.deepEqual(await buttons(), [['Наличными', true], ['Картой', false], ['Тест-драйв 60 с', false]]);
  assert.equal(await page.textContent('.dealer-card-name'), '<img src=x onerror="window.__bad=1">Kusanagi', 'markup shown as text');
  assert.equal(await page.evaluate(() => window.__bad), undefined);
  await page.click('.dealer-test');
  assert.deepEqual(await told(), ['dealer:test|Vehicle.v_k']);

  await emit(page, 'dealer:wallet', { cash: 40000, bank: 0 });
  assert.equal(await page.textContent('.dealer-afford'), 'Хватает наличных');
  assert.deepEqual(await page.$$eval('.dealer-purse-value', (nodes) => nodes.map((node) => node.textContent)), ['€$ 40 000', '€$ 0']);
});

test('reopening keeps the category; one category shows no tabs; no catalog reads "Каталог загружается"', async () => {
  await emit(page, 'dealer:close', '{}');
  assert.equal(await isOpen(), false);
  assert.deepEqual(await told(), [], 'closed by the game: nothing sent back');
  assert.deepEqual(await open(), ['dealer:select|Vehicle.v_k|'], 'the moto category is kept');
  assert.deepEqual(await open(catalog({ cats: [['economy', 'Эконом']], cars: CARS.slice(0, 2) })), ['dealer:select|Vehicle.v_a|']);
  assert.deepEqual(await tabs(), []);
  await open(catalog({ cats: [], cars: [] }));
  assert.equal(await page.textContent('.dealer-empty'), 'Каталог загружается');
  assert.equal(await page.textContent('.dealer-none'), 'Выберите машину в списке');
  await open(catalog({ cats: [], cars: CARS.slice(2, 3) }));
  assert.deepEqual(await rows(), [['Type-66', true]], 'without categories the first car\'s is taken');
});

test('the search finds names and makers in every category; Escape clears it first, then closes', async () => {
  await open();
  const cases = [['quadra', ['Type-66']], ['HELLA', ['Archer Hella']], ['a', ['Archer Hella', 'Makigai MaiMai', 'Type-66', '<img src=x onerror="window.__bad=1">Kusanagi']]];
  for (const [needle, names] of cases) {
    await page.fill('.dealer-search', needle);
    assert.deepEqual((await rows()).map((row) => row[0]), names, needle);
  }
  await page.fill('.dealer-search', 'zzz');
  assert.equal(await page.textContent('.dealer-empty'), 'Ничего не найдено');
  assert.equal(await page.getAttribute('.dealer-search', 'maxlength'), '40');
  await page.keyboard.press('Escape');
  assert.equal(await page.inputValue('.dealer-search'), '');
  assert.equal(await isOpen(), true);
  await page.keyboard.press('Escape');
  assert.equal(await isOpen(), false);
  assert.deepEqual((await told()).filter((line) => line.startsWith('dealer:close')), ['dealer:close|']);
});

test('a swatch toggles its colour and goes with the purchase', async () => {
  await open();
  await page.click('.dealer-tab >> text=Эконом');
  assert.deepEqual(await told(), ['dealer:select|Vehicle.v_a|']);
  await page.click('.dealer-swatch >> nth=2');
  assert.deepEqual(await told(), ['dealer:select|Vehicle.v_a|150,20,25']);
  assert.equal(await page.textContent('.dealer-paint-name'), 'Красный');
  await page.click('.dealer-cash');
  assert.deepEqual(await told(), ['dealer:buy|Vehicle.v_a|cash|150,20,25']);
  await page.click('.dealer-swatch >> nth=2');
  assert.deepEqual(await told(), ['dealer:select|Vehicle.v_a|']);
  assert.equal(await page.textContent('.dealer-paint-name'), 'Заводской');
  await page.click('.dealer-bank');
  assert.deepEqual(await told(), ['dealer:buy|Vehicle.v_a|bank|']);
});

test('a drag holds the car and turns it at most every 40 ms; the wheel zooms', async () => {
  await open();
  await page.mouse.move(960, 500);
  await page.mouse.down();
  assert.deepEqual(await told(), ['dealer:hold|1']);
  await page.mouse.move(970, 500);
  assert.deepEqual(await told(), ['dealer:turn|5.00']);
  await page.mouse.move(980, 500);
  await page.mouse.move(976, 500);
  assert.deepEqual(await told(), [], 'within 40 ms of the last turn');
  await page.clock.runFor(40);
  await page.mouse.move(977, 500);
  assert.deepEqual(await told(), ['dealer:turn|3.50']);
  await page.mouse.move(970, 500);
  await page.mouse.up();
  assert.deepEqual(await told(), ['dealer:turn|-3.50', 'dealer:hold|0']);
  await page.mouse.wheel(0, 100);
  await page.mouse.wheel(0, -100);
  assert.deepEqual(await told(), ['dealer:zoom|1', 'dealer:zoom|-1']);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});
