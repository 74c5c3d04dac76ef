// The test window, the numbered menu and the icon functions in the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

const logLines = (page) => page.$$eval('.demo-log .demo-line', (lines) => lines.map((line) => line.textContent));

test('the test window sends the trimmed message, echoes the game and shows markup as text', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'demo:toggle', {});
  assert.equal(await page.evaluate(() => window.UI.isOpen('demo')), true);
  await page.clock.runFor(29);
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'demo-field');
  await page.clock.runFor(1);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'demo-field', 'the field has focus 30 ms after opening');
  assert.equal(await page.getAttribute('#demo-field', 'placeholder'), 'Привет, Кайзен-Сити!');
  assert.equal(await page.getAttribute('.demo-window', 'aria-label'), 'Тестовое окно');
  await sent(page, { clear: true });

  await page.keyboard.type('   ');
  await page.keyboard.press('Enter');
  assert.deepEqual(await sent(page), [], 'nothing for an empty text');
  await page.fill('#demo-field', '  Привет <b>мир</b>  ');
  await page.keyboard.press('Enter');
  assert.deepEqual(await sent(page, { clear: true }), ['demo:message|{"text":"Привет <b>мир</b>"}']);
  assert.equal(await page.inputValue('#demo-field'), '');
  await page.fill('#demo-field', 'x'.repeat(250));
  assert.equal((await page.inputValue('#demo-field')).length, 200);
  await page.click('text=Отправить');
  assert.deepEqual(await sent(page, { clear: true }), ['demo:message|{"text":"' + 'x'.repeat(200) + '"}']);

  await emit(page, 'demo:echo', { text: '<img src=x>эхо' });
  const lines = await logLines(page);
  assert.equal(lines[0], 'Окно отрисовано через CEF поверх кадра игры.');
  assert.equal(lines[1], 'вы: Привет <b>мир</b>');
  assert.equal(lines.at(-1), 'игра: получено «<img src=x>эхо»');
  assert.equal(await page.$$eval('.demo-log img, .demo-log b b', (found) => found.length), 0, 'no markup from outside');
  await shot(page, 'demo');

  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.UI.isOpen('demo')), false);
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'demo-field');
  assert.deepEqual(await sent(page), ['__focus|false']);
  await closePage(page);
});

const menuRows = (page) => page.$$eval('.menu-item', (rows) => rows.map((row) => ({
  number: row.querySelector('.menu-number').textContent,
  main: row.querySelector('.menu-main').textContent,
  side: row.querySelector('.menu-side')?.textContent ?? '',
  warning: row.classList.contains('warning'),
})));

test('the menu shows its owner, its lines and numbered items with side parts and warnings', async () => {
  const page = await openPage(env.browser, env.server);
  const items = [
    'Войти в квартиру · Пушкина 10', 'Свет: включено', 'Музыка: выключено', 'Оплатить: наличные 500$', 'Оплатить: банк',
    'Шкаф: удаление образа', 'Гардероб: переодеться', 'Точно продать?', 'Съехать из квартиры', 'Десятый: включено сейчас',
  ];
  await emit(page, 'menu:open', { owner: 'housing', title: 'Квартира', tech: 'ID 12', lines: ['Аренда: 3 дня', '<i>x</i>'], items });
  assert.equal(await page.textContent('.menu-caption'), 'Жильё');
  assert.equal(await page.isVisible('.menu-caption'), true);
  assert.deepEqual(await page.$$eval('.menu-line', (lines) => lines.map((line) => line.textContent)), ['Аренда: 3 дня', '<i>x</i>']);
  assert.deepEqual(await menuRows(page), [
    { number: '1', main: 'Войти в квартиру', side: 'Пушкина 10', warning: false },
    { number: '2', main: 'Свет', side: 'включено', warning: false },
    { number: '3', main: 'Музыка', side: 'выключено', warning: false },
    { number: '4', main: 'Оплатить', side: 'наличные 500$', warning: false },
    { number: '5', main: 'Оплатить', side: 'банк', warning: false },
    { number: '6', main: 'Шкаф', side: 'удаление образа', warning: false },
    { number: '7', main: 'Гардероб', side: 'переодеться', warning: false },
    { number: '8', main: 'Точно продать?', side: '', warning: true },
    { number: '9', main: 'Съехать из квартиры', side: '', warning: true },
    { number: '', main: 'Десятый: включено сейчас', side: '', warning: false },
  ]);
  assert.equal(await page.$$eval('.menu-app i', (found) => found.length), 0);
  await shot(page, 'menu');

  const captions = [['garage', 'Гараж'], ['car', 'Машина'], ['shop', '']];
  for (const [owner, caption] of captions) {
    await emit(page, 'menu:open', { owner, title: 't', items: ['a'] });
    assert.equal(await page.textContent('.menu-caption'), caption);
    assert.equal(await page.isVisible('.menu-caption'), caption !== '', owner);
    assert.equal(await page.isVisible('.menu-lines'), false, 'no lines');
  }
  await closePage(page);
});

