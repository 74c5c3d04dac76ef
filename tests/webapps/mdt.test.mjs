// The faction terminal in the page: modes and tabs with their counts and the lists they ask for,
// every view drawn from the server's texts, what each button sends, the fields typed across
// redraws, data kept for a hidden tab, the closes, and outside text as text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

const WANTED = 'MDT|WANTED~12|Анна Ковальски|7|угон~34|<b>Борис</b>|2|драка~';
const CALLS = 'MDT|CALLS~5|police|Ann|Стрельба у бара|125||0|10|20|30~6|medic|Bob|Ранен|60|Офицер Ли|0|1|2|3~' +
  '7|police|Cat|Кража|0|Я|1|4|5|6~8|police|short~';
const FINES = 'MDT|FINES~10:00|12|Анна|1500|превышение|Ли|0~11:00|34|Борис|1234567|парковка|Ли|1~';
const PERSON = 'MDT|PERSON~12|Анна Ковальски|NCPD|Сержант|3|угон|1|1|2~fine|10:00|1500|превышение|Ли|0~' +
  'fine|11:00|2500|парковка|Ли|1~fine|12:00|1000|шум|Ли|0~jail|13:00|15|грабёж|Ли|0~wanted|14:00|2|угон|Ли|0~';
const member = (n, state = 'online') => `${n}|Член ${n}|${n % 4}|Ранг ${n % 4}|${state}|${n} дн назад`;
const ROSTER = (leader) => 'FAC|ROSTER|Валентино|3|' + leader + '~' +
  Array.from({ length: 15 }, (_, n) => member(n + 1, n === 0 ? 'duty' : n < 5 ? 'online' : 'offline')).join('~');
const RANKS = 'FAC|RANKS~0|Новичок|100~1|Боец|2500~';
const STASH = (leader) => 'STASH|Валентино|1500000|' + leader + '~S|0|Items.Gun|2~S|1|Items.Soda|5~P|901|Items.Knife|1~';

async function opened(open) {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'mdt:open', open);
  return page;
}

const data = (page, raw, names = {}) => emit(page, 'mdt:data', { raw, names });
const isOpen = (page) => page.evaluate(() => window.UI.isOpen('mdt'));
const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((node) => node.textContent));
const nav = (page) => page.$$eval('.mdt-tab', (nodes) => nodes.map((node) =>
  (node.classList.contains('active') ? '*' : '') + Array.from(node.children, (child) => child.textContent).join(':')));
const rows = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((node) =>
  Array.from(node.querySelectorAll('.mdt-row-body > div, :scope > span, :scope > button, .mdt-end > div'), (part) => part.textContent)));
const tab = (page, key) => page.click(`.mdt-tab[data-tab="${key}"]`);

