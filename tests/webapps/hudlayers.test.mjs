// The HUD's other layers in the page: the own crosshair (its settings through window.Crosshair,
// what the game hears, when it shows and when its picture is made again) and the interaction
// hint tile.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

const STATE = { on: true, full: false, flat: false, talk: 0, near: 0, xh: [1, 0, 0, 0, 1] };
async function feed(page, ms, data) {
  for (let at = 0; at < ms; at += 100) {
    await emit(page, 'hud:state', data);
    await page.clock.runFor(100);
  }
}
const xhairSends = async (page) => (await sent(page, { clear: true })).filter((entry) => entry.startsWith('hud:xhair'));
const crosshairShown = (page) => page.evaluate(() => window.UI.isOpen('xhair') && document.querySelector('.xhair-app').classList.contains('shown'));

test('the settings are cleaned, stored and told to the game and the listeners', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'hud:hello', 'null');
  assert.deepEqual(await xhairSends(page), ['hud:xhair|0']);
  const result = await page.evaluate(() => {
    const heard = [];
    window.Crosshair.onChange((settings) => heard.push(settings));
    const stored = window.Crosshair.set({ on: true, color: 'ABC', size: 99, outline: 'yes' });
    return { stored, heard, saved: JSON.parse(localStorage.getItem('vantorel.xhair')), now: window.Crosshair.get() };
  });
  const expected = { on: true, type: 'cross', color: '#aabbcc', size: 40, thick: 2, gap: 5, alpha: 100, outline: false, aim: false, tpp: true };
  assert.deepEqual(result, { stored: true, heard: [expected], saved: expected, now: expected });
  assert.deepEqual(await xhairSends(page), ['hud:xhair|1']);
  // A state that still reports the old value is answered; one that agrees is not.
  await emit(page, 'hud:state', { ...STATE, xh: [0, 0, 0, 0, 0] });
  await emit(page, 'hud:state', { ...STATE, xh: [0, 0, 0, 0, 1] });
  assert.deepEqual(await xhairSends(page), ['hud:xhair|1']);
  await emit(page, 'hud:hello', 'null');
  assert.deepEqual(await xhairSends(page), ['hud:xhair|1']);
  // The stored settings come back after a reload.
  await page.reload();
  await page.waitForFunction(() => window.Crosshair !== undefined);
  assert.equal(await page.evaluate(() => window.Crosshair.get().color), '#aabbcc');
  await closePage(page);
});

test('the crosshair shows with a weapon on foot as the view allows, and hides for vehicles, other apps and stale states', async () => {
  const page = await openPage(env.browser, env.server);
  await page.evaluate(() => window.Crosshair.set({ on: true }));
  const cases = [
    [[1, 0, 0, 0, 1], {}, true, 'first person'],
    [[1, 1, 0, 0, 1], {}, false, 'aiming'],
    [[1, 1, 0, 0, 1], { aim: true }, true, 'aiming allowed'],
    [[2, 0, 1, 0, 1], {}, true, 'third person'],
    [[2, 0, 1, 0, 1], { tpp: false }, false, 'third person off'],
    [[1, 0, 0, 1, 1], {}, false, 'in a vehicle'],
    [[0, 0, 0, 0, 1], {}, false, 'no weapon'],
  ];
  for (const [xh, settings, expected, name] of cases) {
    await page.evaluate((change) => window.Crosshair.set({ aim: false, tpp: true, ...change }), settings);
    await feed(page, 200, { ...STATE, xh });
    assert.equal(await crosshairShown(page), expected, name);
  }
  await feed(page, 200, STATE);
  assert.equal(await crosshairShown(page), true);
  await emit(page, 'demo:toggle', {});
  await feed(page, 600, STATE);
  assert.equal(await crosshairShown(page), false, 'another app');
  await page.evaluate(() => window.UI.close('demo'));
  await feed(page, 200, STATE);
  assert.equal(await crosshairShown(page), true);
  // While the HUD chat is typed in, hiding keeps the layer open: closing it would drop the focus.
  await emit(page, 'hud:chatOpen', { staff: false });
  await sent(page, { clear: true });
  await feed(page, 600, { ...STATE, xh: [0, 0, 0, 0, 1] });
  assert.deepEqual([await crosshairShown(page), await page.evaluate(() => window.UI.isOpen('xhair'))], [false, true]);
  assert.equal((await sent(page)).includes('__focus|false'), false);
  await emit(page, 'hud:chatClose', 'null');
  await feed(page, 200, STATE);
  assert.equal(await crosshairShown(page), true);
  // No state for 3 s: the next check (every 500 ms) hides it, and the layer goes away 160 ms later.
  await page.clock.runFor(2800);
  assert.equal(await crosshairShown(page), true, 'still live');
  await page.clock.runFor(700);
  assert.equal(await crosshairShown(page), false, 'stale');
  await page.clock.runFor(200);
  assert.equal(await page.evaluate(() => document.querySelector('.xhair-app').classList.contains('away')), true);
  await closePage(page);
});

