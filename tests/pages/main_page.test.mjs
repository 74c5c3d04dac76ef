// The launcher's main page over the recording shell: start order and timers, the rail, stage,
// chip, server and readiness renders, Play, the profile and sign-in, news, the update bar, the
// settings drawer, and outside texts that must stay text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, settle, calls, until } from './harness.mjs';
import { answers, config, SITE, EXE } from './main_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function mainPage(overrides = {}, options = {}) {
  const page = await openPage(browser, { path: 'renderer/index.html', answers: answers(overrides), ...options });
  await until(page, () => document.getElementById('aboutVer').textContent !== '');
  await settle(page);
  // The stage's first render waits for no timer; let the hero's frame and the answers through.
  await page.clock.runFor(20);
  await settle(page);
  return page;
}

// The page's recorded script errors, at the end of a case.
function done(page) {
  return page.evaluate(() => window.__vantorelErrors);
}

const textOf = (page, selector) => page.evaluate((s) => document.querySelector(s).textContent, selector);
const toastText = (page) => page.evaluate(() => {
  const toast = document.getElementById('toast');
  return toast.classList.contains('show') ? toast.textContent : null;
});
const played = (page) => page.evaluate(() => window.__played.map((p) => p.file.replace('.wav', '')));

test('start asks config and settings first, then the project, and keeps three timers', async () => {
  const page = await mainPage();
  const sent = (await calls(page)).map((c) => c[0]);
  assert.deepEqual(sent.slice(0, 2).sort(), ['config', 'settings_get']);
  const count = async (command) => (await calls(page, command)).length;
  for (const command of ['game_detect', 'profile', 'stats', 'server_all', 'game_running', 'update_check', 'news']) {
    assert.ok(await count(command) >= 1, command + ' at start');
  }
  assert.deepEqual(await calls(page, 'game_detect'), [{ id: 'cyber' }]);
  assert.deepEqual(await calls(page, 'stats'), [{ id: 'cyber' }]);
  assert.deepEqual(await calls(page, 'profile'), [{}]);
  assert.deepEqual(await calls(page, 'news'), [{ id: 'cyber' }]);
  assert.deepEqual(await calls(page, 'server_status'), [], 'single statuses are never asked');
  assert.deepEqual(await calls(page, 'sfx_game'), []);
  const start = { watch: await count('game_running'), status: await count('server_all'), update: await count('update_check') };
  assert.deepEqual(start, { watch: 1, status: 1, update: 1 });

  // Times after the start -> how many of each call there are by then.
  const table = [
    [2900, { watch: 1, status: 1, update: 1 }],
    [3000, { watch: 2, status: 1, update: 1 }],
    [29999, { watch: 10, status: 1, update: 1 }],
    [30000, { watch: 11, status: 2, update: 1 }],
    [1199999, { watch: 400, status: 40, update: 1 }],
    [1200000, { watch: 401, status: 41, update: 2 }],
  ];
  let elapsed = 20;
  for (const [at, expected] of table) {
    await page.clock.runFor(at - elapsed);
    elapsed = at;
    await settle(page);
    const seen = { watch: await count('game_running'), status: await count('server_all'), update: await count('update_check') };
    assert.deepEqual(seen, expected, 'at ' + at + ' ms');
  }
  assert.deepEqual(await done(page), []);
});

test('the selected project comes from the settings, else the default project', async () => {
  const table = [
    [{ project: 'dusk' }, 'dusk', 'Duskmere'],
    [{ project: 'nowhere' }, 'cyber', 'CYBERPUNKRP'],
    [{}, 'cyber', 'CYBERPUNKRP'],
  ];
  for (const [settings, id, wordmark] of table) {
    const page = await mainPage({ settings_get: { lang: 'ru', ...settings } });
    assert.deepEqual(await calls(page, 'game_detect'), [{ id }], JSON.stringify(settings));
    assert.equal(await textOf(page, '#wordmark'), wordmark);
    await done(page);
  }
});

test('the rail: one button per project with picture, monogram or initials, colour, dot and tooltip', async () => {
  const page = await mainPage();
  const rail = await page.evaluate(() => Array.from(document.querySelectorAll('#projects .proj')).map((b) => ({
    active: b.classList.contains('active'),
    sfx: b.getAttribute('data-sfx'),
    colour: b.style.getPropertyValue('--pc'),
    title: b.title,
    shown: b.querySelector('img') ? 'img:' + b.querySelector('img').getAttribute('src') : b.textContent,
    dot: b.querySelector('.dot').className,
  })));
  assert.deepEqual(rail, [
    { active: true, sfx: 'none', colour: '#ffe600', title: 'Vantorel Vovezazid ER · Онлайн', shown: 'RP', dot: 'dot on' },
    { active: false, sfx: 'switch', colour: '#c8f000', title: 'Duskmere · Хост в сети', shown: 'Du', dot: 'dot host' },
    { active: false, sfx: 'switch', colour: '#3da5ff', title: 'Soonland · Скоро', shown: 'img:https://cdn.vantorel.invalid/soon.png', dot: 'dot soon' },
  ]);
  // A click on the selected project does nothing and makes no sound.
  const before = (await calls(page)).length;
  await page.click('#projects .proj.active');
  await settle(page);
  assert.equal((await calls(page)).length, before);
  assert.deepEqual((await played(page)).filter((s) => s !== 'hover'), []);
  await done(page);
});