test('each mode has its tabs, caption and title, starts on the tab asked for and asks for its list', async () => {
  const page = await openPage(env.browser, env.server);
  const cases = [
    [{ mode: 'police', tab: 'calls', faction: 'NCPD' }, ['В розыске', '*Вызовы', 'База данных', 'Штрафы', 'Состав'],
      'Полиция Найт-Сити', 'Служебный планшет', ['mdt:cmd|/mdt_calls']],
    [{ mode: 'police', tab: 'stash', faction: 'NCPD' }, ['*В розыске', 'Вызовы', 'База данных', 'Штрафы', 'Состав'],
      'Полиция Найт-Сити', 'Служебный планшет', ['mdt:cmd|/mdt_wanted']],
    [{ mode: 'police', tab: 'base' }, ['В розыске', 'Вызовы', '*База данных', 'Штрафы', 'Состав'],
      'Полиция Найт-Сити', 'Служебный планшет', []],
    [{ mode: 'medic', tab: '' }, ['*Вызовы', 'Состав'], 'Trauma Team', 'Диспетчер Trauma Team', ['mdt:cmd|/mdt_calls']],
    [{ mode: 'org', tab: 'stash', faction: 'Валентино' }, ['Состав', '*Общак'], 'Организация', 'Валентино', ['mdt:cmd|/stash']],
    [{ mode: 'admin', tab: 'wanted', faction: 'Мокс' }, ['*Состав', 'Общак'], 'Организация', 'Мокс', ['mdt:cmd|/fac_roster']],
  ];
  for (const [open, tabs, caption, title, asked] of cases) {
    await sent(page, { clear: true });
    await emit(page, 'mdt:open', open);
    assert.deepEqual(await nav(page), tabs, JSON.stringify(open));
    assert.deepEqual([await page.textContent('.mdt-caption'), await page.textContent('.mdt-title')], [caption, title]);
    assert.deepEqual((await sent(page)).filter((line) => line.startsWith('mdt:')), asked);
  }

  // The board's columns: the tabs at (96, 168), 240 wide; the main view 800 wide at x 392; the
  // side view 576 wide at x 1248 (the window is twice the stage: the board stays in its place).
  await page.setViewportSize({ width: 3840, height: 2160 });
  await emit(page, 'mdt:open', { mode: 'police', tab: 'wanted' });
  const boxes = await page.evaluate(() => {
    const board = document.querySelector('.mdt-board').getBoundingClientRect();
    return ['.mdt-board', '.mdt-nav', '.mdt-main', '.mdt-side'].map((selector) => {
      const rect = document.querySelector(selector).getBoundingClientRect();
      return [rect.left - board.left, rect.top - board.top, rect.width].map((value) => Math.round(value / 2));
    });
  });
  assert.deepEqual(boxes, [[0, 0, 1920], [96, 168, 240], [392, 168, 800], [1248, 168, 576]]);
  await page.setViewportSize({ width: 1920, height: 1080 });

  // Showing a tab asks for its list, "Обновить" asks again; the database asks nothing.
  await emit(page, 'mdt:open', { mode: 'police', tab: 'wanted' });
  await sent(page, { clear: true });
  for (const key of ['fines', 'faction', 'calls', 'base']) await tab(page, key);
  await page.click('.mdt-refresh');
  await tab(page, 'wanted');
  await page.click('.mdt-refresh');
  assert.deepEqual(await sent(page), ['mdt:cmd|/mdt_fines', 'mdt:cmd|/fac_roster', 'mdt:cmd|/mdt_calls', 'mdt:cmd|/mdt_wanted',
    'mdt:cmd|/mdt_wanted']);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('the tabs count the wanted, the calls and the roster as their texts come', async () => {
  const page = await opened({ mode: 'police', tab: 'wanted' });
  assert.deepEqual(await nav(page), ['*В розыске', 'Вызовы', 'База данных', 'Штрафы', 'Состав']);
  await data(page, WANTED);
  await data(page, CALLS);
  await data(page, ROSTER(0));
  await data(page, FINES);
  assert.deepEqual(await nav(page), ['*В розыске:2', 'Вызовы:3', 'База данных', 'Штрафы', 'Состав:15']);
  await data(page, 'MDT|WANTED');
  assert.deepEqual((await nav(page))[0], '*В розыске:0');
  await closePage(page);
});

test('wanted and fines: names, ids, reasons, levels up to 5, money with spaced thousands, paid states', async () => {
  const page = await opened({ mode: 'police', tab: 'wanted' });
  assert.deepEqual(await texts(page, '.mdt-main .mdt-empty'), ['Загрузка']);
  await data(page, WANTED);
  assert.equal(await page.textContent('.mdt-main .mdt-head-note'), 'Всего: 2');
  assert.deepEqual(await rows(page, '.mdt-wanted-row'), [
    ['Анна Ковальски', 'ID 12', 'угон', 'Розыск 5'], ['<b>Борис</b>', 'ID 34', 'драка', 'Розыск 2']]);
  assert.equal(await page.$$eval('.mdt-app b, .mdt-app img', (found) => found.length), 0, 'no markup from outside');
  await data(page, 'MDT|WANTED~');
  assert.deepEqual(await texts(page, '.mdt-main .mdt-empty'), ['Никто не в розыске']);

  await tab(page, 'fines');
  await data(page, FINES);
  assert.equal(await page.textContent('.mdt-main .mdt-head-note'), 'Последние 30');
  assert.deepEqual(await rows(page, '.mdt-fine-row'), [
    ['Анна', 'ID 12', 'превышение, выписал Ли · 10:00', '€$ 1 500', 'Не оплачен'],
    ['Борис', 'ID 34', 'парковка, выписал Ли · 11:00', '€$ 1 234 567', 'Оплачен']]);
  const many = 'MDT|FINES~' + Array.from({ length: 35 }, (_, n) => `t${n}|${n}|N${n}|${n}|r|o|0`).join('~');
  await data(page, many);
  assert.deepEqual((await rows(page, '.mdt-fine-row')).map((row) => row[1]).slice(-1), ['ID 29']);
  assert.equal((await rows(page, '.mdt-fine-row')).length, 30);
  await data(page, 'MDT|FINES~1|2|3~');
  assert.deepEqual(await texts(page, '.mdt-main .mdt-empty'), ['Штрафов нет'], 'short records are skipped');
  await closePage(page);
});

test('calls: who took each, "Принять" accepts, marks and asks again; "Метка" only marks; the note lasts 5 s', async () => {
  const page = await opened({ mode: 'medic', tab: 'calls' });
  await data(page, CALLS);
  assert.equal(await page.textContent('.mdt-main .mdt-head-note'), 'Принять: метка на карте и сообщение звонящему');
  assert.deepEqual(await rows(page, '.mdt-call-row'), [
    ['Вызов #5', '2 мин назад · Ann', 'Стрельба у бара', 'Никто не принял', 'Принять'],
    ['Вызов #6', '1 мин назад · Bob', 'Ранен', 'Принял Офицер Ли'],
    ['Вызов #7', '0 мин назад · Cat', 'Кража', 'Вы приняли вызов', 'Метка']]);
  assert.deepEqual(await page.$$eval('.mdt-call-row', (nodes) => nodes.map((node) => node.classList.contains('dim'))), [false, true, false]);

  await sent(page, { clear: true });
  await page.locator('.mdt-call-row').nth(0).locator('button').click();
  assert.deepEqual(await sent(page, { clear: true }), ['mdt:cmd|/accept_call 5', 'mdt:mark|5|police|Ann|Стрельба у бара|125||0|10|20|30',
    'mdt:cmd|/mdt_calls']);
  assert.equal(await page.textContent('.mdt-status'), 'Вызов #5: метка на карте');
  await page.clock.runFor(4900);
  assert.equal(await page.textContent('.mdt-status'), 'Вызов #5: метка на карте');
  await page.clock.runFor(200);
  assert.equal(await page.textContent('.mdt-status'), '');

  await page.locator('.mdt-call-row').nth(2).locator('button').click();
  assert.deepEqual(await sent(page, { clear: true }), ['mdt:mark|7|police|Cat|Кража|0|Я|1|4|5|6', 'mdt:cmd|/mdt_calls']);
  await data(page, 'MDT|CALLS');
  assert.deepEqual(await texts(page, '.mdt-main .mdt-empty'), ['Открытых вызовов нет']);
  await closePage(page);
});

test('the database: the search sends "/mdt_find", the card shows the person\'s facts, or "Никого не найдено"', async () => {
  const page = await opened({ mode: 'police', tab: 'base' });
  assert.equal(await page.locator('.mdt-side .mdt-search').count(), 0, 'one search field, in the main column');
  await page.fill('.mdt-search', '  Анна  ');
  await page.press('.mdt-search', 'Enter');
  await page.fill('.mdt-search', '12');
  await page.click('.mdt-search-box button');
  await page.fill('.mdt-search', '   ');
  await page.click('.mdt-search-box button');
  assert.deepEqual((await sent(page)).filter((line) => line.startsWith('mdt:')), ['mdt:cmd|/mdt_find Анна', 'mdt:cmd|/mdt_find 12']);
  assert.equal(await page.$eval('.mdt-search', (node) => node.maxLength), 40);

  await data(page, PERSON);
  assert.equal(await page.textContent('.mdt-card-name'), 'Анна Ковальски');
  assert.deepEqual(await texts(page, '.mdt-card-tags > span'), ['ID 12', 'в сети, сейчас в камере', 'Розыск 3']);
  assert.deepEqual(await page.$$eval('.mdt-fact', (nodes) => nodes.map((node) => node.textContent)), [
    'ФракцияNCPD, Сержант', 'Розыскугон', 'Аресты1', 'Штрафы, не оплачено3, 2 на €$ 2 500']);
  assert.equal(await page.textContent('.mdt-matches'), 'Совпадений 2, показан первый');
  assert.deepEqual(await rows(page, '.mdt-entry-row'), [
    ['Штраф €$ 1 500', 'превышение, Ли · 10:00', 'Не оплачен'], ['Штраф €$ 2 500', 'парковка, Ли · 11:00', 'Оплачен'],
    ['Штраф €$ 1 000', 'шум, Ли · 12:00', 'Не оплачен'], ['Арест, 15 мин', 'грабёж, Ли · 13:00'], ['wanted, уровень 2', 'угон, Ли · 14:00']]);

  await data(page, 'MDT|PERSON~5|Чистый|||0||0|0|1~');
  assert.deepEqual(await texts(page, '.mdt-card-tags > span'), ['ID 5', 'не в сети']);
  assert.deepEqual(await page.$$eval('.mdt-fact', (nodes) => nodes.map((node) => node.textContent)), [
    'Фракциянет', 'Розыскнет', 'Аресты0', 'Штрафы, не оплачено0, долгов нет']);
  assert.equal(await page.locator('.mdt-matches').count(), 0);
  assert.deepEqual(await texts(page, '.mdt-card .mdt-empty'), ['Записей нет']);

  for (const raw of ['MDT|PERSON', 'MDT|PERSON~', 'MDT|PERSON~1|2|3~fine|1|2|3|4|0~']) {
    await data(page, raw);
    assert.deepEqual(await texts(page, '.mdt-main .mdt-empty'), ['Никого не найдено'], raw);
  }
  await closePage(page);
});

test('the police see the database beside the other tabs; a person answer redraws it there', async () => {
  const page = await opened({ mode: 'police', tab: 'wanted' });
  await data(page, WANTED);
  await data(page, PERSON);
  assert.equal(await page.textContent('.mdt-side .mdt-card-name'), 'Анна Ковальски');
  assert.equal((await rows(page, '.mdt-main .mdt-wanted-row')).length, 2);
  await tab(page, 'faction');
  assert.equal(await page.locator('.mdt-side .mdt-search').count(), 1);
  await closePage(page);
});

test('the roster shows every member, online ones bright, and rank buttons for leaders only', async () => {
  const page = await opened({ mode: 'org', tab: 'faction', faction: 'Валентино' });
  assert.deepEqual(await texts(page, '.mdt-main .mdt-empty'), ['Загрузка']);
  await data(page, ROSTER(0));
  assert.deepEqual(await texts(page, '.mdt-main .mdt-head > *'), ['Валентино', '15 чел., в сети 5, ваш ранг 3']);
  const all = await rows(page, '.mdt-member-row');
  assert.equal(all.length, 15, 'the page shows all members');
  assert.deepEqual(all.slice(0, 2).concat(all.slice(-1)), [
    ['Член 1', 'ID 1', 'Ранг 1 · На смене'], ['Член 2', 'ID 2', 'Ранг 2 · В сети'], ['Член 15', 'ID 15', 'Ранг 3 · 15 дн назад']]);
  assert.deepEqual(await page.$$eval('.mdt-member-row.dim', (nodes) => nodes.length), 10);
  assert.equal(await page.locator('.mdt-leader').count(), 0);

  await data(page, 'FAC|ROSTER|Валентино|3~1|А|0|Р|duty|');
  assert.equal(await page.locator('.mdt-member-row button').count(), 0, 'a head without the leader field is no leader');

  await data(page, 'FAC|ROSTER||5|1~4|Лидер|0|Новичок|online|~9|Боец|2|Боец|offline|вчера~bad|row~');
  assert.deepEqual(await texts(page, '.mdt-main .mdt-head > *'), ['Состав', '2 чел., в сети 1, ваш ранг 5']);
  await sent(page, { clear: true });
  for (const [index, label] of [[0, 'Повысить'], [0, 'Понизить'], [1, 'Понизить'], [1, 'Уволить']]) {
    await page.locator('.mdt-member-row').nth(index).locator(`button:text-is("${label}")`).click();
  }
  assert.deepEqual(await sent(page), ['mdt:cmd|/fac_rank 4 1', 'mdt:cmd|/fac_rank 4 0', 'mdt:cmd|/fac_rank 9 1', 'mdt:cmd|/fac_kick 9']);
  await closePage(page);
});

test('the leader box invites the nearest player and saves salaries', async () => {
  const page = await opened({ mode: 'org', tab: 'faction', faction: 'Валентино' });
  await data(page, ROSTER(1));
  await data(page, RANKS);
  assert.deepEqual(await texts(page, '.mdt-side .mdt-head-title'), ['Управление', 'Зарплаты']);
  assert.deepEqual(await texts(page, '.mdt-side .mdt-head-note'), ['За 30 мин смены']);
  assert.deepEqual(await rows(page, '.mdt-rank-row'), [['0 · Новичок', '€$ 100'], ['1 · Боец', '€$ 2 500']]);
  assert.deepEqual(await page.$$eval('.mdt-leader input', (nodes) => nodes.map((node) => [node.placeholder, node.maxLength])),
    [['Ранг', 2], ['Сумма, €$', 6]]);
  await sent(page, { clear: true });
  await page.click('.mdt-invite');
  assert.equal(await page.textContent('.mdt-status'), 'Приглашение отправлено ближайшему игроку');
  await page.fill('.mdt-salary-rank', '1');
  await page.fill('.mdt-salary-amount', '3 000');
  await page.click('.mdt-leader button:text-is("Сохранить зарплату")');
  await page.fill('.mdt-salary-amount', 'много');
  await page.click('.mdt-leader button:text-is("Сохранить зарплату")');
  assert.deepEqual(await sent(page), ['mdt:invite|', 'mdt:cmd|/setsalary 1 3000']);

  // The police leader has the box under the roster, the database beside it.
  await emit(page, 'mdt:open', { mode: 'police', tab: 'faction' });
  await data(page, ROSTER(1));
  assert.equal(await page.locator('.mdt-main .mdt-leader').count(), 1);
  assert.equal(await page.locator('.mdt-side .mdt-search').count(), 1);
  await closePage(page);
});

test('the stash: items with "Взять", own items with "Положить", the treasury; "Снять" for leaders only', async () => {
  const page = await opened({ mode: 'org', tab: 'stash', faction: 'Валентино' });
  await data(page, STASH(0), { 'Items.Gun': 'Пистолет <i>', 'Items.Knife': 'Нож' });
  assert.deepEqual(await texts(page, '.mdt-treasury > span'), ['В кассе', '€$ 1 500 000']);
  assert.deepEqual(await rows(page, '.mdt-stash-row'), [['Пистолет <i>', 'x2', 'Взять'], ['Items.Soda', 'x5', 'Взять']]);
  assert.deepEqual(await rows(page, '.mdt-own-row'), [['Нож', 'x1', 'Положить']]);
  assert.deepEqual(await texts(page, '.mdt-main .mdt-inline button'), ['Внести']);
  assert.equal(await page.$eval('.mdt-stash-amount', (node) => node.maxLength), 9);

  await sent(page, { clear: true });
  await page.locator('.mdt-stash-row').nth(1).locator('button').click();
  await page.click('.mdt-own-row button');
  await page.fill('.mdt-stash-amount', '10 000');
  await page.click('.mdt-inline button:text-is("Внести")');
  assert.deepEqual(await sent(page, { clear: true }), ['mdt:cmd|/stash_take 1 5', 'mdt:cmd|/stash_put 901 1', 'mdt:cmd|/fdeposit 10000']);

  await data(page, STASH(1));
  await page.click('.mdt-inline button:text-is("Снять")');
  assert.deepEqual(await sent(page, { clear: true }), ['mdt:cmd|/fwithdraw 10000'], 'the typed amount survived the redraw');

  await data(page, 'STASH|Валентино|0~S|0 /kick 5|Items.X|1~');
  assert.equal(await page.locator('.mdt-stash-row button').count(), 0, 'no button for a record that is not plain words');
  await data(page, 'STASH|Валентино|0|1');
  assert.deepEqual(await texts(page, '.mdt-empty'), ['Пусто', 'Нечего положить']);
  await closePage(page);
});

test('typed fields survive redraws and data for a hidden tab is kept for it', async () => {
  const page = await opened({ mode: 'police', tab: 'wanted' });
  await page.fill('.mdt-search', 'Ковальски');
  await page.focus('.mdt-search');
  await data(page, WANTED);
  await data(page, FINES);
  await data(page, CALLS);
  assert.equal(await page.$eval('.mdt-search', (node) => node.value), 'Ковальски');
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('mdt-search')), true, 'the field keeps the focus');
  assert.equal(await page.locator('.mdt-call-row').count(), 0, 'the calls wait for their tab');

  await page.keyboard.type(' А');
  await tab(page, 'calls');
  assert.equal((await rows(page, '.mdt-call-row')).length, 3, 'calls that came while hidden');
  await tab(page, 'fines');
  assert.equal((await rows(page, '.mdt-fine-row')).length, 2);
  assert.equal(await page.$eval('.mdt-search', (node) => node.value), 'Ковальски А');
  await data(page, PERSON);
  await shot(page, 'mdt-police');
  await closePage(page);
});

test('Escape and "Закрыть" close with "mdt:close"; the game\'s close and data while closed send and draw nothing', async () => {
  const page = await opened({ mode: 'medic' });
  await sent(page, { clear: true });
  await page.keyboard.press('Escape');
  assert.equal(await isOpen(page), false);
  assert.deepEqual(await sent(page, { clear: true }), ['mdt:close|', '__focus|false']);

  await emit(page, 'mdt:open', { mode: 'medic' });
  await page.click('.mdt-close');
  assert.deepEqual((await sent(page, { clear: true })).slice(-2), ['mdt:close|', '__focus|false']);

  await emit(page, 'mdt:open', { mode: 'medic' });
  await sent(page, { clear: true });
  await emit(page, 'mdt:close', null);
  assert.deepEqual(await sent(page, { clear: true }), ['__focus|false']);
  await data(page, CALLS);
  await emit(page, 'mdt:open', { mode: 'medic' });
  assert.deepEqual(await texts(page, '.mdt-main .mdt-empty'), ['Загрузка'], 'a new opening starts without old data');
  await closePage(page);
});
