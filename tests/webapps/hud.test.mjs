// The page HUD in the page: the greeting and the remembered mode, the keep-alive, the stale
// state, the chat with its sending, keys, tabs, search, replies, emoticons and scrolling, the
// full blocks' numbers and their quiet redraws, and outside texts shown as text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

const STATE = {
  on: true, full: true, flat: false, talk: 0, near: 0, xh: [0, 0, 0, 0, 0], name: 'Джо Блэк', pid: 42, hp: 80, time: '21:45',
  place: 'Кабуки', cash: 12500, bank: 250000, weapon: null, quick: { items: ['', '', '', '', ''], held: '' },
};
const state = (change = {}) => ({ ...STATE, ...change });
const WEAPON = { id: 'w7', name: 'Lexington', type: 'Пистолет', clip: 1, cap: 30, reserve: 120 };
const VEH = { spd: 63.4, rpm: 4000, max: 7000, gear: 3, lights: 2, drv: 1, name: 'Quadra Type-66', sub: 'Своя', hp: 20, fuel: 12, lock: 1 };

// The game's 10 Hz states for `ms` milliseconds of the page's clock.
async function feed(page, ms, data = STATE) {
  for (let at = 0; at < ms; at += 100) {
    await emit(page, 'hud:state', data);
    await page.clock.runFor(100);
  }
}

const line = (id, ch, name, body, extra = {}) => ({ id, ch, name, body, text: name + ': ' + body, badge: '', reply: '', quote: name + ': ' + body,
  flags: '', ping: false, t: '12:0' + (id % 10), ...extra });

const shown = (page, selector) => page.$eval(selector, (node) => !node.hidden && getComputedStyle(node).display !== 'none');
const hudOpen = (page) => page.evaluate(() => window.UI.isOpen('hud'));
const logTexts = (page) => page.$$eval('.hud-log .hud-line', (rows) => rows.map((row) => row.querySelector('.hud-line-main').textContent));
const segments = (page, selector) => page.$eval(selector, (node) => {
  const all = Array.from(node.querySelectorAll('.seg'));
  const lit = all.filter((seg) => seg.classList.contains('on'));
  return { count: all.length, lit: lit.length, colour: lit.length ? getComputedStyle(lit[0]).backgroundColor : null };
});
async function openChat(page, staff = false) {
  await emit(page, 'hud:chatOpen', { staff });
  assert.equal(await page.evaluate(() => document.activeElement.className), 'hud-input');
}

test('the page says it is ready with the remembered mode: on load, on hello and after a reload', async () => {
  const page = await openPage(env.browser, env.server);
  assert.deepEqual((await sent(page, { clear: true })).filter((entry) => entry.startsWith('hud:ready')), ['hud:ready|full']);
  await emit(page, 'hud:hello', 'null');
  assert.deepEqual((await sent(page, { clear: true })).sort(), ['hud:ready|full', 'hud:xhair|0']);
  await emit(page, 'hud:mode', '"lite"');
  await emit(page, 'hud:hello', 'null');
  assert.ok((await sent(page, { clear: true })).includes('hud:ready|lite'));
  await page.reload();
  await page.waitForFunction(() => window.UI !== undefined);
  assert.ok((await sent(page)).includes('hud:ready|lite'), 'the stored mode survives a reload');
  await emit(page, 'hud:mode', '"full"');
  await emit(page, 'hud:hello', 'null');
  assert.ok((await sent(page)).includes('hud:ready|full'));
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('states bring "hud:alive" once 2 s have passed since the page last spoke', async () => {
  const page = await openPage(env.browser, env.server);
  await sent(page, { clear: true });
  await feed(page, 2000);
  assert.deepEqual((await sent(page)).filter((entry) => entry.startsWith('hud:')), []);
  await feed(page, 200);
  assert.deepEqual((await sent(page, { clear: true })).filter((entry) => entry.startsWith('hud:')), ['hud:alive|']);
  await feed(page, 1900);
  assert.deepEqual((await sent(page)).filter((entry) => entry.startsWith('hud:')), []);
  await closePage(page);
});

test('a state that stops hides everything after 3 s and closes the open chat as "stale"', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'hud:chat', line(1, 'say', 'Джо', 'привет'));
  await feed(page, 300, state({ talk: 1, weapon: WEAPON }));
  await openChat(page);
  assert.equal(await hudOpen(page), true);
  for (const selector of ['.hud-topleft', '.hud-topright', '.hud-weapon', '.hud-chat', '.hud-voice']) assert.equal(await shown(page, selector), true, selector);
  await sent(page, { clear: true });
  await page.clock.runFor(2800);
  assert.equal(await page.evaluate(() => window.HudApp.chatOpen()), true, 'still live before 3 s');
  await page.clock.runFor(300);
  const after = await sent(page, { clear: true });
  assert.ok(after.includes('hud:chatClose|stale'), after.join(' '));
  assert.ok(after.includes('__focus|false'));
  for (const selector of ['.hud-topleft', '.hud-topright', '.hud-weapon', '.hud-chat', '.hud-voice']) assert.equal(await shown(page, selector), false, selector);
  assert.equal(await hudOpen(page), false);
  await closePage(page);
});

