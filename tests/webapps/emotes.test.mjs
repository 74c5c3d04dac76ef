// The pose strip in the page: what "emotes:open" shows, and what the tabs, the poses, "Встать",
// Escape and the menu's key send to the game.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

const GROUPS = ['Позы', 'Сесть', 'Танцы', 'Жесты', 'Эмоции'];
const ITEMS = [
  ['armscrossed', 'Руки на груди', 0], ['handsback', 'Руки за спиной', 0], ['wait', 'Ждать', 0], ['bored', 'Скучать', 0],
  ['lean', 'Опереться о стену', 0], ['barlean', 'Облокотиться на стойку', 0], ['sit', 'Сесть на землю', 1],
  ['dance', 'Танец', 2], ['taichi', 'Тайцзи', 2], ['clap', 'Аплодировать', 3],
];
const openData = (extra = {}) => ({ key: 89, group: 0, current: '', groups: GROUPS, items: ITEMS, ...extra });

const isOpen = (page) => page.evaluate(() => window.UI.isOpen('emotes'));
const tabs = (page) => page.$$eval('.emotes-tab', (nodes) => nodes.map((node) => ({ text: node.textContent, active: node.classList.contains('active') })));
const poses = (page) => page.$$eval('.emotes-pose', (nodes) => nodes.map((node) => (node.classList.contains('running') ? '*' : '') + node.textContent));

test('the strip shows the groups as tabs and the group\'s poses in five columns, the running one marked', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'emotes:open', openData({ group: 2, current: 'taichi' }));
  assert.equal(await isOpen(page), true);
  assert.deepEqual(await tabs(page), GROUPS.map((text, index) => ({ text, active: index === 2 })));
  assert.deepEqual(await poses(page), ['Танец', '*Тайцзи']);
  assert.equal(await page.isVisible('.emotes-stand'), true, '"Встать" while a pose runs');
  assert.equal(await page.textContent('.emotes-hint'), 'Любое движение завершает позу');

  await emit(page, 'emotes:open', openData());
  assert.deepEqual(await poses(page), ['Руки на груди', 'Руки за спиной', 'Ждать', 'Скучать', 'Опереться о стену', 'Облокотиться на стойку']);
  assert.equal(await page.isVisible('.emotes-stand'), false, 'no "Встать" without a pose');
  const layout = await page.evaluate(() => {
    const strip = document.querySelector('.emotes-strip').getBoundingClientRect();
    const cells = Array.from(document.querySelectorAll('.emotes-pose')).map((cell) => cell.getBoundingClientRect());
    return { left: strip.left, width: strip.width, bottom: window.innerHeight - strip.bottom, rows: cells.map((cell) => Math.round(cell.top)) };
  });
  assert.equal(Math.round(layout.width), 1200);
  assert.equal(Math.round(layout.left), 360, 'centred on the 1920 stage');
  assert.equal(Math.round(layout.bottom), 72);
  assert.equal(new Set(layout.rows.slice(0, 5)).size, 1, 'five poses on the first row');
  assert.notEqual(layout.rows[5], layout.rows[0], 'the sixth on the next');
  await shot(page, 'emotes');
  await closePage(page);
});

test('a tab sends its group, a pose plays and "Встать" stops, each pick closing the strip', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'emotes:open', openData({ current: 'dance' }));
  await sent(page, { clear: true });
  await page.click('.emotes-tab >> nth=3');
  assert.deepEqual(await sent(page, { clear: true }), ['emotes:group|3']);
  assert.deepEqual(await poses(page), ['Аплодировать']);
  assert.equal(await isOpen(page), true, 'a tab keeps the strip open');

  await page.click('.emotes-pose >> nth=0');
  assert.deepEqual(await sent(page, { clear: true }), ['emotes:play|clap', '__focus|false']);
  assert.equal(await isOpen(page), false);

  await emit(page, 'emotes:open', openData({ current: 'dance' }));
  await sent(page, { clear: true });
  await page.click('.emotes-stand');
  assert.deepEqual(await sent(page, { clear: true }), ['emotes:stop|', '__focus|false']);
  assert.equal(await isOpen(page), false);
  await closePage(page);
});

test('Escape and the released menu key close the strip with "emotes:close"; the game closes it silently', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'emotes:open', openData());
  await sent(page, { clear: true });
  await page.keyboard.press('Escape');
  assert.deepEqual(await sent(page, { clear: true }), ['emotes:close|', '__focus|false']);

  // The key's release alone (its press opened the strip in the game) does not close it.
  await emit(page, 'emotes:open', openData());
  await sent(page, { clear: true });
  await page.keyboard.up('y');
  assert.equal(await isOpen(page), true);
  await page.keyboard.press('y');
  assert.deepEqual(await sent(page, { clear: true }), ['emotes:close|', '__focus|false']);

  // The data names another key: T (84) closes, Y does not.
  await emit(page, 'emotes:open', openData({ key: 84 }));
  await page.keyboard.press('y');
  assert.equal(await isOpen(page), true);
  await page.keyboard.press('t');
  assert.equal(await isOpen(page), false);

  await emit(page, 'emotes:open', openData());
  await sent(page, { clear: true });
  await emit(page, 'emotes:close', {});
  assert.equal(await isOpen(page), false);
  assert.deepEqual(await sent(page), ['__focus|false'], 'the game\'s close sends nothing back');
  await closePage(page);
});

test('labels and group names with markup are shown as text', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'emotes:open', openData({ groups: ['<b>Позы</b>'], items: [['x', '<img src=x onerror=alert(1)>Танец', 0]] }));
  assert.deepEqual(await tabs(page), [{ text: '<b>Позы</b>', active: true }]);
  assert.deepEqual(await poses(page), ['<img src=x onerror=alert(1)>Танец']);
  assert.equal(await page.$$eval('.emotes-app img, .emotes-app b', (found) => found.length), 0);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});
