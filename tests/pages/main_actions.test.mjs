// The main page's actions over the recording shell: Play and the game watch, toasts, the profile
// and sign-in, news, project switches, the update bar, the settings drawer and the window buttons.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, settle, calls, until, finishMotion } from './harness.mjs';
import { answers, config, SITE, EXE, openMain, done, textOf, toastText, played } from './main_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const mainPage = (overrides, options) => openMain(browser, overrides, options);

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
  await page.click('#openSettings');
  await finishMotion(page);
  await page.click('#checkUpd');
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

// The closed drawer waits beside the panel, out of sight: were it focusable, Tab would bring its
// buttons into view by scrolling the whole panel sideways.
test('the closed drawer leaves the tab order and the panel stays in place', async () => {
  const page = await mainPage();
  const visibility = () => page.evaluate(() => getComputedStyle(document.getElementById('drawer')).visibility);
  await finishMotion(page);
  assert.equal(await visibility(), 'hidden');
  await page.click('#openSettings');
  assert.equal(await visibility(), 'visible', 'shown as soon as it starts to slide in');
  await finishMotion(page);
  await page.keyboard.press('Escape');
  await finishMotion(page);
  assert.equal(await visibility(), 'hidden');

  const focusable = await page.evaluate(() => document.querySelectorAll('button, a[href], input, select, textarea, [tabindex]').length);
  for (let press = 0; press <= focusable; press += 1) {
    await page.keyboard.press('Tab');
    const seen = await page.evaluate(() => ({
      inDrawer: document.getElementById('drawer').contains(document.activeElement),
      panel: document.getElementById('app').scrollLeft,
      page: document.scrollingElement.scrollLeft,
    }));
    assert.deepEqual(seen, { inDrawer: false, panel: 0, page: 0 }, `after ${press + 1} Tab presses`);
  }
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