test('chip, server tiles and bar follow the status record', async () => {
  // status record -> chip class, chip text, online tile, bar width, ping tile
  const table = [
    [null, '', 'Проверка · Cyberpunk 2077', '—', '0%', '—'],
    [{ online: true, players: 12, maxPlayers: 64, ping: 38 }, 'on', 'Онлайн 12/64 · Cyberpunk 2077', '12/64', '18.75%', '38 ms'],
    [{ online: true, players: 12, ping: 5 }, 'on', 'Онлайн 12/? · Cyberpunk 2077', '12/?', '0%', '5 ms'],
    [{ online: true, players: 80, maxPlayers: 64 }, 'on', 'Онлайн 80/64 · Cyberpunk 2077', '80/64', '100%', '—'],
    [{ online: true, maxPlayers: 64 }, 'on', 'Онлайн · Cyberpunk 2077', '—', '0%', '—'],
    [{ online: true, players: 0, maxPlayers: 0 }, 'on', 'Онлайн 0/0 · Cyberpunk 2077', '0/0', '0%', '—'],
    [{ online: false, hostOnly: true, ping: 120 }, 'host', 'Хост в сети · Cyberpunk 2077', '—', '0%', '120 ms'],
    [{ online: false, hostOnly: false }, 'off', 'Оффлайн · Cyberpunk 2077', '—', '0%', '—'],
  ];
  for (const [record, cls, chip, online, bar, ping] of table) {
    const page = await mainPage({ server_all: record ? [{ id: 'cyber', ...record }] : [] });
    const seen = await page.evaluate(() => ({
      cls: document.getElementById('chip').className.replace('chip', '').trim(),
      chip: document.getElementById('chipText').textContent,
      online: document.querySelector('#tOnline .tile-num').textContent,
      bar: document.getElementById('tBar').style.width,
      ping: document.querySelector('#tPing .tile-num').textContent,
      addr: document.getElementById('tAddr').textContent,
    }));
    assert.deepEqual(seen, { cls, chip, online, bar, ping, addr: 'Cyberpunk 2077 · game.vantorel.invalid:1337' }, JSON.stringify(record));
    await done(page);
  }
});

test('the tiles show two hyphens until the first render', async () => {
  const page = await openPage(browser, { path: 'renderer/index.html', answers: answers({ config: { hold: true } }) });
  await until(page, () => window.__shellTest.held('config') === 1);
  assert.deepEqual(await page.evaluate(() => [document.querySelector('#tOnline .tile-num').textContent,
    document.querySelector('#tPing .tile-num').textContent]), ['--', '--']);
  await done(page);
});

test('readiness rows: icon, colour class and note by answer; a failed call keeps the list', async () => {
  const table = [
    [{ game: true, versionOk: true, version: '2.5', dlc: true, red4ext: true, mod: true, modVersion: '0.9.1' },
      [['good', 'check', ''], ['good', 'check', '2.5'], ['good', 'check', ''], ['good', 'check', ''], ['good', 'check', '0.9.1']]],
    [{ game: false, versionOk: false, version: '', dlc: false, red4ext: false, mod: false, modVersion: '' },
      [['bad', 'warning', 'не найден'], ['bad', 'warning', '—'], ['bad', 'warning', ''], ['bad', 'warning', ''], ['bad', 'download', 'поставится при запуске']]],
    [{ game: true, versionOk: false, version: '2.12', dlc: false, red4ext: true, mod: false, modVersion: '0.8' },
      [['good', 'check', ''], ['bad', 'warning', '2.12'], ['bad', 'warning', ''], ['good', 'check', ''], ['bad', 'download', '0.8']]],
  ];
  const rows = (page) => page.evaluate(() => Array.from(document.querySelectorAll('#ready .rrow')).map((row) => [
    row.classList.contains('good') ? 'good' : 'bad',
    row.querySelector('i[data-icon]').getAttribute('data-icon'),
    row.querySelector('.rnote').textContent,
  ]));
  for (const [readiness, expected] of table) {
    const page = await mainPage({ game_readiness: readiness });
    assert.deepEqual(await rows(page), expected, JSON.stringify(readiness));
    const labels = await page.evaluate(() => Array.from(document.querySelectorAll('#ready .rlabel')).map((l) => l.textContent));
    assert.deepEqual(labels, ['Cyberpunk 2077', 'Версия 2.5', 'Phantom Liberty', 'RED4ext', 'Мультиплеер Vantorel']);
    const colours = await page.evaluate(() => Array.from(document.querySelectorAll('#ready .rrow i')).map((i) => getComputedStyle(i).color));
    expected.forEach(([mark], index) => {
      assert.equal(colours[index], mark === 'good' ? 'rgb(255, 230, 0)' : 'rgb(255, 107, 90)', 'row ' + index);
    });
    // A failed readiness call at the next render leaves the rows as they are.
    await page.evaluate(() => window.__shellTest.set('game_readiness', { reject: 'no game' }));
    await page.click('#langSeg [data-lang="ru"]');
    await settle(page);
    assert.deepEqual(await rows(page), expected);
    await done(page);
  }
});