test('the picture is centred and made again only when the settings or the window size change', async () => {
  const page = await openPage(env.browser, env.server);
  await page.evaluate(() => window.Crosshair.set({ on: true, thick: 2 }));
  await feed(page, 200, STATE);
  const picture = () => page.$eval('.xhair-picture', (node) => {
    const svg = node.querySelector('svg');
    const box = svg.getBoundingClientRect();
    return { side: svg.getAttribute('width'), centreX: box.left + box.width / 2, centreY: box.top + box.height / 2,
      shifted: svg.innerHTML.includes('translate(0.5 0.5)') };
  });
  assert.deepEqual(await picture(), { side: '38', centreX: 960, centreY: 540, shifted: false });
  await page.evaluate(() => {
    window.__rebuilt = 0;
    new MutationObserver((records) => { window.__rebuilt += records.length; }).observe(document.querySelector('.xhair-picture'), { childList: true });
  });
  await feed(page, 1000, STATE);
  await page.evaluate(() => window.Crosshair.set({ on: true }));
  assert.equal(await page.evaluate(() => window.__rebuilt), 0, 'the same settings keep the picture');
  await page.evaluate(() => window.Crosshair.set({ size: 12 }));
  assert.equal(await page.evaluate(() => window.__rebuilt), 1);
  await page.setViewportSize({ width: 2560, height: 1440 });
  await feed(page, 600, STATE);
  assert.equal(await page.evaluate(() => window.__rebuilt), 2);
  // At 4/3 the thickness is 3 pixels (odd, shifted) and the arms reach 8.5 + 16: 2 × (25 + 1 + 2).
  assert.deepEqual(await picture(), { side: '56', centreX: 1280, centreY: 720, shifted: true });
  await shot(page, 'xhair');
  await closePage(page);
});

test('the hint tile shows the key, the action and the caption as text, and closes 200 ms after it hides', async () => {
  const page = await openPage(env.browser, env.server);
  const tile = () => page.evaluate(() => {
    const visible = (selector) => !document.querySelector(selector).hidden;
    return { open: window.UI.isOpen('hudhint'), shown: document.querySelector('.hint-app').classList.contains('shown'),
      key: visible('.hint-key') ? document.querySelector('.hint-key').textContent : null,
      title: document.querySelector('.hint-title').textContent,
      caption: visible('.hint-caption') ? document.querySelector('.hint-caption').textContent : null,
      markup: document.querySelectorAll('.hint-tile b, .hint-tile img').length };
  });
  await feed(page, 200, { ...STATE, hint: { k: 'E', t: 'Открыть дверь', s: '' } });
  assert.deepEqual(await tile(), { open: true, shown: true, key: 'E', title: 'Открыть дверь', caption: null, markup: 0 });
  await feed(page, 200, { ...STATE, hint: { k: '', t: '<b>Сесть</b>', s: '<img src=x>Такси' } });
  assert.deepEqual(await tile(), { open: true, shown: true, key: null, title: '<b>Сесть</b>', caption: '<img src=x>Такси', markup: 0 });
  await shot(page, 'hudhint');
  await emit(page, 'hud:state', STATE);
  await page.clock.runFor(199);
  assert.deepEqual([(await tile()).open, (await tile()).shown], [true, false]);
  await page.clock.runFor(1);
  assert.equal((await tile()).open, false);
  // No title, another app or a stale state: no tile.
  await feed(page, 200, { ...STATE, hint: { k: 'E', t: '', s: 'x' } });
  assert.equal((await tile()).open, false);
  await feed(page, 200, { ...STATE, hint: { k: 'E', t: 'Говорить', s: '' } });
  await emit(page, 'demo:toggle', {});
  await page.clock.runFor(250);
  assert.equal((await tile()).shown, false);
  await closePage(page);
});

test('a page storage that refuses reads and writes leaves the defaults and reports the failed store', async () => {
  const page = await openPage(env.browser, env.server);
  await page.addInitScript(() => {
    Storage.prototype.getItem = () => { throw new Error('denied'); };
    Storage.prototype.setItem = () => { throw new Error('denied'); };
  });
  await page.reload();
  await page.waitForFunction(() => window.Crosshair !== undefined);
  assert.ok((await sent(page)).includes('hud:ready|full'));
  assert.deepEqual(await page.evaluate(() => window.Crosshair.get()), await page.evaluate(() => window.Crosshair.defaults));
  assert.equal(await page.evaluate(() => window.Crosshair.set({ on: true, size: 20 })), false);
  assert.deepEqual(await page.evaluate(() => [window.Crosshair.get().on, window.Crosshair.get().size]), [true, 20], 'the page still uses them');
  await emit(page, 'hud:mode', '"lite"');
  await emit(page, 'hud:hello', 'null');
  assert.ok((await sent(page)).includes('hud:xhair|1'));
  assert.deepEqual(page.errors, []);
  await closePage(page);
});
