// The inventory in the page: what "inv:open" draws, the weight texts and rarity tints, drags
// (refused ones with their toast and nothing sent, the pocket move shown at once), the edge
// scroll, double, right and Shift clicks, the card, tabs, "Старый вид", the keys, the game's
// own events and the preview page with its parameters.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

const stack = (uid, extra) => ({
  uid, id: 'Items.Test' + uid, name: 'Предмет ' + uid, qty: 1, kg: 0.5, q: 'Common', type: 'Хлам', cat: 'junk', area: '',
  backpack: false, section: 'pockets', pos: -1, slot: '', desc: '', ...extra,
});

// Pockets 4,5 of 10 kg, a backpack, a trunk of 12 stacks (a scroll's worth), quick slots 1, 2, 4.
function openData(extra = {}) {
  const items = [
    stack(1, { name: 'Юнити', cat: 'weapon', q: 'Rare', kg: 1.5, pos: 0, type: 'Пистолет' }),
    stack(2, { name: 'Катана', cat: 'melee', q: 'EpicPlus', kg: 2, pos: 1 }),
    stack(3, { name: 'Консервы', cat: 'food', qty: 4, kg: 1.2, pos: 3, q: 'Uncommon' }),
    stack(4, { name: 'Газировка', cat: 'drink', qty: 2, kg: 0.6, pos: 4, q: 'Legendary' }),
    stack(5, { name: 'Куртка', cat: 'clothing', area: 'OuterChest', section: 'equip', slot: 'OuterChest:0', q: 'Iconic' }),
    stack(6, { name: 'Рюкзак', cat: 'clothing', backpack: true, section: 'equip', slot: 'Backpack:0' }),
    stack(7, { name: 'Кепка', cat: 'clothing', area: 'Head', section: 'backpack', pos: 7 }),
    stack(8, { name: 'Патроны', cat: 'ammo', qty: 60, kg: 0.6, section: 'backpack', pos: 0 }),
  ];
  const contItems = Array.from({ length: 40 }, (_, index) => stack(100 + index, { name: 'Хлам ' + index, pos: index }));
  contItems.push(stack(200, { name: 'Пиво', cat: 'drink', qty: 6, kg: 3, pos: 0 }));
  return {
    tab: 'trunk', cash: 1234567, preview: false, who: ['Vantorel RP', 'Night City', 'Кайто Мацуда', 'ID 4F2A'],
    pockets: { kg: 4.5, max: 10 }, backpack: { kg: 1.1, max: 25 }, totalKg: 12.44, carryKg: 40, quick: [1, 2, 0, 3, 0],
    items, cont: { kind: 'trunk', title: 'Багажник', kg: 23, max: 60, ro: false, items: contItems }, ...extra,
  };
}

const isOpen = (page) => page.evaluate(() => window.UI.isOpen('inventory'));
const cellSel = (zone, index) => `.inv-board .inv-cell[data-zone="${zone}"][data-index="${index}"]`;
const uidIn = (page, zone, index) => page.$eval(cellSel(zone, index), (node) => node.dataset.uid || '');
const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((node) => node.textContent));
const toastText = (page) => page.$eval('.inv-toast', (node) => (node.hidden ? '' : node.textContent));

async function centre(page, selector) {
  const box = await page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Presses on one cell, moves past the drag distance and lets go over the other.
async function drag(page, from, to) {
  const a = await centre(page, from);
  const b = await centre(page, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x + 8, a.y, { steps: 2 });
  await page.mouse.move(b.x, b.y, { steps: 2 });
  await page.mouse.up();
}

async function opened(data = openData()) {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'inv:open', data);
  await sent(page, { clear: true });
  return page;
}

