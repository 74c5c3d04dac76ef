// The bridge script over a recording stand-in of the shell: every wrapper's command and argument
// object, events, byte arrays, the run-once guard, dragging, suppressed keys and menus,
// window.open and the error list.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { launchBrowser, openPage, settle, calls, until, bridgePath } from './harness.mjs';

// Drag regions as the pages declare them: by style rule, and by the bridge's own selectors.
const FIXTURE = `<!doctype html><html><head><style>
  .topbar { -webkit-app-region: drag; }
  .topbar button, .topbar .styled-nodrag { -webkit-app-region: no-drag; }
  .free-drag { -webkit-app-region: drag; }
</style></head><body>
  <div class="topbar"><span id="title">title</span><button id="topBtn">x</button><span class="styled-nodrag" id="styledNoDrag">s</span></div>
  <div class="art" id="art"><span id="artText">art</span><a id="artLink">link</a></div>
  <div class="bar"><span id="barText">bar</span><button id="barBtn">b</button><div class="pf-menu"><span id="inMenu">m</span></div></div>
  <div id="stage">stage <div class="free-drag" id="freeDrag">d</div></div>
</body></html>`;

let browser;
let page;
before(async () => {
  browser = await launchBrowser();
  page = await openPage(browser, {
    path: 'fixture/bridge.html',
    fixtures: { '/fixture/bridge.html': FIXTURE },
    answers: { sfx_game: { click: [1, 2, 255], hover: [], name: 'pack', count: 3, none: null } },
  });
});
after(async () => { await browser?.close(); });

async function lastCall(run) {
  const before = (await calls(page)).length;
  await page.evaluate(run);
  const all = await calls(page);
  assert.equal(all.length, before + 1, 'one command per call');
  return all[all.length - 1];
}

test('each wrapper sends its command with its argument object', async () => {
  const table = [
    ['api.win("min")', 'win_ctl', { a: 'min' }],
    ['api.config()', 'config', {}],
    ['api.getSettings()', 'settings_get', {}],
    ['api.setSettings({ lang: "en" })', 'settings_set', { patch: { lang: 'en' } }],
    ['api.detectGame("cp")', 'game_detect', { id: 'cp' }],
    ['api.launch("cp")', 'game_launch', { id: 'cp' }],
    ['api.browseGame("cp")', 'game_browse', { id: 'cp' }],
    ['api.resetGamePath("cp")', 'game_reset_path', { id: 'cp' }],
    ['api.status("cp")', 'server_status', { id: 'cp' }],
    ['api.statusAll()', 'server_all', {}],
    ['api.news("cp")', 'news', { id: 'cp' }],
    ['api.open("https://example.org/a?b=1")', 'open_url', { url: 'https://example.org/a?b=1' }],
    ['api.profile()', 'profile', {}],
    ['api.login()', 'auth_login', {}],
    ['api.cancelLogin()', 'auth_cancel', {}],
    ['api.logout()', 'auth_logout', {}],
    ['api.stats("cp")', 'stats', { id: 'cp' }],
    ['api.checkUpdate()', 'update_check', {}],
    ['api.readiness("cp")', 'game_readiness', { id: 'cp' }],
    ['api.running("cp")', 'game_running', { id: 'cp' }],
    ['api.gameSfx()', 'sfx_game', {}],
    ['api.installUpdate()', 'update_install', {}],
    ['inst.info()', 'inst_info', {}],
    ['inst.normalize("C:\\\\Games")', 'inst_normalize', { p: 'C:\\Games' }],
    ['inst.browse("C:\\\\")', 'inst_browse', { cur: 'C:\\' }],
    ['inst.running("D:\\\\V")', 'inst_running', { d: 'D:\\V' }],
    ['inst.killRunning("D:\\\\V")', 'inst_kill_running', { d: 'D:\\V' }],
    ['inst.install({ dir: "D:\\\\V", desktop: true, autostart: false, lang: "en" })', 'inst_install',
      { opts: { dir: 'D:\\V', desktop: true, autostart: false, lang: 'en' } }],
    ['inst.uninstall()', 'inst_uninstall', {}],
    ['inst.installAdmin({ dir: "X" })', 'inst_install_admin', { opts: { dir: 'X' } }],
    ['inst.uninstallAdmin()', 'inst_uninstall_admin', {}],
    ['inst.launch()', 'inst_launch', {}],
    ['inst.win("close")', 'inst_win', { a: 'close' }],
    // An undefined value leaves its key out; other values, falsy ones too, go in unchanged.
    ['api.detectGame()', 'game_detect', {}],
    ['api.launch(undefined)', 'game_launch', {}],
    ['api.status(null)', 'server_status', { id: null }],
    ['api.news("")', 'news', { id: '' }],
    ['inst.normalize(0)', 'inst_normalize', { p: 0 }],
    ['api.setSettings({ volume: 0, sound: false })', 'settings_set', { patch: { volume: 0, sound: false } }],
  ];
  for (const [call, command, args] of table) {
    const sent = await lastCall(call);
    assert.deepEqual(sent, [command, args], call);
  }
});

