// The player menu in the page: the rows by the asker's role, duty and the target's state, what
// each row and form sends, the frisk answer, the keys and the closes, and outside text as text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

const target = (extra = {}) => ({
  id: '77', name: 'Джо Доу', faction: '', wanted: 0, cuffed: false, dragged: false, dead: false, kind: 'police', duty: true, ...extra,
});

async function opened(player) {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'pmenu:open', player);
  await sent(page, { clear: true });
  return page;
}

const isOpen = (page) => page.evaluate(() => window.UI.isOpen('pmenu'));
const sections = (page) => page.$$eval('.pm-section', (nodes) => nodes.map((node) => [
  node.querySelector('.pm-section-title').textContent,
  ...Array.from(node.querySelectorAll('.pm-row-label'), (label) => label.textContent),
]));
const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((node) => node.textContent));
const row = (page, label) => page.locator('.pm-row', { hasText: label });

const EVERYBODY = ['Общее', 'Передать деньги', 'Показать ID-карту', 'Представиться'];

test('the rows follow the asker\'s role and duty and the target\'s state', async () => {
  const cases = [
    [target({ cuffed: true, wanted: 3 }), [
      ['Полиция', 'Снять наручники', 'Вести за собой', 'Обыскать', 'Посадить в камеру', 'Выписать штраф', 'Изменить розыск', 'Снять розыск'],
      EVERYBODY]],
    [target({ cuffed: true, dragged: true }), [
      ['Полиция', 'Снять наручники', 'Отпустить', 'Обыскать', 'Посадить в камеру', 'Выписать штраф', 'Объявить в розыск'], EVERYBODY]],
    [target(), [['Полиция', 'Надеть наручники', 'Выписать штраф', 'Объявить в розыск'], EVERYBODY]],
    [target({ duty: false, cuffed: true }), [EVERYBODY]],
    [target({ kind: 'medic', dead: true }), [['Trauma Team', 'Реанимировать'], EVERYBODY]],
    [target({ kind: 'medic' }), [['Trauma Team', 'Вылечить'], EVERYBODY]],
    [target({ kind: 'medic', duty: false, dead: true }), [EVERYBODY]],
    [target({ kind: 'gang' }), [EVERYBODY]],
  ];
  const page = await openPage(env.browser, env.server);
  for (const [player, expected] of cases) {
    await emit(page, 'pmenu:open', player);
    assert.deepEqual(await sections(page), expected, JSON.stringify(player));
  }
  assert.deepEqual(await texts(page, '.pm-body > .pm-close'), ['Закрыть']);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('the header shows the name, the id and the target\'s tags; markup in them shows as text', async () => {
  const page = await opened(target({ name: '<img src=x>Вася', faction: '<b>NCPD</b>', wanted: 2, cuffed: true, dead: true }));
  assert.equal(await page.textContent('.pm-name'), '<img src=x>Вася#77');
  assert.equal(await page.textContent('.pm-id'), '#77');
  assert.deepEqual(await texts(page, '.pm-tag'), ['<b>NCPD</b>', 'Розыск 2', 'В наручниках', 'Без сознания']);
  assert.deepEqual(await texts(page, '.pm-tag.warn'), ['Розыск 2', 'Без сознания']);
  assert.equal(await page.$$eval('.pmenu-app img, .pmenu-app b', (found) => found.length), 0, 'no markup from outside');

  // A box 420 wide, 160 from the right and 220 from the top of the stage.
  const box = await page.$eval('.pm-box', (node) => {
    const rect = node.getBoundingClientRect();
    return [Math.round(rect.width), Math.round(window.innerWidth - rect.right), Math.round(rect.top)];
  });
  assert.deepEqual(box, [420, 160, 220]);

  await emit(page, 'pmenu:open', target({ faction: '' }));
  assert.deepEqual(await texts(page, '.pm-tag'), ['Гражданский']);
  await shot(page, 'pmenu-officer');
  await closePage(page);
});

test('a direct action sends its command and closes the menu; the frisk keeps it open for the answer', async () => {
  const page = await opened(target({ cuffed: true }));
  await row(page, 'Обыскать').click();
  assert.deepEqual(await sent(page, { clear: true }), ['pmenu:cmd|/frisk 77']);
  assert.equal(await isOpen(page), true);

  await emit(page, 'pmenu:frisk', { items: [['Items.Gun', 'Пистолет <i>', 1], ['Items.Soda', 'Газировка', 3], ['Items.Odd', '', 2], 'bad'] });
  assert.equal(await page.textContent('.pm-form-title'), 'Обыск');
  assert.deepEqual(await texts(page, '.pm-item'), ['Пистолет <i>x1', 'Газировкаx3', 'Items.Oddx2']);
  await emit(page, 'pmenu:frisk', { items: [] });
  assert.deepEqual(await texts(page, '.pm-empty'), ['Карманы пусты']);
  await page.click('.pm-back');
  assert.equal((await sections(page)).length, 2, 'back at the menu');

  for (const [player, label, command] of [
    [target({ cuffed: true }), 'Снять наручники', '/uncuff 77'],
    [target(), 'Надеть наручники', '/cuff 77'],
    [target({ cuffed: true }), 'Вести за собой', '/drag 77'],
    [target({ wanted: 1 }), 'Снять розыск', '/clear 77'],
    [target({ kind: 'medic', dead: true }), 'Реанимировать', '/revive 77'],
    [target({ kind: 'medic' }), 'Вылечить', '/heal 77'],
    [target(), 'Показать ID-карту', '/showid 77'],
    [target({ id: 'A4F' }), 'Представиться', '/introduce A4F'],
  ]) {
    await emit(page, 'pmenu:open', player);
    await sent(page, { clear: true });
    await row(page, label).click();
    assert.deepEqual(await sent(page, { clear: true }), ['pmenu:cmd|' + command, 'pmenu:close|', '__focus|false'], label);
    assert.equal(await isOpen(page), false);
  }
  await closePage(page);
});

test('an id that is not one plain word sends nothing', async () => {
  const page = await opened(target({ id: '77 /kick 5' }));
  await row(page, 'Надеть наручники').click();
  await row(page, 'Выписать штраф').click();
  await page.fill('.pm-number', '100');
  await page.click('.pm-submit');
  assert.deepEqual(await sent(page), []);
  assert.equal(await isOpen(page), true);
  await closePage(page);
});

test('the fine form sends the amount without blanks and the reason, then closes', async () => {
  const page = await opened(target());
  await row(page, 'Выписать штраф').click();
  assert.equal(await page.textContent('.pm-form-title'), 'Штраф');
  assert.deepEqual(await texts(page, '.pm-field-label'), ['Сумма, €$ (до 100 000)', 'Причина']);
  assert.equal(await page.textContent('.pm-info'), 'Игрок получит запрос и оплатит его в течение 2 минут.');
  assert.deepEqual(await texts(page, '.pm-buttons button'), ['Назад', 'Выписать']);
  assert.deepEqual(await page.$$eval('.pm-input', (nodes) => nodes.map((node) => node.maxLength)), [12, 120]);
  await page.fill('.pm-number', ' 1 500 ');
  await page.fill('.pm-reason', '  кража  ');
  await page.click('.pm-submit');
  assert.deepEqual(await sent(page), ['pmenu:cmd|/fine 77 1500 кража', 'pmenu:close|', '__focus|false']);
  assert.equal(await isOpen(page), false);
  await closePage(page);
});

test('each form sends its command, with the reason\'s default when it is left empty', async () => {
  const cases = [
    [target(), 'Выписать штраф', 'Штраф', '2 000', null, '/fine 77 2000 нарушение'],
    [target(), 'Объявить в розыск', 'Розыск', '3', 'угон', '/wanted 77 3 угон'],
    [target({ wanted: 2 }), 'Изменить розыск', 'Розыск', '4', null, '/wanted 77 4 без причины'],
    [target({ cuffed: true }), 'Посадить в камеру', 'Камера', '1 5', undefined, '/jail 77 15'],
    [target({ kind: 'gang' }), 'Передать деньги', 'Передать деньги', '250', undefined, '/pay 77 250'],
  ];
  const page = await openPage(env.browser, env.server);
  for (const [player, label, title, amount, reason, command] of cases) {
    await emit(page, 'pmenu:open', player);
    await sent(page, { clear: true });
    await row(page, label).click();
    assert.equal(await page.textContent('.pm-form-title'), title);
    assert.equal(await page.locator('.pm-reason').count(), reason === undefined ? 0 : 1, label);
    await page.fill('.pm-number', amount);
    if (reason) await page.fill('.pm-reason', reason);
    await page.press('.pm-number', 'Enter');
    assert.deepEqual(await sent(page, { clear: true }), ['pmenu:cmd|' + command, 'pmenu:close|', '__focus|false'], label);
  }
  await closePage(page);
});

test('a form without a number, or with more than digits, sends nothing and stays', async () => {
  const page = await opened(target());
  await row(page, 'Выписать штраф').click();
  for (const amount of ['', '   ', '12a', '-5', '1.5']) {
    await page.fill('.pm-number', amount);
    await page.click('.pm-submit');
    assert.deepEqual(await sent(page), [], JSON.stringify(amount));
  }
  assert.equal(await page.$eval('.pm-number', (node) => node.classList.contains('invalid')), true);
  assert.equal(await isOpen(page), true);
  await closePage(page);
});

test('Escape leaves a form, then closes the menu with "pmenu:close"; the game\'s close sends nothing', async () => {
  const page = await opened(target());
  await row(page, 'Выписать штраф').click();
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.pm-form-title').count(), 0);
  assert.equal((await sections(page))[0][0], 'Полиция');
  assert.equal(await isOpen(page), true);
  assert.deepEqual(await sent(page), []);
  await page.keyboard.press('Escape');
  assert.equal(await isOpen(page), false);
  assert.deepEqual(await sent(page, { clear: true }), ['pmenu:close|', '__focus|false']);

  await emit(page, 'pmenu:open', target());
  await page.click('.pm-close');
  assert.deepEqual(await sent(page, { clear: true }), ['__focus|true', 'pmenu:close|', '__focus|false']);

  await emit(page, 'pmenu:open', target());
  await emit(page, 'pmenu:close', null);
  assert.equal(await isOpen(page), false);
  assert.deepEqual(await sent(page), ['__focus|true', '__focus|false']);
  await emit(page, 'pmenu:frisk', { items: [] });
  assert.equal(await page.locator('.pm-empty').count(), 0, 'a frisk answer after the close opens nothing');
  await closePage(page);
});