test('a full data set opens on four columns with every text', async () => {
  const page = await opened();
  assert.equal(await isOpen(page), true);
  assert.equal(await page.textContent('.inv-title'), 'Инвентарь');
  assert.equal(await page.textContent('.inv-who'), 'Кайто Мацуда · ID 4F2A');
  assert.deepEqual(await texts(page, '.inv-column-title'), ['Надето', 'Оружие']);
  assert.deepEqual(await texts(page, '.inv-caption'), ['Наличные', 'Быстрый доступ', 'Карманы', 'Рюкзак']);
  assert.deepEqual(await texts(page, '.inv-worn .inv-cell-label'),
    ['Очки и маска', 'Голова', 'Броня', 'Верх', 'Футболка', 'Часы', 'Низ', 'Сумка', 'Рюкзак', 'Обувь']);
  assert.deepEqual(await texts(page, '.inv-weapons .inv-cell-label'), ['Основное', 'Второе', 'Третье']);
  assert.deepEqual(await texts(page, '.inv-quick .inv-cell-label'), ['1', '2', '3', '4', '5']);
  assert.deepEqual(await texts(page, '.inv-tab'), ['Земля', 'Багажник', 'Шкаф', 'Игрок']);
  assert.deepEqual(await texts(page, '.inv-tab.active'), ['Багажник']);
  assert.deepEqual(await texts(page, '.inv-header button'), ['Старый вид', 'Закрыть']);
  assert.equal(await page.textContent('.inv-cash-value'), '1 234 567');
  assert.equal(await page.textContent('.inv-cont-title'), 'Багажник');
  assert.equal(await page.isVisible('.inv-cont-ro'), false);
  assert.equal(await page.textContent('.inv-cont-load'), '23 из 60 кг');
  assert.equal(await page.isVisible('.inv-backpack-note'), false);

  const geometry = await page.evaluate(() => {
    const board = document.querySelector('.inv-board').getBoundingClientRect();
    const box = (selector) => {
      const rect = document.querySelector(selector).getBoundingClientRect();
      return [Math.round(rect.left - board.left), Math.round(rect.width)];
    };
    const count = (selector) => document.querySelectorAll(selector).length;
    const rows = (selector) => new Set(Array.from(document.querySelectorAll(selector)).map((node) => Math.round(node.getBoundingClientRect().top))).size;
    return {
      board: [Math.round(board.left), Math.round(board.top), Math.round(board.width), Math.round(board.height)],
      columns: ['.inv-worn-column', '.inv-weapon-column', '.inv-bag-column', '.inv-near-column'].map(box),
      cells: [count('.inv-worn .inv-cell[data-zone]'), count('.inv-weapons .inv-cell'), count('.inv-quick .inv-cell'),
        count('.inv-pockets .inv-cell'), count('.inv-backpack .inv-cell'), count('.inv-cont .inv-cell')],
      pocketRows: rows('.inv-pockets .inv-cell'), contRows: rows('.inv-cont .inv-cell'),
      wornCell: box('.inv-worn .inv-cell')[1], bagCell: box('.inv-pockets .inv-cell')[1],
      smallWeapon: document.querySelectorAll('.inv-weapons .inv-cell')[2].getBoundingClientRect().height <
        document.querySelectorAll('.inv-weapons .inv-cell')[0].getBoundingClientRect().height,
    };
  });
  assert.deepEqual(geometry.board, [0, 0, 1920, 1080]);
  const left = geometry.columns[0][0];
  assert.deepEqual(geometry.columns, [[left, 400], [left + 456, 420], [left + 932, 452], [left + 1440, 268]]);
  assert.deepEqual(geometry.cells, [10, 3, 5, 14, 49, 63]);
  assert.equal(geometry.pocketRows, 3, '14 pocket cells in rows of five');
  assert.equal(geometry.contRows, 21, '63 container cells in rows of three');
  assert.deepEqual([geometry.wornCell, geometry.bagCell, geometry.smallWeapon], [124, 84, true]);

  // Pockets by position, worn by slot, quick slots by uid (1 to 3 also in the weapon cells), the
  // container by position or the first free cell.
  assert.deepEqual([await uidIn(page, 'pockets', 0), await uidIn(page, 'pockets', 2), await uidIn(page, 'pockets', 3)], ['1', '', '3']);
  assert.deepEqual([await uidIn(page, 'backpack', 7), await uidIn(page, 'equip', 'OuterChest:0'), await uidIn(page, 'equip', 'Head:0')], ['7', '5', '']);
  assert.deepEqual(await page.$$eval('.inv-weapons .inv-cell', (nodes) => nodes.map((node) => node.dataset.uid || '')), ['1', '2', '']);
  assert.deepEqual(await page.$$eval('.inv-quick .inv-cell', (nodes) => nodes.map((node) => node.dataset.uid || '')), ['1', '2', '', '3', '']);
  assert.deepEqual([await uidIn(page, 'cont', 0), await uidIn(page, 'cont', 40)], ['100', '200']);
  assert.deepEqual(await texts(page, cellSel('pockets', 3) + ' .inv-qty'), ['4']);
  assert.deepEqual(await texts(page, cellSel('pockets', 0) + ' .inv-qty'), [], 'one shows no quantity');
  assert.deepEqual(page.errors, []);
  await shot(page, 'inventory');
  await closePage(page);
});

