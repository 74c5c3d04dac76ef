// The setup wizard over the recording shell: sizes and the free-space check, typing under the
// 250 ms check, Browse, the running-launcher page, the error table, the retry with the last
// options, uninstall mode, progress and the English page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, settle, calls, until } from './harness.mjs';
import { WIZARD_TEXTS } from './texts.mjs';

const DIR = 'C:\\Users\\Player\\AppData\\Local\\Vantorel';
const MB = 1048576;

function answers(overrides = {}) {
  return {
    inst_info: { mode: 'install', lang: 'ru', version: '1.0.74', size: 300 * MB, defaultDir: DIR, shot: '' },
    inst_normalize: { dir: DIR, valid: true, free: 50000 * MB },
    inst_browse: null,
    inst_running: 0,
    inst_install: { ok: true, dir: DIR },
    inst_uninstall: { ok: true },
    ...overrides,
  };
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function wizard(overrides = {}) {
  const page = await openPage(browser, { path: 'installer/index.html', answers: answers(overrides), viewport: { width: 860, height: 540 } });
  await until(page, () => document.querySelector('section[data-page].on') !== null);
  await settle(page);
  return page;
}

const shown = (page) => page.evaluate(() => document.querySelector('section[data-page].on').getAttribute('data-page'));
const textOf = (page, selector) => page.evaluate((s) => document.querySelector(s).textContent, selector);
const played = (page) => page.evaluate(() => window.__played.map((p) => p.file.replace('.wav', '')).filter((s) => s !== 'hover'));

test('start: texts, version, the proposed folder checked, then the welcome page', async () => {
  const page = await wizard();
  assert.equal(await shown(page), 'welcome');
  assert.deepEqual(await calls(page, 'inst_normalize'), [{ p: DIR }]);
  assert.equal(await textOf(page, '#ver'), 'v1.0.74');
  assert.equal(await textOf(page, '#artSub'), 'Ролевой сервер · Cyberpunk 2077');
  assert.equal(await textOf(page, 'section[data-page="welcome"] h1'), 'Добро пожаловать в Найт-Сити');
  assert.equal(await page.evaluate(() => document.getElementById('dir').value), DIR);
  assert.deepEqual(await page.evaluate(() => Array.from(document.querySelectorAll('#steps > *')).map((s) => s.className)), ['on', '', '', '']);
  await page.click('[data-go="path"]');
  assert.equal(await shown(page), 'path');
  assert.deepEqual(await page.evaluate(() => Array.from(document.querySelectorAll('#steps > *')).map((s) => s.className)), ['done', 'on', '', '']);
  assert.deepEqual(await page.evaluate(() => window.__vantorelErrors), []);
});

test('sizes and the free-space check', async () => {
  // size, free, valid -> need text, free text, field marked bad, Install disabled
  const table = [
    [314572800, 50000 * MB, true, 'Нужно: 300 MB', 'Свободно: 48.8 GB', false, false],
    [1610612736, 1610612736 * 2, true, 'Нужно: 1.5 GB', 'Свободно: 3.0 GB', false, false],
    [0, 0, true, 'Нужно: 0 MB', 'Свободно: 0 MB', false, false],
    [null, null, true, 'Нужно: —', 'Свободно: —', false, false],
    [300 * MB, null, true, 'Нужно: 300 MB', 'Свободно: —', false, false],
    [1000000000, 1050000000, true, 'Нужно: 954 MB', 'Свободно: 1001 MB · Недостаточно места', false, true],
    [1000000000, 1100000000, true, 'Нужно: 954 MB', 'Свободно: 1.0 GB', false, false],
    [1000000000, 1099999999, true, 'Нужно: 954 MB', 'Свободно: 1.0 GB · Недостаточно места', false, true],
    [300 * MB, 50000 * MB, false, 'Нужно: 300 MB', 'Некорректный путь', true, true],
  ];
  for (const [size, free, valid, need, freeText, bad, disabled] of table) {
    const info = { mode: 'install', lang: 'ru', version: '1.0.74', defaultDir: DIR, shot: '' };
    if (size !== null) info.size = size;
    const disk = { dir: DIR, valid };
    if (free !== null) disk.free = free;
    const page = await wizard({ inst_info: info, inst_normalize: disk });
    const seen = await page.evaluate(() => ({
      need: document.getElementById('need').textContent,
      free: document.getElementById('free').textContent,
      bad: document.getElementById('field').classList.contains('bad'),
      disabled: document.getElementById('installBtn').disabled,
    }));
    assert.deepEqual(seen, { need, free: freeText, bad, disabled }, JSON.stringify([size, free, valid]));
  }
});

test('typing is checked 250 ms after the last key and stays as typed until the field is left', async () => {
  const page = await wizard();
  await page.click('[data-go="path"]');
  await page.evaluate(() => window.__shellTest.set('inst_normalize', { dir: 'D:\\Games\\Bad', valid: false, free: 1 }));
  await page.fill('#dir', '');
  await page.type('#dir', 'd:/games/bad');
  const normalized = async () => (await calls(page, 'inst_normalize')).length;
  assert.equal(await normalized(), 1);
  await page.clock.runFor(249);
  assert.equal(await normalized(), 1);
  await page.clock.runFor(1);
  await settle(page);
  assert.deepEqual((await calls(page, 'inst_normalize')).pop(), { p: 'd:/games/bad' });
  assert.equal(await normalized(), 2, 'one check for the whole word');
  const seen = await page.evaluate(() => ({
    value: document.getElementById('dir').value,
    bad: document.getElementById('field').classList.contains('bad'),
    disabled: document.getElementById('installBtn').disabled,
    free: document.getElementById('free').textContent,
  }));
  assert.deepEqual(seen, { value: 'd:/games/bad', bad: true, disabled: true, free: 'Некорректный путь' });
  // Leaving the field writes the folder in its normal form.
  await page.evaluate(() => window.__shellTest.set('inst_normalize', { dir: 'D:\\Games\\Good', valid: true, free: 50000 * 1048576 }));
  await page.locator('#dir').blur();
  await settle(page);
  assert.equal(await page.evaluate(() => document.getElementById('dir').value), 'D:\\Games\\Good');
  assert.equal(await page.evaluate(() => document.getElementById('installBtn').disabled), false);
});

test('Browse starts at the current folder; a cancelled dialog changes nothing', async () => {
  const page = await wizard({ inst_browse: { sequence: [null, { dir: 'E:\\Apps\\Vantorel', valid: true, free: 900 * MB }] } });
  await page.click('[data-go="path"]');
  await page.click('#browse');
  await settle(page);
  assert.deepEqual(await calls(page, 'inst_browse'), [{ cur: DIR }]);
  assert.equal(await page.evaluate(() => document.getElementById('dir').value), DIR);
  await page.click('#browse');
  await settle(page);
  assert.equal(await page.evaluate(() => document.getElementById('dir').value), 'E:\\Apps\\Vantorel');
  assert.equal(await textOf(page, '#free'), 'Свободно: 900 MB');
});

test('a long folder shows its end in the field, where the folder\'s name is', async () => {
  const long = 'C:\\Users\\' + 'PlayerWithALongName'.repeat(4) + '\\AppData\\Local\\Programs\\Vantorel Vovezazid ER';
  const picked = 'D:\\' + 'Games and more games\\'.repeat(5) + 'Vantorel Vovezazid ER';
  const page = await wizard({
    inst_info: { mode: 'install', lang: 'ru', version: '1.0.74', size: 300 * MB, defaultDir: long, shot: '' },
    inst_normalize: { dir: long, valid: true, free: 50000 * MB },
    inst_browse: { dir: picked, valid: true, free: 900 * MB },
  });
  const field = () => page.evaluate(() => {
    const input = document.getElementById('dir');
    return { value: input.value, cut: input.scrollWidth > input.clientWidth, end: input.scrollLeft + input.clientWidth >= input.scrollWidth - 1 };
  });
  await page.click('[data-go="path"]');
  assert.deepEqual(await field(), { value: long, cut: true, end: true });
  await page.click('#browse');
  await settle(page);
  assert.deepEqual(await field(), { value: picked, cut: true, end: true });
});

test('install: options from the cards and the page language, progress, then done with Launch', async () => {
  const page = await wizard({ inst_install: { hold: true } });
  await page.click('[data-go="path"]');
  await page.click('#optDesktop');
  await page.click('#optAuto');
  await page.click('#installBtn');
  await settle(page);
  assert.deepEqual(await calls(page, 'inst_running'), [{ d: DIR }]);
  assert.equal(await shown(page), 'progress');
  assert.equal(await textOf(page, '#progKicker'), 'Шаг 3 из 4');
  assert.equal(await textOf(page, '#progTitle'), 'Устанавливаем лаунчер');
  assert.deepEqual(await calls(page, 'inst_install'), [{ opts: { dir: DIR, desktop: false, autostart: true, lang: 'ru' } }]);
  // progress payload -> percentage, bar width, text line
  const table = [
    [[0.5, 't'], '50', '50%', 't'],
    [[0.333, 'C:\\x\\file.dll'], '33', '33%', 'C:\\x\\file.dll'],
    [[null, ''], '0', '0%', ''],
    [[0.999, null], '100', '100%', ''],
  ];
  for (const [payload, pct, width, line] of table) {
    await page.evaluate((p) => window.__shellTest.fire('inst:progress', p), payload);
    const seen = await page.evaluate(() => [document.getElementById('pct').textContent, document.getElementById('pbar').style.width,
      document.getElementById('pfile').textContent]);
    assert.deepEqual(seen, [pct, width, line], JSON.stringify(payload));
  }
  await page.evaluate(() => window.__shellTest.answer('inst_install', { ok: true, dir: 'C:\\Games\\Vantorel' }));
  await settle(page);
  await page.clock.runFor(399);
  assert.equal(await shown(page), 'progress');
  await page.clock.runFor(1);
  assert.equal(await shown(page), 'done');
  assert.equal(await textOf(page, '#doneTitle'), 'Всё готово');
  assert.equal(await textOf(page, '#doneText'), 'Vantorel Vovezazid ER установлен в C:\\Games\\Vantorel');
  assert.equal(await page.evaluate(() => document.getElementById('launchBtn').hidden), false);
  assert.deepEqual(await played(page), ['click', 'click', 'click', 'play', 'done']);
  await page.click('#launchBtn');
  assert.deepEqual(await calls(page, 'inst_launch'), [{}]);
  await page.click('section[data-page="done"] [data-w="close"]');
  await page.click('.bar [data-w="min"]');
  assert.deepEqual(await calls(page, 'inst_win'), [{ a: 'close' }, { a: 'min' }]);
});

test('a running launcher in the folder is reported first; its action closes it and installs without asking again', async () => {
  const page = await wizard({ inst_running: 2 });
  await page.click('[data-go="path"]');
  await page.click('#installBtn');
  await settle(page);
  assert.equal(await shown(page), 'error');
  assert.equal(await textOf(page, '#errTitle'), 'Лаунчер сейчас открыт');
  assert.equal(await textOf(page, '#errText'), WIZARD_TEXTS.runText[0]);
  assert.equal(await textOf(page, '#adminBtn'), 'Закрыть лаунчер и продолжить');
  assert.equal(await page.evaluate(() => document.getElementById('adminBtn').hidden), false);
  assert.deepEqual(await calls(page, 'inst_install'), []);
  assert.deepEqual(await played(page), ['click', 'play', 'error']);
  await page.click('#adminBtn');
  await settle(page);
  assert.deepEqual(await calls(page, 'inst_kill_running'), [{ d: DIR }]);
  assert.equal((await calls(page, 'inst_running')).length, 1);
  assert.deepEqual(await calls(page, 'inst_install'), [{ opts: { dir: DIR, desktop: true, autostart: false, lang: 'ru' } }]);
  await page.clock.runFor(400);
  assert.equal(await shown(page), 'done');
});

test('errors: title, text and action by answer; Back returns to the page it came from', async () => {
  // install or uninstall, answer -> title, text, action label (null: hidden)
  const table = [
    ['install', { ok: false, cancelled: true }, 'Не удалось установить', 'Запрос прав администратора отклонён.', 'Установить как админ'],
    ['install', { ok: false, needAdmin: true }, 'Не удалось установить', WIZARD_TEXTS.needAdmin[0], 'Установить как админ'],
    ['install', { ok: false, error: 'Диск заполнен' }, 'Не удалось установить', 'Диск заполнен', null],
    ['install', { ok: false }, 'Не удалось установить', '', null],
    ['uninstall', { ok: false, needAdmin: true }, 'Не удалось удалить', WIZARD_TEXTS.needAdminUn[0], 'Удалить как админ'],
    ['uninstall', { ok: false, cancelled: true, needAdmin: true }, 'Не удалось удалить', 'Запрос прав администратора отклонён.', 'Удалить как админ'],
    ['uninstall', { ok: false, error: 'Файл занят' }, 'Не удалось удалить', 'Файл занят', null],
  ];
  for (const [mode, answer, title, message, action] of table) {
    const page = await wizard({
      inst_info: { mode, lang: 'ru', version: '1.0.74', size: 300 * MB, defaultDir: DIR, shot: '' },
      inst_install: answer, inst_uninstall: answer,
    });
    if (mode === 'install') {
      await page.click('[data-go="path"]');
      await page.click('#installBtn');
    } else {
      await page.click('#unBtn');
    }
    await settle(page);
    assert.equal(await shown(page), 'error', JSON.stringify(answer));
    const seen = await page.evaluate(() => ({
      title: document.getElementById('errTitle').textContent,
      text: document.getElementById('errText').textContent,
      action: document.getElementById('adminBtn').hidden ? null : document.getElementById('adminBtn').textContent,
    }));
    assert.deepEqual(seen, { title, text: message, action }, mode + ' ' + JSON.stringify(answer));
    assert.equal((await played(page)).pop(), 'error');
    await page.click('#errBack');
    assert.equal(await shown(page), mode === 'install' ? 'path' : 'uninstall');
  }
});

test('the retry with administrator rights sends the failed attempt\'s options again', async () => {
  const page = await wizard({ inst_install: { ok: false, needAdmin: true }, inst_install_admin: { hold: true } });
  await page.click('[data-go="path"]');
  await page.click('#optAuto');
  await page.click('#installBtn');
  await settle(page);
  // The cards change after the failure; the retry keeps what was tried.
  await page.click('#errBack');
  await page.click('#optDesktop');
  await page.evaluate(() => window.__shellTest.set('inst_normalize', { dir: 'Z:\\Other', valid: true, free: 50000 * 1048576 }));
  await page.locator('#dir').fill('Z:\\Other');
  await page.locator('#dir').blur();
  await settle(page);
  await page.evaluate(() => window.__shellTest.set('inst_install', { ok: false, needAdmin: true }));
  await page.click('#installBtn');
  await settle(page);
  await page.click('#adminBtn');
  await settle(page);
  assert.equal(await shown(page), 'progress');
  assert.equal(await textOf(page, '#progKicker'), 'Шаг 3 из 4');
  assert.equal(await textOf(page, '#progTitle'), 'Ожидаем подтверждения прав администратора');
  assert.equal(await textOf(page, '#pct'), '0');
  const attempts = await calls(page, 'inst_install');
  assert.deepEqual(await calls(page, 'inst_install_admin'), [attempts[attempts.length - 1]]);
  assert.deepEqual(attempts[attempts.length - 1], { opts: { dir: 'Z:\\Other', desktop: false, autostart: true, lang: 'ru' } });
  await page.evaluate(() => window.__shellTest.answer('inst_install_admin', { ok: true, dir: 'Z:\\Other' }));
  await settle(page);
  await page.clock.runFor(400);
  assert.equal(await shown(page), 'done');
});

test('uninstall mode: no step marks, the confirmation first, no Launch at the end', async () => {
  const page = await wizard({
    inst_info: { mode: 'uninstall', lang: 'ru', version: '1.0.74', size: 300 * MB, defaultDir: DIR, shot: '' },
    inst_uninstall: { hold: true },
  });
  assert.equal(await shown(page), 'uninstall');
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('steps')).display === 'none' ||
    getComputedStyle(document.getElementById('steps')).visibility === 'hidden'), true);
  await page.click('#unBtn');
  await settle(page);
  assert.equal(await shown(page), 'progress');
  assert.equal(await textOf(page, '#progKicker'), 'Удаление');
  assert.equal(await textOf(page, '#progTitle'), 'Удаляем лаунчер');
  assert.deepEqual(await played(page), [], 'Uninstall makes no click of its own');
  await page.evaluate(() => window.__shellTest.answer('inst_uninstall', { ok: true }));
  await settle(page);
  await page.clock.runFor(499);
  assert.equal(await shown(page), 'progress');
  await page.clock.runFor(1);
  assert.equal(await shown(page), 'done');
  assert.equal(await textOf(page, '#doneTitle'), 'Лаунчер удалён');
  assert.equal(await textOf(page, '#doneText'), WIZARD_TEXTS.unDoneText[0]);
  assert.equal(await page.evaluate(() => document.getElementById('launchBtn').hidden), true);
  assert.deepEqual(await played(page), ['done']);
});