test('the game state sets the Play label, its state and the hint', async () => {
  // project, detection answer (undefined: none yet) -> label, disabled, install style, hint, path value
  const table = [
    ['cyber', { installed: true, exe: EXE }, 'Играть', false, false, 'Cyberpunk 2077 · game.vantorel.invalid:1337', EXE],
    ['cyber', { installed: false, exe: '' }, 'Установить', false, true, 'Не установлено: Cyberpunk 2077', 'Не найдено'],
    ['cyber', undefined, 'Играть', false, false, '', 'Не найдено'],
    ['soon', { installed: true, exe: EXE }, 'Скоро', true, false, '', EXE],
  ];
  for (const [project, detection, label, disabled, install, hint, path] of table) {
    const page = await mainPage({
      settings_get: { lang: 'ru', project },
      game_detect: detection === undefined ? { hold: true } : detection,
    });
    const seen = await page.evaluate(() => ({
      label: document.querySelector('#play .play-label').textContent,
      disabled: document.getElementById('play').disabled,
      install: document.getElementById('play').classList.contains('install'),
      hint: document.getElementById('gameHint').textContent,
      path: document.getElementById('pathVal').textContent.replace(/\u200e/g, ''),
    }));
    assert.deepEqual(seen, { label, disabled, install, hint, path }, project + ' ' + JSON.stringify(detection));
    await done(page);
  }
});

test('Play: the answer gives its sound and toast, need_login marks the profile, 2 500 ms later Play returns', async () => {
  const table = [
    [{ ok: true, passwordCopied: true }, 'success', 'Игра запускается. Пароль сервера скопирован: вставьте Ctrl+V'],
    [{ ok: true }, 'success', 'Игра запускается, подключение к серверу'],
    [{ ok: false, reason: 'already_running' }, 'error', 'Игра уже запущена'],
    [{ ok: false, reason: 'not_installed' }, 'error', 'Открываем Steam'],
    [{ ok: false, reason: 'need_login' }, 'error', 'Чтобы играть, войдите через Steam: нажмите на профиль справа сверху'],
    [{ ok: false, reason: 'mod_missing' }, 'error', 'Файлы мультиплеера ещё не готовы'],
    [{ ok: false, reason: 'mod_install_failed' }, 'error', 'Не удалось установить файлы мультиплеера в папку игры'],
    [{ ok: false, reason: 'mod_quarantine_failed' }, 'error', 'Не удалось установить файлы мультиплеера в папку игры'],
    [{ ok: false, reason: 'something_new' }, 'error', 'Не удалось запустить'],
  ];
  for (const [answer, sound, message] of table) {
    const page = await mainPage({ game_launch: { hold: true } });
    await page.click('#play');
    const busy = await page.evaluate(() => ({
      label: document.querySelector('#play .play-label').textContent,
      disabled: document.getElementById('play').disabled,
      icon: document.querySelector('#play .play-ic i').getAttribute('data-icon'),
    }));
    assert.deepEqual(busy, { label: 'Запуск', disabled: true, icon: 'spinner' });
    assert.deepEqual(await calls(page, 'game_launch'), [{ id: 'cyber' }]);
    // The launcher's progress texts replace the label as they come.
    await page.evaluate(() => window.__shellTest.fire('launch-status', 'Проверяем файлы игры'));
    assert.equal(await textOf(page, '#play .play-label'), 'Проверяем файлы игры');
    // The watch does not run while Play is busy.
    const watched = (await calls(page, 'game_running')).length;
    await page.clock.runFor(3000);
    assert.equal((await calls(page, 'game_running')).length, watched);

    await page.evaluate((value) => window.__shellTest.answer('game_launch', value), answer);
    await settle(page);
    assert.deepEqual((await played(page)).filter((s) => s !== 'hover'), ['play', sound], JSON.stringify(answer));
    assert.equal(await toastText(page), message);
    const attention = () => page.evaluate(() => document.getElementById('profile').classList.contains('attn'));
    assert.equal(await attention(), answer.reason === 'need_login');
    const detections = (await calls(page, 'game_detect')).length;
    await page.clock.runFor(2399);
    assert.equal(await attention(), answer.reason === 'need_login');
    assert.equal(await page.evaluate(() => document.getElementById('play').disabled), true);
    await page.clock.runFor(1);
    assert.equal(await attention(), false);
    await page.clock.runFor(100);
    await settle(page);
    const after = await page.evaluate(() => ({
      label: document.querySelector('#play .play-label').textContent,
      disabled: document.getElementById('play').disabled,
      icon: document.querySelector('#play .play-ic i').getAttribute('data-icon'),
    }));
    assert.deepEqual(after, { label: 'Играть', disabled: false, icon: 'play' });
    assert.equal((await calls(page, 'game_detect')).length, detections + 1, 'detects again');
    await done(page);
  }
});