test('weights read with one decimal and a comma, red when over', async () => {
  const page = await opened();
  assert.equal(await page.textContent('.inv-pockets-load'), '4 из 14 · 4,5 из 10 кг');
  assert.equal(await page.textContent('.inv-backpack-load'), '2 из 49 · 1,1 из 25 кг');
  assert.equal(await page.textContent('.inv-weight-text'), '12,4из 40 кг');
  const over = (selector) => page.$eval(selector, (node) => node.classList.contains('over'));
  assert.deepEqual([await over('.inv-pockets-load'), await over('.inv-weight')], [false, false]);
  const red = await page.$eval('.inv-pockets-load', (node) => getComputedStyle(node).color);

  await emit(page, 'inv:update', { pockets: { kg: 10.25, max: 10 }, totalKg: 41, carryKg: 40 });
  assert.equal(await page.textContent('.inv-pockets-load'), '4 из 14 · 10,3 из 10 кг');
  assert.deepEqual([await over('.inv-pockets-load'), await over('.inv-weight')], [true, true]);
  assert.equal(await page.$eval('.inv-pockets-load', (node) => getComputedStyle(node).color), 'rgb(255, 157, 138)');
  assert.notEqual(red, 'rgb(255, 157, 138)');
  assert.equal(await page.$eval('.inv-bar-fill', (node) => node.style.width), '100%');
  await closePage(page);
});

test('stacks are tinted by rarity and the card shows its dot', async () => {
  const page = await opened();
  const tint = (zone, index) => page.$eval(cellSel(zone, index), (node) => getComputedStyle(node).backgroundColor);
  const cases = [
    ['pockets', 0, 'rgba(185, 140, 255, 0.28)', 'rgb(185, 140, 255)', 'Редкий'],
    ['pockets', 1, 'rgba(255, 122, 200, 0.28)', 'rgb(255, 122, 200)', 'Эпический'],
    ['pockets', 3, 'rgba(90, 162, 255, 0.26)', 'rgb(90, 162, 255)', 'Необычный'],
    ['pockets', 4, 'rgba(255, 162, 74, 0.3)', 'rgb(255, 162, 74)', 'Легендарный'],
    ['equip', 'OuterChest:0', 'rgba(255, 216, 74, 0.3)', 'rgb(255, 216, 74)', 'Культовый'],
    ['backpack', 7, 'rgba(14, 16, 20, 0.66)', 'rgb(185, 182, 174)', 'Обычный'],
  ];
  for (const [zone, index, background, dot, label] of cases) {
    assert.equal(await tint(zone, index), background, label);
    await page.click(cellSel(zone, index), { button: 'right' });
    assert.equal(await page.$eval('.inv-card-dot', (node) => getComputedStyle(node).backgroundColor), dot, label);
    assert.equal(await page.textContent('.inv-card-rarity'), label);
  }
  assert.equal(await tint('pockets', 2), 'rgba(14, 16, 20, 0.3)', 'an empty cell is darker');
  await closePage(page);
});