test('Enter sends once per press; an unconfirmed send comes back as the draft with a server line', async () => {
  const page = await openPage(env.browser, env.server);
  await feed(page, 200);
  await sent(page, { clear: true });
  await openChat(page);
  const opened = await sent(page, { clear: true });
  assert.ok(opened.includes('__focus|true') && opened.includes('__log|hud chat open, input focused true'), opened.join(' '));
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'hud-input', 'Tab is swallowed');
  assert.deepEqual((await sent(page, { clear: true })).filter((entry) => entry.startsWith('__log|')), ['__log|hud chat first key keydown Tab']);
  await page.keyboard.type('Привет <b>всем</b>');
  await page.keyboard.press('Enter');
  assert.deepEqual((await sent(page, { clear: true })).filter((entry) => entry.startsWith('hud:')), ['hud:chatSend|0|Привет <b>всем</b>']);
  assert.equal(await page.evaluate(() => window.HudApp.chatOpen()), false);

  await feed(page, 2500);
  assert.deepEqual(await logTexts(page), [], 'not given up within 2.5 s');
  await feed(page, 300);
  assert.deepEqual(await logTexts(page), ['Сообщение не отправлено: игра не ответила. Текст сохранён в поле ввода']);
  assert.equal(await page.$eval('.hud-log .hud-line', (row) => getComputedStyle(row).color), 'rgb(239, 233, 220)');
  assert.ok(await page.$eval('.hud-log .hud-line', (row) => row.classList.contains('ch-server')));
  await openChat(page);
  assert.equal(await page.inputValue('.hud-input'), 'Привет <b>всем</b>');

  // A confirmed send adds nothing.
  await page.fill('.hud-input', 'второе');
  await page.keyboard.press('Enter');
  await emit(page, 'hud:chatSent', 'null');
  await feed(page, 3000);
  assert.equal((await logTexts(page)).length, 1);

  // Auto-repeats of a held Enter send nothing; a key press without its key down sends once.
  await openChat(page);
  await page.keyboard.type('раз');
  await sent(page, { clear: true });
  await page.keyboard.down('Enter');
  await emit(page, 'hud:chatOpen', { staff: false });
  await page.keyboard.type('два');
  await page.keyboard.down('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  assert.deepEqual((await sent(page, { clear: true })).filter((entry) => entry.startsWith('hud:chatSend')), ['hud:chatSend|0|раз']);
  assert.equal(await page.evaluate(() => window.HudApp.chatOpen()), true);
  await page.evaluate(() => document.activeElement.dispatchEvent(new KeyboardEvent('keypress', { key: 'Enter', bubbles: true })));
  assert.deepEqual((await sent(page, { clear: true })).filter((entry) => entry.startsWith('hud:chatSend')), ['hud:chatSend|0|два']);

  // Empty closes as "empty"; Escape as "esc"; the game's own close tells it nothing.
  await emit(page, 'hud:chatOpen', { staff: false });
  await page.keyboard.type('   ');
  await page.keyboard.press('Enter');
  await emit(page, 'hud:chatOpen', { staff: false });
  await page.keyboard.press('Escape');
  await emit(page, 'hud:chatOpen', { staff: false });
  await emit(page, 'hud:chatClose', 'null');
  assert.deepEqual((await sent(page)).filter((entry) => entry.startsWith('hud:chat')), ['hud:chatClose|empty', 'hud:chatClose|esc']);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('another app hides the blocks without closing the HUD', async () => {
  // The test window stands for any app that takes the focus.
  const page = await openPage(env.browser, env.server);
  await feed(page, 200, state({ weapon: WEAPON }));
  await emit(page, 'demo:toggle', {});
  await feed(page, 300, state({ weapon: WEAPON }));
  for (const selector of ['.hud-topleft', '.hud-topright', '.hud-weapon']) assert.equal(await shown(page, selector), false, selector);
  assert.equal(await hudOpen(page), true, 'the router is left alone');
  await emit(page, 'demo:toggle', {});
  await page.evaluate(() => window.UI.close('demo'));
  await feed(page, 300, state({ weapon: WEAPON }));
  assert.equal(await shown(page, '.hud-topleft'), true);
  // The lite set shows only the chat, voice and notifications; with nothing to show it closes.
  await feed(page, 300, state({ full: false }));
  assert.equal(await shown(page, '.hud-topleft'), false);
  assert.equal(await hudOpen(page), false);
  await closePage(page);
});

test('the full blocks: identity, health, money, job, weapon, magazine and quick slots', async () => {
  const page = await openPage(env.browser, env.server);
  const job = { title: 'Доставка', label: 'Заказ 3 из 5', info: '' };
  const quick = { items: ['w7', '', 'm2', '', ''], held: 'w7' };
  await feed(page, 200, state({ hp: 25, weapon: WEAPON, job, quick }));
  assert.equal(await page.textContent('.hud-name'), 'Джо Блэк');
  assert.equal(await page.textContent('.hud-pid'), 'ID 42');
  assert.deepEqual(await segments(page, '.hud-health-bar'), { count: 20, lit: 5, colour: 'rgb(255, 157, 138)' });
  assert.equal(await page.textContent('.hud-health-number'), '25');
  assert.equal(await page.textContent('.hud-cash'), '€$ 12 500');
  assert.equal(await page.textContent('.hud-bank'), '€$ 250 000 на счёте');
  assert.deepEqual([await page.textContent('.hud-place'), await page.textContent('.hud-clock')], ['Кабуки', '21:45']);
  assert.deepEqual([await shown(page, '.hud-job-title'), await shown(page, '.hud-job-label'), await shown(page, '.hud-job-info')], [true, true, false]);
  assert.deepEqual(await segments(page, '.hud-magazine'), { count: 16, lit: 1, colour: 'rgb(243, 241, 236)' });
  assert.deepEqual([await page.textContent('.hud-clip'), await page.textContent('.hud-reserve')], ['1', '/ 120']);
  assert.equal(await page.textContent('.hud-weapon-type'), 'Пистолет');
  assert.deepEqual(await page.$$eval('.hud-slot', (boxes) => boxes.map((box) => box.textContent + (box.classList.contains('held') ? '*' : ''))),
    ['1*', '2', '3', '4', '5']);

  await feed(page, 200, state({ hp: 26, cash: undefined, bank: undefined, weapon: { ...WEAPON, clip: 0, name: 'Нож', type: 'Нож', cap: undefined } }));
  assert.deepEqual(await segments(page, '.hud-health-bar'), { count: 20, lit: 6, colour: 'rgb(243, 241, 236)' });
  assert.equal(await shown(page, '.hud-money'), false, 'money hides until known');
  assert.equal(await shown(page, '.hud-weapon-type'), false, 'a type equal to the name is not repeated');
  assert.equal(await shown(page, '.hud-ammo'), false);
  await closePage(page);
});

test('a missing weapon picture gives the spare glyph and one log line per id', async () => {
  const page = await openPage(env.browser, env.server);
  await feed(page, 200, state({ weapon: WEAPON }));
  await page.waitForFunction(() => document.querySelector('.hud-weapon-icon svg.ph') !== null, null, { polling: 20 });
  await feed(page, 200, state({ weapon: { ...WEAPON, id: 'knife1', cap: undefined } }));
  await feed(page, 200, state({ weapon: WEAPON }));
  await page.waitForFunction(() => document.querySelector('.hud-weapon-icon svg.ph') !== null, null, { polling: 20 });
  const logged = (await sent(page)).filter((entry) => entry.startsWith('__log|hud weapon icon missing: '));
  assert.equal(logged.filter((entry) => entry.endsWith('/icons/w7.webp')).length, 1, logged.join(' '));
  assert.equal(await page.evaluate(() => document.querySelector('.hud-weapon-icon img')), null);
  await closePage(page);
});

test('the speedometer: speed, gear, the tachometer and its plates', async () => {
  const page = await openPage(env.browser, env.server);
  await feed(page, 200, state({ weapon: WEAPON, veh: VEH }));
  assert.equal(await shown(page, '.hud-speed'), true);
  assert.equal(await shown(page, '.hud-weapon'), false, 'no weapon block in a vehicle');
  assert.deepEqual([await page.textContent('.hud-speed-number'), await page.textContent('.hud-speed-unit'), await page.textContent('.hud-gear')],
    ['63', 'км/ч', '3']);
  assert.deepEqual(await page.$$eval('.hud-tach-label', (labels) => labels.map((label) => label.textContent)), ['0,0', '2,0', '4,0', '6,0', '8,0']);
  assert.deepEqual((await segments(page, '.hud-tach-bars')).lit, 14);
  const bars = await page.$$eval('.hud-tach-bars .seg', (all) => all.map((bar) => [bar.style.height, bar.classList.contains('red')]));
  assert.deepEqual([bars.length, bars[0], bars[22], bars[23], bars[27]], [28, ['10px', false], ['23.2px', false], ['23.8px', true], ['26.2px', true]]);
  const plates = await page.$$eval('.hud-plate', (all) => all.filter((plate) => !plate.hidden).map((plate) => plate.textContent + (plate.classList.contains('warn') ? '!' : '') + (plate.classList.contains('off') ? '-' : '')));
  assert.deepEqual(plates, ['Топливо 12%!', 'Состояние 20%!', 'Дальний свет', 'Закрыта']);

  await feed(page, 200, state({ veh: { spd: -3, lights: 0, name: 'Такси', sub: '', hp: 80, fuel: -1 } }));
  assert.equal(await page.textContent('.hud-speed-number'), '0');
  assert.deepEqual([await shown(page, '.hud-gear'), await shown(page, '.hud-tach')], [false, false], 'no engine maximum, no gear or tachometer');
  const quiet = await page.$$eval('.hud-plate', (all) => all.filter((plate) => !plate.hidden).map((plate) => plate.textContent + (plate.classList.contains('off') ? '-' : '')));
  assert.deepEqual(quiet, ['Состояние 80%', 'Фары-']);
  await shot(page, 'hud-vehicle');
  await closePage(page);
});

test('an unchanged state at 10 Hz changes nothing in the full blocks', async () => {
  const page = await openPage(env.browser, env.server);
  for (const data of [state({ weapon: WEAPON, quick: { items: ['w7', '', '', '', ''], held: 'w7' }, job: { title: 'Такси', label: 'a', info: 'b' } }),
    state({ veh: VEH })]) {
    await feed(page, 300, data);
    await page.evaluate(() => {
      window.__mutations = 0;
      window.__observer = new MutationObserver((records) => { window.__mutations += records.length; });
      for (const node of document.querySelectorAll('.hud-topleft, .hud-topright, .hud-weapon, .hud-speed')) {
        window.__observer.observe(node, { subtree: true, childList: true, attributes: true, characterData: true });
      }
    });
    await feed(page, 2000, data);
    assert.equal(await page.evaluate(() => window.__mutations), 0);
    await feed(page, 100, { ...data, hp: 50 });
    assert.ok(await page.evaluate(() => window.__mutations) > 0, 'the observer sees a real change');
    await page.evaluate(() => window.__observer.disconnect());
  }
  await closePage(page);
});

test('chat lines: composed parts, badges, replies, pings, tabs, search and a reply to a line', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'hud:chatAll', [
    line(1, 'say', 'Джо', 'привет', { badge: '<i>A</i>', ping: true }),
    line(2, 'ooc', 'Анна', 'кто тут?', { reply: 'Джо: привет' }),
    line(3, 'admin', 'Модер', '<script>x</script>', { quote: 'Модер: ' + 'м'.repeat(90) }),
    line(0, 'server', '', '', { text: 'Сервер перезапустится' }),
  ]);
  await feed(page, 200);
  assert.deepEqual(await logTexts(page), ['12:01<i>A</i>Джо:привет', '12:02(( Анна:кто тут? ))', '12:03AМодер:<script>x</script>',
    '12:00Сервер перезапустится']);
  const first = await page.$eval('.hud-line', (row) => ({ ping: row.classList.contains('ping'), bold: row.querySelector('b').textContent,
    colour: getComputedStyle(row).color, answerable: row.classList.contains('answerable') }));
  assert.deepEqual(first, { ping: true, bold: 'Джо:', colour: 'rgb(243, 241, 236)', answerable: true });
  assert.equal(await page.$eval('.hud-line.ch-ooc .hud-line-reply', (node) => node.textContent), '↳ Джо: привет');
  assert.equal(await page.$$eval('.hud-log script, .hud-log i', (found) => found.length), 0, 'no markup from outside');

  await openChat(page, true);
  await page.click('.hud-tab:has-text("OOC")');
  assert.deepEqual(await logTexts(page), ['12:02(( Анна:кто тут? ))']);
  assert.equal(await page.evaluate(() => document.activeElement.className), 'hud-input', 'a click gives the input its focus back');
  await page.click('.hud-tab:has-text("Все")');
  await page.click('.hud-search');
  await page.keyboard.type('СЕРВЕР');
  assert.deepEqual(await logTexts(page), ['12:00Сервер перезапустится']);
  assert.equal(await page.evaluate(() => document.activeElement.className), 'hud-search');
  await page.fill('.hud-search', '');
  await page.dispatchEvent('.hud-search', 'input');
  assert.equal(await shown(page, '.hud-tab:has-text("Админ")'), true, 'staff see the admin tab');
  await page.click('.hud-line.ch-admin');
  assert.equal(await page.textContent('.hud-reply-text'), '↳ Ответ: Модер: ' + 'м'.repeat(70) + '...');
  await page.click('.hud-reply-cancel');
  assert.equal(await shown(page, '.hud-reply'), false);
  await page.click('.hud-line.ch-ooc');
  await page.keyboard.type('да');
  await sent(page, { clear: true });
  await page.click('.hud-send');
  assert.ok((await sent(page)).includes('hud:chatSend|2|да'));
  await emit(page, 'hud:chatOpen', { staff: false });
  assert.equal(await shown(page, '.hud-tab:has-text("Админ")'), false);
  await shot(page, 'hud-chat');
  await closePage(page);
});