test('the toast stays 3 000 ms, and a new one restarts the time', async () => {
  const page = await mainPage({ game_launch: { ok: false, reason: 'x' }, update_check: { available: false, error: '' } });
  await page.click('#play');
  await settle(page);
  await page.clock.runFor(2000);
  await page.click('#checkUpd', { force: true });
  await settle(page);
  assert.equal(await toastText(page), 'У вас последняя версия');
  await page.clock.runFor(2999);
  assert.equal(await toastText(page), 'У вас последняя версия');
  await page.clock.runFor(1);
  assert.equal(await toastText(page), null);
  await done(page);
});

test('the game watch disables Play while the game runs and renders the game when it ends', async () => {
  const page = await mainPage({ game_running: { sequence: [false, true, true, false, false] } });
  const state = () => page.evaluate(() => ({
    label: document.querySelector('#play .play-label').textContent,
    disabled: document.getElementById('play').disabled,
    running: document.getElementById('play').classList.contains('running'),
  }));
  assert.deepEqual(await state(), { label: 'Играть', disabled: false, running: false });
  for (const expected of [
    { label: 'Игра запущена', disabled: true, running: true },
    { label: 'Игра запущена', disabled: true, running: true },
    { label: 'Играть', disabled: false, running: false },
    { label: 'Играть', disabled: false, running: false },
  ]) {
    await page.clock.runFor(3000);
    await settle(page);
    assert.deepEqual(await state(), expected);
  }
  // A failed watch counts as not running.
  await page.evaluate(() => window.__shellTest.set('game_running', { reject: 'gone' }));
  await page.clock.runFor(3000);
  await settle(page);
  assert.deepEqual(await state(), { label: 'Играть', disabled: false, running: false });
  await done(page);
});

test('sign-in: waiting, cancel on a second click, and each answer', async () => {
  const signedIn = { loggedIn: true, name: 'Nomad_Vee', vplus: true, avatar: '', steamid: '76561198000000001', playing: null };
  // login answer -> toast, sounds after the click
  const table = [
    [{ ok: true }, 'Вы вошли как Nomad_Vee', ['success']],
    [{ ok: false, reason: 'timeout' }, 'Вход не подтверждён. Нажмите на профиль, чтобы попробовать снова', []],
    [{ ok: false, reason: 'cancelled' }, null, []],
    [{ ok: false, reason: 'server' }, 'Сервер входа недоступен, попробуйте позже', []],
  ];
  for (const [answer, message, sounds] of table) {
    const page = await mainPage({ auth_login: { hold: true }, profile: { sequence: [answers().profile, signedIn] } });
    assert.equal(await textOf(page, '#pfName'), 'Войти через Steam');
    assert.equal(await textOf(page, '#pfSub'), 'Аккаунт игрока');
    await page.click('#profile');
    await settle(page);
    assert.deepEqual(await calls(page, 'auth_login'), [{}]);
    assert.equal(await textOf(page, '#pfName'), 'Ждём Steam');
    assert.equal(await textOf(page, '#pfSub'), 'Подтвердите вход в браузере');
    await page.click('#profile');
    assert.deepEqual(await calls(page, 'auth_cancel'), [{}]);
    assert.equal((await calls(page, 'auth_login')).length, 1);
    const before = (await played(page)).length;
    await page.evaluate((value) => window.__shellTest.answer('auth_login', value), answer);
    await settle(page);
    assert.equal(await toastText(page), message, JSON.stringify(answer));
    assert.deepEqual((await played(page)).slice(before).filter((s) => s !== 'hover'), sounds);
    assert.equal(await textOf(page, '#pfName'), answer.ok ? 'Nomad_Vee' : 'Войти через Steam');
    if (answer.ok) {
      assert.equal(await textOf(page, '#pfSub'), 'Vantorel+');
      assert.equal(await page.evaluate(() => document.querySelector('#pfSub .vplus') !== null), true);
    }
    await done(page);
  }
});