test('refused drops show their reason for 2.6 s and send nothing', async () => {
  const readOnly = { kind: 'stash', title: 'Шкаф', kg: 0, max: 60, ro: true, items: [stack(300, { pos: 0 })] };
  const cases = [
    ['a weapon on quick slot 4', openData(), cellSel('pockets', 0), cellSel('quick', 3), 'Слоты 4 и 5 для расходников'],
    ['food on quick slot 1', openData(), cellSel('pockets', 3), '.inv-weapons .inv-cell[data-index="0"]', 'Слоты 1-3 для оружия'],
    ['a weapon on the head', openData(), cellSel('pockets', 0), cellSel('equip', 'Head:0'), 'Сюда этот предмет не надеть'],
    ['a container stack on a worn slot', openData(), cellSel('cont', 0), cellSel('equip', 'Head:0'), 'Сначала переложите в инвентарь'],
    ['into a read-only container', openData({ cont: readOnly }), cellSel('pockets', 0), cellSel('cont', 5), 'Контейнер только для просмотра'],
    ['with no container open', openData({ cont: { kind: 'none', title: 'Поиск...', kg: 0, max: 0, ro: true, items: [] } }),
      cellSel('pockets', 0), '.inv-cont-empty', 'Контейнер не открыт'],
    ['into the backpack without one', openData({ backpack: { kg: 0, max: 0 } }), cellSel('pockets', 0), '.inv-backpack-note', 'Нет рюкзака'],
    ['too heavy for the pockets', openData({ pockets: { kg: 9.8, max: 10 } }), cellSel('backpack', 7), cellSel('pockets', 2), 'Не хватает места по весу'],
  ];
  const page = await opened();
  for (const [name, data, from, to, reason] of cases) {
    await emit(page, 'inv:open', data);
    await sent(page, { clear: true });
    await drag(page, from, to);
    assert.equal(await toastText(page), reason, name);
    assert.deepEqual(await sent(page), [], name + ': nothing sent');
    await page.clock.runFor(2599);
    assert.equal(await toastText(page), reason, name + ': still shown');
    await page.clock.runFor(1);
    assert.equal(await toastText(page), '', name + ': gone after 2.6 s');
  }
  await closePage(page);
});

test('during a drag every cell is marked as a possible or impossible target', async () => {
  const page = await opened(openData({ backpack: { kg: 0, max: 0 }, cont: { kind: 'none', title: 'Поиск...', kg: 0, max: 0, ro: true, items: [] } }));
  assert.equal(await page.isVisible('.inv-backpack-note'), true);
  assert.equal(await page.textContent('.inv-backpack-note'), 'Наденьте рюкзак, чтобы открыть отделение');
  assert.equal(await page.textContent('.inv-cont-empty'), 'Поиск...');
  const marks = (selector) => page.$eval(selector, (node) => (node.classList.contains('can') ? 'can' : '') + (node.classList.contains('cannot') ? 'cannot' : ''));
  const a = await centre(page, cellSel('pockets', 0));
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x + 10, a.y);
  const cases = [
    [cellSel('quick', 3), 'cannot'], [cellSel('quick', 4), 'cannot'], [cellSel('quick', 2), 'can'], [cellSel('pockets', 2), 'can'],
    [cellSel('equip', 'Head:0'), 'cannot'], ['.inv-cont-empty', 'cannot'], ['.inv-backpack-note', 'cannot'], [cellSel('pockets', 0), ''],
  ];
  for (const [selector, expected] of cases) assert.equal(await marks(selector), expected, selector);
  await page.mouse.up();
  assert.equal(await page.$$eval('.inv-cell.can, .inv-cell.cannot', (nodes) => nodes.length), 0, 'marks go with the drag');

  await emit(page, 'inv:update', { cont: { kind: 'none', title: '', kg: 0, max: 0, ro: true, items: [] } });
  assert.equal(await page.textContent('.inv-cont-empty'), 'Рядом ничего нет');
  await closePage(page);
});