test('the subscriptions hand each event payload to their callback', async () => {
  const seen = await page.evaluate(() => {
    const got = [];
    api.onUpdateProgress((p) => got.push(['update', p]));
    api.onLaunchStatus((p) => got.push(['launch', p]));
    api.onVersionOutdated((p) => got.push(['outdated', p]));
    inst.onProgress((fraction, text) => got.push(['inst', fraction, text]));
    const shell = window.__shellTest;
    shell.fire('update-progress', 0.25);
    shell.fire('launch-status', 'Проверка файлов');
    shell.fire('game-version-outdated', '2.5');
    shell.fire('inst:progress', [0.5, 't']);
    shell.fire('inst:progress', [null, '']);
    shell.fire('other-event', 1);
    return got;
  });
  assert.deepEqual(seen, [
    ['update', 0.25], ['launch', 'Проверка файлов'], ['outdated', '2.5'], ['inst', 0.5, 't'], ['inst', null, ''],
  ]);
});

test('gameSfx gives byte arrays for arrays and copies the other values', async () => {
  const result = await page.evaluate(async () => {
    const sounds = await api.gameSfx();
    return Object.fromEntries(Object.entries(sounds).map(([key, value]) =>
      [key, value instanceof Uint8Array ? ['bytes', Array.from(value)] : ['plain', value]]));
  });
  assert.deepEqual(result, {
    click: ['bytes', [1, 2, 255]], hover: ['bytes', []], name: ['plain', 'pack'], count: ['plain', 3], none: ['plain', null],
  });
  await page.evaluate(() => window.__shellTest.set('sfx_game', null));
  assert.deepEqual(await page.evaluate(() => api.gameSfx()), {});
});

test('a failed command rejects with its error text, which the bridge leaves to the page', async () => {
  await page.evaluate(() => window.__shellTest.set('news', { reject: 'unknown project' }));
  const outcome = await page.evaluate(() => api.news('nope').then(() => 'resolved', (error) => 'rejected: ' + error));
  assert.equal(outcome, 'rejected: unknown project');
});

test('a subscription made before the shell is there waits for it', async () => {
  const late = await openPage(browser, { fresh: true, path: 'fixture/late.html', fixtures: { '/fixture/late.html': '<p>late</p>' } });
  try {
    await late.evaluate(() => {
      window.__savedShell = window.__vantorelShell;
      delete window.__vantorelShell;
      window.__late = [];
      api.onLaunchStatus((p) => window.__late.push(p));
    });
    await late.clock.runFor(300);
    assert.equal(await late.evaluate(() => window.__shellTest.listening('launch-status')), 0);
    await late.evaluate(() => { window.__vantorelShell = window.__savedShell; });
    await late.clock.runFor(30);
    await late.evaluate(() => window.__shellTest.fire('launch-status', 'ready'));
    assert.deepEqual(await late.evaluate(() => window.__late), ['ready']);
    assert.equal(await late.evaluate(() => window.__shellTest.listening('launch-status')), 1);
  } finally {
    await late.context().close();
  }
});

test('a second run of the bridge changes nothing', async () => {
  const source = await readFile(bridgePath, 'utf8');
  const result = await page.evaluate((text) => {
    const api = window.api;
    const inst = window.inst;
    const errors = window.__vantorelErrors;
    const dragAt = window.__vantorelDragAt;
    const open = window.open;
    (0, eval)(text);
    const before = window.__shellTest.calls.length;
    document.getElementById('title').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, detail: 1 }));
    return {
      same: api === window.api && inst === window.inst && errors === window.__vantorelErrors &&
        dragAt === window.__vantorelDragAt && open === window.open,
      drags: window.__shellTest.calls.slice(before).map((c) => c[0]),
    };
  }, source);
  assert.equal(result.same, true);
  assert.deepEqual(result.drags, ['win_drag'], 'one listener, not two');
});

test('presses on drag regions drag or toggle maximise; elsewhere they do nothing', async () => {
  const table = [
    // element, button, click count -> command sent (null: none) and whether the default is kept
    ['title', 0, 1, 'win_drag'],
    ['title', 0, 2, 'win_toggle_max'],
    ['artText', 0, 1, 'win_drag'],
    ['art', 0, 2, 'win_toggle_max'],
    ['freeDrag', 0, 1, 'win_drag'],
    ['topBtn', 0, 1, null],
    ['topBtn', 0, 2, null],
    ['styledNoDrag', 0, 1, null],
    ['artLink', 0, 1, null],
    ['inMenu', 0, 1, null],
    ['barText', 0, 1, 'win_drag'],
    ['barBtn', 0, 1, null],
    ['stage', 0, 1, null],
    ['stage', 0, 2, null],
    ['title', 2, 1, null],
    ['title', 1, 1, null],
  ];
  for (const [id, button, detail, command] of table) {
    const result = await page.evaluate(([id, button, detail]) => {
      const before = window.__shellTest.calls.length;
      const event = new MouseEvent('mousedown', { bubbles: true, cancelable: true, button, detail });
      const kept = document.getElementById(id).dispatchEvent(event);
      return { sent: window.__shellTest.calls.slice(before), kept };
    }, [id, button, detail]);
    const label = `${id} button ${button} × ${detail}`;
    assert.deepEqual(result.sent, command ? [[command, {}]] : [], label);
    assert.equal(result.kept, command === null, label + ': default action');
  }
});