test('signed in: the menu opens and closes, Steam profile and sign-out', async () => {
  const signedIn = { loggedIn: true, name: '', vplus: false, avatar: 'https://avatars.example/a.png', steamid: '76561198000000001', playing: { project: 'CYBERPUNK RP', time: '1 ч 20 мин' } };
  const signedOut = answers().profile;
  const page = await mainPage({ profile: { sequence: [signedIn, signedOut] } });
  assert.equal(await textOf(page, '#pfName'), 'Гость');
  assert.equal(await textOf(page, '#pfSub'), 'Steam');
  assert.equal(await page.evaluate(() => document.getElementById('avatar').src), 'https://avatars.example/a.png');
  assert.equal(await textOf(page, '#nowTitle'), 'CYBERPUNK RP · В игре');
  assert.equal(await textOf(page, '#nowSub'), '1 ч 20 мин');
  const open = () => page.evaluate(() => document.getElementById('pfMenu').classList.contains('open'));
  await page.click('#profile');
  assert.equal(await open(), true);
  const placed = await page.evaluate(() => {
    const menu = document.getElementById('pfMenu').getBoundingClientRect();
    const button = document.getElementById('profile').getBoundingClientRect();
    return { right: Math.round(menu.right - button.right), wide: menu.width >= button.width - 0.5, below: menu.top >= button.bottom };
  });
  assert.deepEqual(placed, { right: 0, wide: true, below: true });
  await page.click('#profile');
  assert.equal(await open(), false);
  await page.click('#profile');
  await page.mouse.click(700, 400);
  assert.equal(await open(), false, 'a click outside closes the menu');
  await page.click('#profile');
  await page.click('#pfSteam');
  assert.equal(await open(), false);
  assert.deepEqual((await calls(page, 'open_url')).pop(), { url: 'https://steamcommunity.com/profiles/76561198000000001' });
  await page.click('#profile');
  await page.click('#pfLogout');
  await settle(page);
  assert.deepEqual(await calls(page, 'auth_logout'), [{}]);
  assert.equal(await toastText(page), 'Вы вышли из аккаунта');
  assert.equal(await textOf(page, '#pfName'), 'Войти через Steam');
  assert.equal(await page.evaluate(() => new URL(document.getElementById('avatar').src).pathname), '/assets/projects/avatar.png');
  assert.equal(await textOf(page, '#nowTitle'), 'Сейчас не в игре');
  assert.equal(await textOf(page, '#nowSub'), 'Найт-Сити ждёт');
  assert.deepEqual(await done(page), []);
});

test('news: two items with badges, type texts and dates in the page language', async () => {
  const items = [
    { title: { ru: 'Патч 1.2', en: 'Patch 1.2' }, type: 'patch', date: '2026-03-02', url: 'https://n.example/1' },
    { title: 'Сбор', type: 'event', date: '2026-12-20T10:00:00Z', url: 'https://n.example/2' },
    { title: 'Третья', type: 'news', date: '2026-01-01', url: '' },
    { title: 'Четвёртая', date: '2026-01-01' },
    { title: 'Пятая', date: '2026-01-01' },
  ];
  const table = [
    ['ru', items, [['lightning', 'Патч 1.2', 'Патч · 2 мар.'], ['star', 'Сбор', 'Событие · 20 дек.']]],
    ['en', items, [['lightning', 'Patch 1.2', 'Patch · 2 Mar'], ['star', 'Сбор', 'Event · 20 Dec']]],
    ['ru', [{ title: 'Без типа', date: 'скоро' }, { title: 'Иное', type: 'promo' }],
      [['news', 'Без типа', 'Новость · скоро'], ['news', 'Иное', 'type.promo · ']]],
  ];
  for (const [lang, list, expected] of table) {
    const page = await mainPage({ news: { items: list }, settings_get: { lang, project: 'cyber' } });
    const rows = await page.evaluate(() => Array.from(document.querySelectorAll('#wNews .nrow')).map((row) => [
      row.querySelector('i[data-icon]').getAttribute('data-icon'), row.querySelector('.ntitle').textContent,
      row.querySelector('.nmeta').textContent,
    ]));
    assert.deepEqual(rows, expected, lang);
    await done(page);
  }
  const page = await mainPage({ news: { items } });
  await page.click('#wNews .nrow >> nth=1');
  assert.deepEqual((await calls(page, 'open_url')).pop(), { url: 'https://n.example/2' });
  await page.click('#allNews');
  assert.deepEqual((await calls(page, 'open_url')).pop(), { url: 'https://n.example/1' });
  await done(page);
});

test('news: empty list, the all-news fallbacks and a late answer for another project', async () => {
  const table = [
    [{ items: [] }, 'cyber', 'https://cyber.vantorel.invalid/'],
    [{ items: [{ title: 'Без ссылки', type: 'news', date: '' }] }, 'cyber', 'https://cyber.vantorel.invalid/'],
    [{ items: [] }, 'dusk', SITE],
  ];
  for (const [news, project, address] of table) {
    const page = await mainPage({ news, settings_get: { lang: 'ru', project } });
    if (!news.items.length) assert.equal(await textOf(page, '#wNews'), 'Новостей пока нет');
    await page.click('#allNews');
    assert.deepEqual((await calls(page, 'open_url')).pop(), { url: address }, project);
    await done(page);
  }
  const page = await mainPage({
    news: { byId: { cyber: { items: [{ title: 'Новость проекта', type: 'news' }] }, dusk: { hold: true } } },
    settings_set: { lang: 'ru', project: 'dusk' },
  });
  await page.click('#projects .proj >> nth=1');
  await settle(page);
  await page.clock.runFor(300);
  await page.click('#projects .proj >> nth=0');
  await page.clock.runFor(300);
  await settle(page);
  assert.equal(await textOf(page, '#wNews .ntitle'), 'Новость проекта');
  await page.evaluate(() => window.__shellTest.answer('news', { items: [{ title: 'Опоздавшая', type: 'news' }] }));
  await settle(page);
  assert.equal(await textOf(page, '#wNews .ntitle'), 'Новость проекта', 'the late answer is dropped');
  await done(page);
});