test('a pocket move shows at once, is sent and the next update puts the stack back', async () => {
  const page = await opened();
  await drag(page, cellSel('pockets', 0), cellSel('pockets', 8));
  assert.deepEqual(await sent(page, { clear: true }), ['inv:move|1|pockets|pockets|0|8']);
  assert.deepEqual([await uidIn(page, 'pockets', 0), await uidIn(page, 'pockets', 8)], ['', '1'], 'shown before the game answers');

  await emit(page, 'inv:update', { items: openData().items });
  assert.deepEqual([await uidIn(page, 'pockets', 0), await uidIn(page, 'pockets', 8)], ['1', ''], 'the game said no');

  // Onto a filled cell, or into another section: sent, and drawn only when the game answers.
  await drag(page, cellSel('pockets', 0), cellSel('pockets', 1));
  await drag(page, cellSel('pockets', 3), cellSel('backpack', 2));
  await drag(page, cellSel('cont', 1), cellSel('pockets', 6));
  await drag(page, cellSel('pockets', 4), cellSel('cont', 20));
  assert.deepEqual(await sent(page, { clear: true }), ['inv:move|1|pockets|pockets|0|1', 'inv:move|3|pockets|backpack|0|2',
    'inv:move|101|cont|pockets|0|6', 'inv:move|4|pockets|cont|0|20']);
  assert.deepEqual([await uidIn(page, 'pockets', 0), await uidIn(page, 'pockets', 3), await uidIn(page, 'pockets', 6)], ['1', '3', '']);

  await drag(page, cellSel('pockets', 3), cellSel('quick', 4));
  await drag(page, cellSel('quick', 3), cellSel('quick', 4));
  await drag(page, cellSel('quick', 3), cellSel('pockets', 9));
  await drag(page, cellSel('backpack', 7), cellSel('equip', 'Head:0'));
  assert.deepEqual(await sent(page, { clear: true }), ['inv:quick|4|3', 'inv:quick|4|3', 'inv:quick|3|0', 'inv:quick|3|0', 'inv:equip|7|Head:0']);
  await closePage(page);
});

test('a press becomes a drag only after 6 px; a press alone opens and closes the card', async () => {
  const page = await opened();
  const a = await centre(page, cellSel('pockets', 0));
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x + 3, a.y + 4 - 0.01);
  assert.equal(await page.isVisible('.inv-ghost'), false, 'under 6 px');
  await page.mouse.up();
  assert.equal(await page.isVisible('.inv-card'), true, 'a press opens the card');
  assert.equal(await page.textContent('.inv-card-name'), 'Юнити');
  await page.click(cellSel('pockets', 0));
  assert.equal(await page.isVisible('.inv-card'), false, 'and closes it');

  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x + 6, a.y);
  assert.equal(await page.isVisible('.inv-ghost'), true, 'at 6 px');
  await page.mouse.move(a.x + 6, 5);
  await page.mouse.up();
  assert.equal(await page.isVisible('.inv-card'), false, 'a drag opens no card');
  assert.equal(await page.isVisible('.inv-ghost'), false);
  assert.deepEqual(await sent(page), [], 'let go over no cell: nothing');
  await closePage(page);
});

test('a drag near the top or bottom of a scroll area scrolls it 10 px every 16 ms', async () => {
  const page = await opened();
  const area = await page.locator('.inv-cont-scroll').boundingBox();
  const scrollTop = () => page.$eval('.inv-cont-scroll', (node) => node.scrollTop);
  const a = await centre(page, cellSel('pockets', 0));
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(area.x + 40, area.y + area.height - 30, { steps: 3 });
  await page.clock.runFor(160);
  assert.equal(await scrollTop(), 100, 'ten steps down');
  await page.mouse.move(area.x + 40, area.y + area.height / 2);
  await page.clock.runFor(160);
  assert.equal(await scrollTop(), 100, 'the middle does not scroll');
  await page.mouse.move(area.x + 40, area.y + area.height - 41);
  await page.clock.runFor(160);
  assert.equal(await scrollTop(), 100, 'outside the 40 px band');
  await page.mouse.move(area.x + 40, area.y + 20);
  await page.clock.runFor(48);
  assert.equal(await scrollTop(), 70, 'three steps up');
  await page.mouse.up();
  await page.clock.runFor(160);
  assert.equal(await scrollTop(), 70, 'stops with the drag');
  await closePage(page);
});