test('the drag test: a style rule decides first, then the fixed selectors', async () => {
  const answers = await page.evaluate(() => Object.fromEntries(
    ['title', 'topBtn', 'styledNoDrag', 'artText', 'artLink', 'inMenu', 'stage', 'freeDrag', 'barText', 'barBtn']
      .map((id) => [id, window.__vantorelDragAt(document.getElementById(id))])));
  assert.deepEqual(answers, {
    title: true, topBtn: false, styledNoDrag: false, artText: true, artLink: false, inMenu: false, stage: false, freeDrag: true,
    barText: true, barBtn: false,
  });
});

test('no context menu opens, anywhere', async () => {
  const kept = await page.evaluate(() => ['title', 'stage', 'topBtn'].map((id) =>
    document.getElementById(id).dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 }))));
  assert.deepEqual(kept, [false, false, false]);
});

test('find, print, save, source and caret-browsing keys are switched off; others work', async () => {
  const table = [
    ['f', { ctrlKey: true }, true], ['p', { ctrlKey: true }, true], ['s', { ctrlKey: true }, true],
    ['u', { ctrlKey: true }, true], ['g', { ctrlKey: true }, true], ['F', { ctrlKey: true }, true],
    ['P', { ctrlKey: true, shiftKey: true }, true], ['f', { ctrlKey: true, altKey: true }, true],
    ['F3', {}, true], ['F7', {}, true], ['F3', { shiftKey: true }, true],
    ['F5', {}, false], ['f', {}, false], ['p', {}, false], ['a', { ctrlKey: true }, false],
    ['c', { ctrlKey: true }, false], ['Escape', {}, false], ['F12', {}, false],
  ];
  for (const [key, modifiers, suppressed] of table) {
    const kept = await page.evaluate(([key, modifiers]) => document.getElementById('stage').dispatchEvent(
      new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...modifiers })), [key, modifiers]);
    assert.equal(kept, !suppressed, `${JSON.stringify(modifiers)} ${key}`);
  }
});

test('window.open asks the launcher to open a truthy address and never makes a window', async () => {
  const table = [
    ['https://example.org/news', [['open_url', { url: 'https://example.org/news' }]]],
    ['', []],
    [null, []],
    [undefined, []],
  ];
  for (const [address, sent] of table) {
    const result = await page.evaluate((address) => {
      const before = window.__shellTest.calls.length;
      const value = window.open(address === null ? undefined : address, '_blank');
      return { value, sent: window.__shellTest.calls.slice(before) };
    }, address);
    assert.equal(result.value, null);
    assert.deepEqual(result.sent, sent, String(address));
  }
  const fromUrl = await page.evaluate(() => {
    const before = window.__shellTest.calls.length;
    window.open(new URL('https://example.org/x'));
    return window.__shellTest.calls.slice(before);
  });
  assert.deepEqual(fromUrl, [['open_url', { url: 'https://example.org/x' }]]);
});

test('script errors and unhandled rejections land in the error list in order', async () => {
  const fresh = await openPage(browser, {
    fresh: true,
    path: 'fixture/errors.html',
    fixtures: {
      '/fixture/errors.html': '<button id="b">b</button><script src="/fixture/load.js"></script><script src="/fixture/later.js"></script>',
      '/fixture/load.js': 'throw new Error("boom at load");\n',
      '/fixture/later.js': 'Promise.reject(new Error("nobody listens"));\n' +
        'Promise.reject("plain reason");\n' +
        'Promise.reject(new Error("handled")).catch(function () {});\n' +
        'document.getElementById("b").addEventListener("click", function () { throw new Error("boom in a handler"); });\n',
    },
  });
  try {
    await until(fresh, () => window.__vantorelErrors.length >= 3);
    await fresh.click('#b');
    await until(fresh, () => window.__vantorelErrors.length >= 4);
    await settle(fresh);
    const errors = await fresh.evaluate(() => window.__vantorelErrors);
    assert.equal(errors.length, 4, JSON.stringify(errors));
    assert.match(errors[0], /boom at load/);
    assert.deepEqual(errors.slice(1, 3), ['rejection: nobody listens', 'rejection: plain reason']);
    assert.match(errors[3], /boom in a handler/);
  } finally {
    await fresh.context().close();
  }
});