test('emoticons append after a space within 200 characters', async () => {
  const page = await openPage(env.browser, env.server);
  await feed(page, 200);
  await openChat(page);
  assert.equal(await shown(page, '.hud-emoticons'), false);
  await page.click('.hud-emo-toggle');
  assert.deepEqual(await page.$$eval('.hud-emoticon', (all) => all.map((node) => node.textContent)),
    [':)', ':D', ';)', ':(', '^_^', 'o_O', 'xD', '<3', ':P', '-_-', '>_<', '\\o/']);
  await page.click('.hud-emoticon:has-text("<3")');
  await page.keyboard.type('!');
  assert.equal(await page.inputValue('.hud-input'), '<3!');
  await page.fill('.hud-input', 'x'.repeat(199));
  await page.click('.hud-emoticon:has-text("xD")');
  assert.equal(await page.inputValue('.hud-input'), 'x'.repeat(199) + ' ');
  await page.click('.hud-emo-toggle');
  assert.equal(await shown(page, '.hud-emoticons'), false);
  await closePage(page);
});

test('Page Up and Down move five rows; the open log sticks to the bottom within 8 px', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'hud:chatAll', Array.from({ length: 40 }, (_, index) => line(index + 1, 'say', 'Джо', 'строка ' + (index + 1))));
  await feed(page, 200);
  await openChat(page);
  const firstInView = () => page.$eval('.hud-log', (log) => Array.from(log.children).findIndex((row) => row.offsetTop + row.offsetHeight > log.scrollTop + 1));
  const atBottom = () => page.$eval('.hud-log', (log) => log.scrollHeight - log.scrollTop - log.clientHeight);
  assert.equal(await atBottom(), 0);
  const start = await firstInView();
  await page.keyboard.press('PageUp');
  assert.equal(await firstInView(), start - 5);
  await page.keyboard.press('PageUp');
  assert.equal(await firstInView(), start - 10);
  await page.keyboard.press('PageDown');
  assert.equal(await firstInView(), start - 5);

  const scrollBy = async (px) => {
    await page.$eval('.hud-log', (log, by) => {
      log.scrollTop = log.scrollHeight - log.clientHeight - by;
      log.dispatchEvent(new Event('scroll'));
    }, px);
  };
  await scrollBy(6);
  await emit(page, 'hud:chat', line(41, 'say', 'Анна', 'новая'));
  assert.equal(await atBottom(), 0, 'within 8 px the log follows new lines');
  await scrollBy(60);
  const held = await page.$eval('.hud-log', (log) => log.scrollTop);
  await emit(page, 'hud:chat', line(42, 'say', 'Анна', 'ещё'));
  assert.equal(await page.$eval('.hud-log', (log) => log.scrollTop), held, 'a reader further up keeps the place');
  await closePage(page);
});