test('double click, right click and Shift with right click', async () => {
  const page = await opened();
  const cases = [
    [cellSel('cont', 0), 'inv:move|100|cont|pockets|0|-1'],
    [cellSel('pockets', 3), 'inv:use|3'],
    [cellSel('equip', 'OuterChest:0'), 'inv:unequip|5'],
    [cellSel('backpack', 7), 'inv:equip|7|'],
    [cellSel('pockets', 1), 'inv:equip|2|'],
  ];
  for (const [selector, line] of cases) {
    await page.dblclick(selector);
    assert.deepEqual(await sent(page, { clear: true }), [line], selector);
    assert.equal(await page.isVisible('.inv-card'), false);
  }
  await page.click(cellSel('pockets', 4), { button: 'right' });
  assert.equal(await page.isVisible('.inv-card'), true);
  assert.equal(await page.textContent('.inv-card-name'), 'Газировка');
  await page.click(cellSel('backpack', 0), { button: 'right', modifiers: ['Shift'] });
  await page.click(cellSel('cont', 40), { button: 'right', modifiers: ['Shift'] });
  await page.click(cellSel('pockets', 0), { button: 'right', modifiers: ['Shift'] });
  assert.deepEqual(await sent(page, { clear: true }), ['inv:split|8|30', 'inv:move|200|cont|pockets|3|-1'], 'one cannot be split');

  await emit(page, 'inv:update', { cont: { kind: 'stash', title: 'Шкаф', kg: 3, max: 60, ro: true, items: [stack(500, { qty: 4, pos: 0 })] } });
  await page.dblclick(cellSel('cont', 0));
  assert.equal(await toastText(page), 'Контейнер только для просмотра');
  await page.click(cellSel('cont', 0), { button: 'right', modifiers: ['Shift'] });
  assert.deepEqual(await sent(page), [], 'nothing is taken from a read-only container');
  await closePage(page);
});

test('the card: its place, texts, slider and buttons, amounts on the second press', async () => {
  const page = await opened();
  await page.click(cellSel('backpack', 0), { button: 'right' });
  const card = () => page.evaluate(() => {
    const node = document.querySelector('.inv-card');
    const rect = node.getBoundingClientRect();
    const slider = node.querySelector('.inv-slider');
    return {
      box: [Math.round(rect.left), Math.round(rect.width)],
      buttons: Array.from(node.querySelectorAll('.inv-card-action')).filter((b) => !b.hidden).map((b) => b.textContent),
      slider: slider.closest('.inv-card-amount').hidden ? null : [slider.min, slider.max, slider.value],
      weight: node.querySelector('.inv-card-weight').textContent,
    };
  });
  const cellLeft = (selector) => page.$eval(selector, (node) => Math.round(node.getBoundingClientRect().left));
  const ammo = await card();
  assert.deepEqual(ammo.box, [await cellLeft(cellSel('backpack', 0)) - 10 - 300, 300], 'to the left of a bag cell');
  assert.deepEqual(ammo.buttons, ['Разделить', 'Передать', 'Выбросить']);
  assert.deepEqual(ammo.slider, ['1', '60', '30']);
  assert.equal(ammo.weight, '0,6 кг · 60 шт.');

  await page.click('.inv-card-action >> text=Выбросить');
  assert.deepEqual((await card()).buttons, ['Выбросить'], 'the slider alone with its button');
  assert.deepEqual(await sent(page), []);
  await page.$eval('.inv-slider', (node) => {
    node.value = '12';
    node.dispatchEvent(new Event('input'));
  });
  assert.equal(await page.textContent('.inv-slider-value'), '12');
  await page.click('.inv-card-action >> text=Выбросить');
  assert.deepEqual(await sent(page, { clear: true }), ['inv:drop|8|backpack|12']);
  assert.equal(await page.isVisible('.inv-card'), false);

  // A split of the whole stack is no split.
  await page.click(cellSel('backpack', 0), { button: 'right' });
  await page.click('.inv-card-action >> text=Разделить');
  await page.$eval('.inv-slider', (node) => { node.value = '60'; });
  await page.click('.inv-card-action >> text=Разделить');
  assert.deepEqual(await sent(page, { clear: true }), []);

  await page.click(cellSel('equip', 'OuterChest:0'), { button: 'right' });
  const jacket = await card();
  assert.equal(jacket.box[0], await cellLeft(cellSel('equip', 'OuterChest:0')) + 124 + 10, 'to the right of a worn cell');
  assert.deepEqual([jacket.buttons, jacket.slider], [['Снять', 'Передать'], null]);
  await page.click('.inv-card-action >> text=Передать');
  assert.deepEqual(await sent(page, { clear: true }), ['inv:give|5|1'], 'one is given at once');

  await page.click(cellSel('cont', 40), { button: 'right' });
  assert.deepEqual((await card()).buttons, ['Взять', 'Взять часть']);
  await page.click('.inv-card-action >> text=Взять часть');
  await page.click('.inv-card-action >> text=Взять часть');
  assert.deepEqual(await sent(page, { clear: true }), ['inv:move|200|cont|pockets|3|-1']);

  await page.click(cellSel('pockets', 3), { button: 'right' });
  await page.click('.inv-card-action >> text=Съесть');
  assert.deepEqual(await sent(page, { clear: true }), ['inv:use|3']);

  // Escape closes the card first, then the app.
  await page.click(cellSel('pockets', 3), { button: 'right' });
  await page.keyboard.press('Escape');
  assert.deepEqual([await page.isVisible('.inv-card'), await isOpen(page)], [false, true]);
  await closePage(page);
});

