// The launcher's main page over the recording shell: start order and timers, the rail, stage,
// chip, server and readiness renders, and outside texts that must stay text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, settle, calls, until } from './harness.mjs';
import { answers, config, SITE, EXE, openMain, done, textOf, toastText, played } from './main_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const mainPage = (overrides, options) => openMain(browser, overrides, options);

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
    await page.click('#openSettings');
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