test('English from inst_info throughout, and in the install options', async () => {
  const page = await wizard({ inst_info: { mode: 'install', lang: 'en', version: '1.0.74', size: 300 * MB, defaultDir: DIR, shot: '' }, inst_install: { ok: false, needAdmin: true } });
  const texts = await page.evaluate(() => Array.from(document.querySelectorAll('[data-t]')).map((e) => [e.getAttribute('data-t'), e.textContent]));
  for (const [key, shownText] of texts) assert.equal(shownText, WIZARD_TEXTS[key][1], key);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  assert.equal(await textOf(page, '#artSub'), 'Roleplay server · Cyberpunk 2077');
  await page.click('[data-go="path"]');
  assert.equal(await textOf(page, '#need'), 'Required: 300 MB');
  await page.click('#installBtn');
  await settle(page);
  assert.equal((await calls(page, 'inst_install'))[0].opts.lang, 'en');
  assert.equal(await textOf(page, '#errTitle'), 'Installation failed');
  assert.equal(await textOf(page, '#adminBtn'), 'Install as admin');
});

test('a key missing from the page language shows as the key itself', async () => {
  const page = await wizard({ inst_info: { mode: 'install', lang: 'en', version: '1.0.74', size: 300 * MB, defaultDir: DIR, shot: '' } });
  const seen = await page.evaluate(() => { delete window.L.en.runTitle; return window.L.ru.runTitle; });
  assert.equal(seen, 'Лаунчер сейчас открыт');
  await page.evaluate(() => window.__shellTest.set('inst_running', 1));
  await page.click('[data-go="path"]');
  await page.click('#installBtn');
  await settle(page);
  assert.equal(await textOf(page, '#errTitle'), 'runTitle');
});