test('tabs show the search placeholder and send "inv:tab"; "Старый вид" closes silently', async () => {
  const page = await opened();
  await page.click('.inv-tab >> text=Шкаф');
  assert.deepEqual(await sent(page, { clear: true }), ['inv:tab|stash']);
  assert.deepEqual(await texts(page, '.inv-tab.active'), ['Шкаф']);
  assert.equal(await page.textContent('.inv-cont-empty'), 'Поиск...');
  assert.equal(await page.$$eval('.inv-cont .inv-cell', (nodes) => nodes.length), 0);
  await page.click('.inv-tab >> text=Игрок');
  assert.deepEqual(await sent(page, { clear: true }), ['inv:tab|player']);

  await emit(page, 'inv:update', { cont: { kind: 'player:near', title: 'Джеки', kg: 2, max: 30, ro: true, items: [stack(400, { pos: 0 })] } });
  assert.equal(await page.textContent('.inv-cont-title'), 'Джеки');
  assert.equal(await page.isVisible('.inv-cont-ro'), true);
  assert.equal(await page.textContent('.inv-cont-ro'), 'только просмотр');

  await page.click('text=Старый вид');
  assert.deepEqual(await sent(page, { clear: true }), ['inv:classic|', '__focus|false']);
  assert.equal(await isOpen(page), false);
  await closePage(page);
});