test('the passive log shows ten rows, dims after 15 s and hides after 16.5 s', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'hud:chatAll', Array.from({ length: 12 }, (_, index) => line(index + 1, 'me', 'Джо', 'шаг ' + (index + 1))));
  await feed(page, 200, state({ full: false }));
  const rows = await logTexts(page);
  assert.deepEqual([rows.length, rows[0], rows[9]], [10, '12:03Джошаг 3', '12:02Джошаг 12']);
  await feed(page, 14700, state({ full: false }));
  assert.equal(await page.$eval('.hud-chat', (node) => node.classList.contains('dim')), false);
  await feed(page, 200, state({ full: false }));
  assert.equal(await page.$eval('.hud-chat', (node) => node.classList.contains('dim')), true);
  assert.equal(await shown(page, '.hud-chat'), true);
  await feed(page, 1500, state({ full: false }));
  assert.equal(await shown(page, '.hud-chat'), false);
  assert.equal(await hudOpen(page), false, 'nothing shows, the HUD closes');
  await closePage(page);
});

test('voice mark and notifications, with outside text as text', async () => {
  const page = await openPage(env.browser, env.server);
  await feed(page, 200, state({ full: false, talk: 2, near: 3 }));
  assert.deepEqual([await page.textContent('.hud-talk'), await page.textContent('.hud-near')], ['Вы говорите по рации', 'Говорят рядом: 3']);
  await feed(page, 200, state({ full: false, talk: 1, near: 0 }));
  assert.deepEqual([await page.textContent('.hud-talk'), await shown(page, '.hud-near')], ['Вы говорите', false]);
  await feed(page, 200, state({ full: false, talk: 0, near: 1 }));
  assert.deepEqual([await shown(page, '.hud-talk'), await shown(page, '.hud-voice')], [false, true]);
  await emit(page, 'hud:toast', { text: '<img src=x>Штраф', time: 1.5 });
  assert.equal(await page.textContent('.hud-toast'), '<img src=x>Штраф');
  assert.equal(await page.$$eval('.hud-toast img', (found) => found.length), 0);
  assert.equal(await shown(page, '.hud-toast'), true);
  await feed(page, 1300, state({ full: false, near: 1 }));
  assert.equal(await shown(page, '.hud-toast'), true);
  await feed(page, 300, state({ full: false, near: 1 }));
  assert.equal(await shown(page, '.hud-toast'), false);
  await closePage(page);
});