test('a project switch saves the choice, swaps the stage after 260 ms and asks detection and stats once', async () => {
  const page = await mainPage({ settings_set: { lang: 'ru', project: 'dusk' } });
  await page.click('#projects .proj >> nth=1');
  await settle(page);
  assert.deepEqual((await calls(page, 'settings_set')).pop(), { patch: { project: 'dusk' } });
  assert.equal(await page.evaluate(() => document.getElementById('stage').classList.contains('swap')), true);
  assert.equal(await textOf(page, '#wordmark'), 'CYBERPUNKRP');
  await page.clock.runFor(260);
  await settle(page);
  const stage = await page.evaluate(() => ({
    swap: document.getElementById('stage').classList.contains('swap'),
    wordmark: Array.from(document.querySelectorAll('#wordmark > *')).map((l) => l.textContent),
    tagline: document.getElementById('tagline').textContent,
    accent: document.documentElement.style.getPropertyValue('--accent'),
    active: document.querySelector('#projects .proj.active').title,
    path: document.getElementById('pathProject').textContent,
  }));
  assert.deepEqual(stage, {
    swap: false, wordmark: ['Duskmere'], tagline: 'Тихий город', accent: '#c8f000', active: 'Duskmere · Хост в сети', path: 'Duskmere',
  });
  assert.deepEqual(await calls(page, 'game_detect'), [{ id: 'cyber' }, { id: 'dusk' }]);
  assert.deepEqual(await calls(page, 'stats'), [{ id: 'cyber' }, { id: 'dusk' }]);
  assert.deepEqual((await calls(page, 'news')).pop(), { id: 'dusk' });
  assert.deepEqual((await played(page)).filter((s) => s !== 'hover'), ['switch']);
  await page.evaluate(() => window.__shellTest.set('settings_set', { lang: 'ru', project: 'cyber' }));
  await page.click('#projects .proj >> nth=0');
  await page.clock.runFor(300);
  await settle(page);
  assert.deepEqual(await calls(page, 'game_detect'), [{ id: 'cyber' }, { id: 'dusk' }], 'kept answers are not asked again');
  assert.equal((await calls(page, 'stats')).length, 2);
  await page.click('#siteBtn');
  assert.deepEqual((await calls(page, 'open_url')).pop(), { url: 'https://cyber.vantorel.invalid/' });
  await done(page);
});

test('the update bar: a quiet check, a check by hand, progress, failure and a language change', async () => {
  const page = await mainPage({ update_check: { sequence: [{ available: false }, { available: false, error: 'нет сети' }, { available: true, version: '1.0.80' }] }, update_install: { hold: true } });
  assert.equal(await toastText(page), null, 'a quiet check that finds nothing says nothing');
  assert.equal(await page.evaluate(() => document.getElementById('updateBar').classList.contains('show')), false);
  await page.click('#openSettings');
  await page.click('#checkUpd');
  await settle(page);
  assert.equal(await toastText(page), 'Ошибка обновления: нет сети');
  await page.click('#checkUpd');
  await settle(page);
  assert.equal(await page.evaluate(() => document.getElementById('updateBar').classList.contains('show')), true);
  assert.equal(await textOf(page, '#updateBar .ub-text'), 'Доступно обновление лаунчера v1.0.80');
  assert.equal(await textOf(page, '#updateBtn'), 'Обновить');
  await page.evaluate(() => window.__shellTest.set('settings_set', { lang: 'en', project: 'cyber' }));
  await page.click('#langSeg [data-lang="en"]');
  await settle(page);
  assert.deepEqual((await calls(page, 'settings_set')).pop(), { patch: { lang: 'en' } });
  assert.equal(await textOf(page, '#updateBar .ub-text'), 'Launcher update available v1.0.80');
  assert.equal(await textOf(page, '#updateBtn'), 'Update');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  await page.evaluate(() => window.__shellTest.fire('game-version-outdated', '1.0.81'));
  assert.equal(await textOf(page, '#updateBar .ub-text'), 'Launcher update available v1.0.81');
  await page.click('#closeSettings');
  await page.click('#updateBtn');
  assert.equal(await textOf(page, '#updateBtn'), 'Downloading');
  for (const [fraction, shown] of [[0, 'Downloading 0%'], [0.424, 'Downloading 42%'], [0.5, 'Downloading 50%'], [0.999, 'Downloading 100%']]) {
    await page.evaluate((f) => window.__shellTest.fire('update-progress', f), fraction);
    assert.equal(await textOf(page, '#updateBtn'), shown);
  }
  await page.evaluate(() => window.__shellTest.answer('update_install', { ok: false }));
  await settle(page);
  assert.equal(await toastText(page), 'Update failed');
  await done(page);
});