test('Escape, "Закрыть" and I close with "inv:close", I not within 300 ms of opening nor repeated', async () => {
  const page = await opened();
  await page.clock.runFor(299);
  await page.keyboard.press('KeyI');
  assert.equal(await isOpen(page), true, 'within 300 ms');
  await page.clock.runFor(1);
  await page.keyboard.down('KeyI');
  await page.keyboard.down('KeyI');
  await page.keyboard.up('KeyI');
  assert.deepEqual(await sent(page, { clear: true }), ['inv:close|', '__focus|false'], 'the first press closes; the repeat finds it closed');
  assert.equal(await isOpen(page), false);

  await emit(page, 'inv:open', openData());
  await page.clock.runFor(400);
  await sent(page, { clear: true });
  await page.evaluate(() => document.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyI', key: 'i', repeat: true })));
  assert.equal(await isOpen(page), true, 'a held key does not close');
  await page.keyboard.press('Escape');
  assert.deepEqual(await sent(page, { clear: true }), ['inv:close|', '__focus|false']);

  await emit(page, 'inv:open', openData());
  await sent(page, { clear: true });
  await page.click('.inv-close');
  assert.deepEqual(await sent(page, { clear: true }), ['inv:close|', '__focus|false']);
  await closePage(page);
});

test('the game\'s events: open again updates, update replaces its keys, a message toasts, close is silent', async () => {
  const page = await opened();
  await page.clock.runFor(100);
  await emit(page, 'inv:open', openData({ cash: 5 }));
  assert.equal(await page.textContent('.inv-cash-value'), '5');
  await page.clock.runFor(250);
  await page.keyboard.press('KeyI');
  assert.equal(await isOpen(page), false, 'an open while open keeps the first opening\'s time');

  await emit(page, 'inv:open', openData());
  await emit(page, 'inv:update', { cash: 77 });
  assert.equal(await page.textContent('.inv-cash-value'), '77');
  assert.equal(await uidIn(page, 'pockets', 0), '1', 'keys it lacks stay');
  await emit(page, 'inv:msg', '"Не хватает места"');
  assert.equal(await toastText(page), 'Не хватает места');
  await sent(page, { clear: true });
  await emit(page, 'inv:close', {});
  assert.equal(await isOpen(page), false);
  assert.deepEqual(await sent(page), ['__focus|false'], 'nothing sent back');
  await closePage(page);
});

test('texts from the game are shown as text, never as markup', async () => {
  const hostile = '<img src=x data-hostile=1><b>жирный</b>';
  const page = await opened(openData({
    who: ['Vantorel RP', 'Night City', hostile],
    items: [stack(1, { name: hostile, desc: hostile, type: hostile, id: '"><img data-hostile=2 src=y>', pos: 0 })],
    cont: { kind: 'trunk', title: hostile, kg: 0, max: 10, ro: false, items: [] },
  }));
  await emit(page, 'inv:msg', JSON.stringify(hostile));
  await page.click(cellSel('pockets', 0), { button: 'right' });
  assert.equal(await page.textContent('.inv-who'), hostile);
  assert.equal(await page.textContent('.inv-cont-title'), hostile);
  assert.equal(await page.textContent('.inv-card-name'), hostile);
  assert.equal(await page.textContent('.inv-card-desc'), hostile);
  assert.equal(await page.textContent('.inv-toast'), hostile);
  assert.equal(await page.$$eval('.inv-app [data-hostile], .inv-app b', (found) => found.length), 0);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('the preview page opens its demo data with its parameters', async () => {
  const cases = [
    ['inventory.html', { title: 'Багажник · Mizutani Shion', tab: 'Багажник', backpack: true, card: '' }],
    ['inventory.html?tab=stash', { title: 'Шкаф', tab: 'Шкаф', backpack: true, card: '' }],
    ['inventory.html?empty=1', { title: '', empty: 'Рядом нет машины', tab: 'Багажник', backpack: false, card: '' }],
    ['inventory.html?card=5', { title: 'Багажник · Mizutani Shion', tab: 'Багажник', backpack: true, card: 'Консервы' }],
    ['inventory.html?card=102&zone=cont', { title: 'Багажник · Mizutani Shion', tab: 'Багажник', backpack: true, card: 'Патроны для винтовок' }],
  ];
  for (const [path, expected] of cases) {
    const page = await openPage(env.browser, env.server, { path, bridge: false });
    assert.equal(await page.title(), 'Инвентарь (превью)');
    assert.equal(await isOpen(page), true, path);
    const seen = await page.evaluate(() => ({
      title: document.querySelector('.inv-cont-head').hidden ? '' : document.querySelector('.inv-cont-title').textContent,
      empty: document.querySelector('.inv-cont-empty').hidden ? undefined : document.querySelector('.inv-cont-empty').textContent,
      tab: document.querySelector('.inv-tab.active').textContent,
      backpack: !document.querySelector('.inv-backpack-scroll').hidden,
      card: document.querySelector('.inv-card').hidden ? '' : document.querySelector('.inv-card-name').textContent,
    }));
    if (seen.empty === undefined) delete seen.empty;
    assert.deepEqual(seen, expected, path);
    assert.ok(await page.$$eval('.inv-board .inv-cell.filled', (nodes) => nodes.length) > 8, path + ': stacks drawn');
    assert.deepEqual(page.errors, [], path);
    if (path.includes('card=5')) await shot(page, 'inventory-preview-card');
    await closePage(page);
  }
});