test('picks go to the owner by click or digit; items change and the menu closes by owner', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'menu:open', { owner: 'garage', title: 'Гараж', items: ['Первая', 'Вторая', 'Третья'] });
  await sent(page, { clear: true });
  await page.click('.menu-item >> nth=1');
  await page.keyboard.press('3');
  await page.keyboard.press('7');  // no seventh item
  assert.deepEqual(await sent(page, { clear: true }), ['garage:pick|1', 'garage:pick|2']);

  await emit(page, 'menu:items', { owner: 'car', items: ['x'] });
  assert.equal((await menuRows(page)).length, 3, 'another owner changes nothing');
  await emit(page, 'menu:items', { owner: 'garage', items: ['Одна'] });
  assert.deepEqual((await menuRows(page)).map((row) => row.main), ['Одна']);

  await emit(page, 'menu:close', { owner: 'car' });
  assert.equal(await page.evaluate(() => window.UI.isOpen('menu')), true);
  await emit(page, 'menu:close', { owner: 'garage' });
  assert.equal(await page.evaluate(() => window.UI.isOpen('menu')), false);
  assert.deepEqual(await sent(page, { clear: true }), ['__focus|false'], 'a silent close sends nothing');

  await emit(page, 'menu:open', { owner: 'car', title: 'Машина', items: ['Открыть'] });
  await emit(page, 'menu:close', {});
  assert.equal(await page.evaluate(() => window.UI.isOpen('menu')), false, 'without an owner it closes');

  await emit(page, 'menu:open', { owner: 'car', title: 'Машина', items: ['Открыть'] });
  await sent(page, { clear: true });
  await page.keyboard.press('Escape');
  assert.deepEqual(await sent(page, { clear: true }), ['car:close|', '__focus|false']);
  await emit(page, 'menu:open', { owner: 'housing', title: 'Дом', items: ['Открыть'] });
  await sent(page, { clear: true });
  await page.click('.menu-close');
  assert.deepEqual(await sent(page), ['housing:close|', '__focus|false']);
  await closePage(page);
});

test('icons: an unknown name draws "misc", a failed picture is asked for once and gives its spare icon', async () => {
  const page = await openPage(env.browser, env.server);
  const icons = await page.evaluate(() => ({
    count: Object.keys(window.PH).length,
    unknown: window.ph('nothing-such', 'big'),
    misc: window.ph('misc', 'big'),
    hostile: window.ph('constructor', '"><img src=x onerror=alert(1)>'),
    url: (window.UI_BASE = 'vantorel://ui/', window.iconUrl('Items.Gun/ä')),
  }));
  assert.equal(icons.count, 77);
  assert.equal(icons.unknown, icons.misc);
  assert.match(icons.misc, /^<svg class="ph big" viewBox="0 0 256 256"/);
  assert.match(icons.hostile, /^<svg class="ph img srcx onerroralert1" viewBox=/, 'the class keeps class-name characters only');
  assert.doesNotMatch(icons.hostile, /<img|onerror=/);
  assert.equal(icons.url, 'vantorel://ui/icons/Items.Gun%2F%C3%A4.webp');

  const requests = [];
  page.on('request', (request) => { if (request.url().includes('/icons/')) requests.push(request.url()); });
  await page.evaluate(() => {
    window.UI_BASE = '';
    const holder = document.createElement('div');
    holder.id = 'holder';
    holder.innerHTML = window.iconImg('Items.Missing', 'weapon') + window.iconImg('Items.Other', '');
    document.body.append(holder);
  });
  await page.waitForFunction(() => window.ICON_MISS['Items.Missing'] && window.ICON_MISS['Items.Other'], null, { polling: 20 });
  assert.deepEqual(await page.$$eval('#holder > *', (nodes) => nodes.map((node) => node.tagName.toLowerCase() + '.' + node.getAttribute('class'))),
    ['svg.ph']);
  const again = await page.evaluate(() => [window.iconImg('Items.Missing', 'weapon'), window.iconImg('Items.Missing')]);
  assert.equal(again[0], await page.evaluate(() => window.ph('weapon')));
  assert.equal(again[1], '');
  assert.equal(requests.length, 2, 'each picture asked for once');
  await page.evaluate(() => {
    document.body.insertAdjacentHTML('beforeend', '<img id="dropped" data-drop src="gone.webp"><img id="kept" src="gone2.webp">');
  });
  await page.waitForFunction(() => !document.getElementById('dropped'), null, { polling: 20 });
  assert.equal(await page.evaluate(() => Boolean(document.getElementById('kept'))), true);
  await closePage(page);
});