test('the drawer: opening and closing, Browse, Auto and the toggles', async () => {
  const page = await mainPage({ game_browse: { sequence: [null, true] }, game_reset_path: null });
  const open = () => page.evaluate(() => document.getElementById('drawer').classList.contains('open'));
  for (const close of [() => page.click('#closeSettings'), () => page.mouse.click(200, 300), () => page.keyboard.press('Escape')]) {
    await page.click('#openSettings');
    await page.clock.runFor(500);
    assert.equal(await open(), true);
    await close();
    assert.equal(await open(), false);
  }
  await page.click('#openSettings');
  await page.clock.runFor(500);
  const detections = async () => (await calls(page, 'game_detect')).length;
  const start = await detections();
  await page.click('#browse');
  await settle(page);
  assert.deepEqual((await calls(page, 'game_browse')).pop(), { id: 'cyber' });
  assert.equal(await detections(), start, 'a cancelled dialog changes nothing');
  await page.click('#browse');
  await settle(page);
  assert.equal(await detections(), start + 1);
  await page.click('#resetPath');
  await settle(page);
  assert.deepEqual(await calls(page, 'game_reset_path'), [{ id: 'cyber' }]);
  assert.equal(await detections(), start + 2);
  const before = (await calls(page, 'settings_set')).length;
  await page.click('label:has(#optAutostart)');
  await page.click('label:has(#optClose)');
  await page.click('label:has(#optSound)');
  await settle(page);
  assert.deepEqual((await calls(page, 'settings_set')).slice(before), [
    { patch: { autostart: true } }, { patch: { closeOnLaunch: false } }, { patch: { sound: false } },
  ]);
  assert.equal(await textOf(page, '#aboutVer'), 'v1.0.74');
  await done(page);
});

test('the volume follows the slider at once and is saved with a click when released', async () => {
  const page = await mainPage();
  await page.click('#openSettings');
  await page.clock.runFor(500);
  await page.evaluate(() => {
    window.__played.length = 0;
    const slider = document.getElementById('optVolume');
    slider.value = '25';
    slider.dispatchEvent(new Event('input', { bubbles: true }));
    window.SFX.play('switch');
  });
  assert.deepEqual(await calls(page, 'settings_set'), [], 'nothing saved while moving');
  await page.evaluate(() => {
    const slider = document.getElementById('optVolume');
    slider.value = '40';
    slider.dispatchEvent(new Event('input', { bubbles: true }));
    slider.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await settle(page);
  assert.deepEqual(await calls(page, 'settings_set'), [{ patch: { volume: 40 } }]);
  const levels = await page.evaluate(() => window.__played.filter((p) => p.file !== 'hover.wav').map((p) => [p.file, p.gain[1][1]]));
  assert.equal(levels.length, 2);
  assert.equal(levels[0][0], 'switch.wav');
  assert.ok(Math.abs(levels[0][1] - 0.25 * 0.45) < 1e-9);
  assert.equal(levels[1][0], 'click.wav');
  assert.ok(Math.abs(levels[1][1] - 0.4 * 0.45) < 1e-9);
  await done(page);
});

test('the sounds follow the settings at start: volume 0 and sound false are silent', async () => {
  const table = [
    [{ sound: true, volume: 0 }, 0, '0'],
    [{ sound: false, volume: 80 }, 0, '80'],
    [{ sound: true }, 1, '60'],
  ];
  for (const [settings, count, slider] of table) {
    const page = await mainPage({ settings_get: { lang: 'ru', project: 'cyber', ...settings } });
    await page.evaluate(() => window.SFX.play('click'));
    assert.equal((await played(page)).length, count, JSON.stringify(settings));
    assert.equal(await page.evaluate(() => document.getElementById('optVolume').value), slider);
    assert.equal(await page.evaluate(() => document.getElementById('optSound').checked), settings.sound !== false);
    await done(page);
  }
});

test('window and link buttons', async () => {
  const page = await mainPage();
  await page.click('[data-win="min"]');
  await page.click('[data-win="close"]');
  assert.deepEqual(await calls(page, 'win_ctl'), [{ a: 'min' }, { a: 'close' }]);
  await page.click('.rail-logo');
  await page.click('.rail-add');
  assert.deepEqual((await calls(page, 'open_url')).slice(-2), [{ url: SITE }, { url: SITE }]);
  await done(page);
});

test('markup and quotes in outside texts appear as text', async () => {
  const evil = '<img src=x onerror="window.__owned=1">"\'&';
  const cfg = config();
  cfg.projects[0].name = evil;
  cfg.projects[0].wordmark = [evil, 'RP'];
  cfg.projects[0].tagline = { ru: evil };
  cfg.projects[0].engineLabel = evil;
  cfg.projects[0].monogram = '<b>';
  const page = await mainPage({
    config: cfg,
    news: { items: [{ title: evil, type: evil, date: evil, url: '' }] },
    profile: { loggedIn: true, name: evil, vplus: false, avatar: '', steamid: '', playing: { project: evil, time: evil } },
    game_readiness: { game: true, versionOk: false, version: evil, dlc: true, red4ext: true, mod: false, modVersion: evil },
  });
  await page.clock.runFor(1000);
  await settle(page);
  const seen = await page.evaluate(() => ({
    owned: window.__owned === 1,
    images: document.querySelectorAll('img[src="x"]').length,
    wordmark: document.querySelector('#wordmark > *').textContent,
    tagline: document.getElementById('tagline').textContent,
    news: document.querySelector('#wNews .ntitle').textContent,
    name: document.getElementById('pfName').textContent,
    now: document.getElementById('nowTitle').textContent,
    mono: document.querySelector('#projects .proj').textContent,
    note: document.querySelector('#ready .rrow:nth-child(2) .rnote').textContent,
    chip: document.getElementById('chipText').textContent,
  }));
  const evilText = '<img src=x onerror="window.__owned=1">"\'&';
  assert.deepEqual(seen, {
    owned: false, images: 0, wordmark: evilText, tagline: evilText, news: evilText, name: evilText,
    now: evilText + ' · В игре', mono: '<b>', note: evilText, chip: 'Онлайн 12/64 · ' + evilText,
  });
  await done(page);
});

test('addresses from outside go into styles and pictures as values, never as markup or style text', async () => {
  const breakout = 'https://cdn.example/a.png") , url("https://evil.example/x.png'; 
  const cfg = config();
  cfg.projects[0].banner = { image: breakout, position: 'left' };
  cfg.projects[1].icon = 'https://cdn.example/i.png" onerror="window.__owned=1';
  const page = await mainPage({
    config: cfg,
    profile: { loggedIn: true, name: 'A', vplus: false, avatar: 'https://cdn.example/b.png" onerror="window.__owned=1', steamid: '', playing: null },
  });
  await page.clock.runFor(100);
  await settle(page);
  const seen = await page.evaluate(() => {
    // Each layer's background images as the style engine parsed them.
    const layers = ['heroA', 'heroB'].map((id) => document.getElementById(id))
      .filter((layer) => layer.style.backgroundImage)
      .map((layer) => layer.attributeStyleMap.getAll('background-image').map(String));
    return {
      owned: window.__owned === 1,
      layers,
      icon: document.querySelectorAll('#projects .proj img')[0].getAttribute('src'),
      avatar: document.getElementById('avatar').getAttribute('src'),
      avatarAttributes: document.getElementById('avatar').getAttributeNames().sort(),
    };
  });
  assert.equal(seen.owned, false);
  assert.equal(seen.layers.length, 1);
  // One picture whose address is the whole text, quotes and all.
  assert.equal(seen.layers[0].length, 1, JSON.stringify(seen.layers));
  assert.ok(seen.layers[0][0].includes('evil.example'), seen.layers[0][0]);
  assert.equal(seen.icon, 'https://cdn.example/i.png" onerror="window.__owned=1');
  assert.equal(seen.avatar, 'https://cdn.example/b.png" onerror="window.__owned=1');
  assert.deepEqual(seen.avatarAttributes, ['alt', 'id', 'src']);
  await done(page);
});

test('a wordmark that became an object keyed by position shows its lines in order', async () => {
  const table = [
    [['ONE', 'TWO'], ['ONE', 'TWO']],
    [{ 1: 'TWO', 0: 'ONE', 2: 'THREE' }, ['ONE', 'TWO', 'THREE']],
    [{ 10: 'LAST', 2: 'MID', 0: 'FIRST' }, ['FIRST', 'MID', 'LAST']],
    [[], ['Vantorel Vovezazid ER']],
  ];
  for (const [wordmark, lines] of table) {
    const cfg = config();
    cfg.projects[0].wordmark = wordmark;
    const page = await mainPage({ config: cfg });
    assert.deepEqual(await page.evaluate(() => Array.from(document.querySelectorAll('#wordmark > *')).map((l) => l.textContent)), lines, JSON.stringify(wordmark));
    await done(page);
  }
});

test('texts: a key missing in English shows Russian, one missing in both shows the key', async () => {
  const page = await mainPage({ settings_get: { lang: 'en', project: 'cyber' } });
  const seen = await page.evaluate(() => {
    delete window.I18N.en['set.title'];
    const element = document.querySelector('[data-i18n="set.title"]');
    const other = document.createElement('span');
    other.setAttribute('data-i18n', 'no.such.key');
    document.body.appendChild(other);
    return { before: element.textContent };
  });
  assert.equal(seen.before, 'Settings');
  await page.evaluate(() => window.__shellTest.set('settings_set', { lang: 'en', project: 'cyber' }));
  await page.click('#openSettings');
  await page.click('#langSeg [data-lang="en"]');
  await settle(page);
  assert.equal(await textOf(page, '[data-i18n="set.title"]'), 'Настройки');
  assert.equal(await textOf(page, '[data-i18n="no.such.key"]'), 'no.such.key');
  await done(page);
});
