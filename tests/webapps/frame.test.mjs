// The page's frame: the router's focus and visibility, the stage's scale, the bridge's events,
// the policy's refusal of inline handlers and the local bridge without the game.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

// A HUD layer of the test's own beside the page's apps.
const addHudApp = (page) => page.evaluate(() => {
  const root = document.createElement('div');
  root.className = 'overlay-app';
  document.body.append(root);
  window.UI.register('testhud', { root, hud: true });
});

test('the page loads its scripts in order and says it is ready', async () => {
  const page = await openPage(env.browser, env.server);
  assert.deepEqual(await sent(page), ['hud:ready|full', '__log|ui router ready']);
  assert.deepEqual(page.errors, []);
  assert.equal(await page.evaluate(() => document.title), 'Vantorel WebUI');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'ru');
  await closePage(page);
});

test('closing the focused app gives focus back; closing the last app hides the page 180 ms later', async () => {
  const page = await openPage(env.browser, env.server);
  await addHudApp(page);
  await sent(page, { clear: true });
  await page.evaluate(() => window.UI.open('demo'));
  await page.evaluate(() => window.UI.open('testhud'));
  assert.deepEqual(await sent(page, { clear: true }), ['__focus|true', '__visible|true']);
  assert.deepEqual(await page.evaluate(() => window.UI.focusApps()), ['demo'], 'HUD layers take no focus');

  await page.evaluate(() => window.UI.close('demo'));
  await page.clock.runFor(1000);
  assert.deepEqual(await sent(page, { clear: true }), ['__focus|false'], 'the HUD layer keeps the page visible');

  await page.evaluate(() => window.UI.close('testhud'));
  await page.clock.runFor(179);
  assert.deepEqual(await sent(page), ['__focus|false']);
  await page.clock.runFor(1);
  assert.deepEqual(await sent(page, { clear: true }), ['__focus|false', '__visible|false']);

  // An app that opens within the 180 ms keeps the page.
  await page.evaluate(() => window.UI.open('testhud'));
  await page.evaluate(() => window.UI.close('testhud'));
  await page.clock.runFor(100);
  await page.evaluate(() => window.UI.open('demo'));
  await page.clock.runFor(500);
  assert.deepEqual(await sent(page, { clear: true }), ['__visible|true', '__focus|false', '__focus|true']);

  // Closed or unknown apps do nothing.
  await page.evaluate(() => { window.UI.close('testhud'); window.UI.close('nothing'); window.UI.open('nothing'); });
  assert.deepEqual(await sent(page), []);
  assert.equal(await page.evaluate(() => window.UI.isOpen('demo')), true);
  await closePage(page);
});

test('the stage keeps 1920x1080 and scales to the window', async () => {
  const page = await openPage(env.browser, env.server);
  const stage = () => page.evaluate(() => {
    const style = getComputedStyle(document.documentElement);
    return [Number(style.getPropertyValue('--ui-scale')), style.getPropertyValue('--stage-w').trim(), style.getPropertyValue('--stage-h').trim()];
  });
  const cases = [
    [1920, 1080, 1, '1920px', '1080px'],
    [2560, 1440, 1.333, '1920px', '1080px'],
    [3440, 1440, 1.333, '2580px', '1080px'],
    [1280, 1024, 0.667, '1920px', '1536px'],
  ];
  for (const [width, height, scale, stageW, stageH] of cases) {
    await page.setViewportSize({ width, height });
    // The page rescales on its resize event, which may come after setViewportSize returns; two
    // windows can share a stage width (1920x1080 and 2560x1440), so wait until the stage times
    // the scale gives this window.
    await page.waitForFunction(([w, h]) => {
      const style = getComputedStyle(document.documentElement);
      const scale = Number(style.getPropertyValue('--ui-scale'));
      const px = (name) => parseFloat(style.getPropertyValue(name)) * scale;
      return Math.abs(px('--stage-w') - w) < 1 && Math.abs(px('--stage-h') - h) < 1;
    }, [width, height], { polling: 20 });
    const [gotScale, gotW, gotH] = await stage();
    assert.ok(Math.abs(gotScale - scale) < 0.001, width + 'x' + height + ': scale ' + gotScale);
    assert.equal(Math.round(parseFloat(gotW)) + 'px', stageW);
    assert.equal(Math.round(parseFloat(gotH)) + 'px', stageH);
  }
  await closePage(page);
});

test('events carry parsed JSON or the raw text, and "*" callbacks hear every event', async () => {
  const page = await openPage(env.browser, env.server);
  await page.evaluate(() => {
    window.__heard = [];
    window.vantorel.on('test:one', (data) => window.__heard.push(['one', data]));
    window.vantorel.on('*', (event, data) => window.__heard.push(['*', event, data]));
  });
  await emit(page, 'test:one', { a: 1 });
  await emit(page, 'test:one', 'not json {');
  await emit(page, 'test:two', '42');
  assert.deepEqual(await page.evaluate(() => window.__heard), [
    ['one', { a: 1 }], ['*', 'test:one', { a: 1 }],
    ['one', 'not json {'], ['*', 'test:one', 'not json {'],
    ['*', 'test:two', 42],
  ]);
  await closePage(page);
});

test('the page policy runs no handler written into markup', async () => {
  const page = await openPage(env.browser, env.server);
  await page.evaluate(() => {
    document.body.insertAdjacentHTML('beforeend', '<button id="inline" onclick="window.__inlineRan = true">x</button>');
  });
  await page.click('#inline');
  assert.equal(await page.evaluate(() => window.__inlineRan), undefined);
  await closePage(page);
});

test('without the game the router makes a local bridge that logs what is sent', async () => {
  const page = await openPage(env.browser, env.server, { bridge: false });
  assert.equal(await page.evaluate(() => window.vantorel.mock), true);
  await page.evaluate(() => {
    window.__heard = [];
    window.vantorel.on('x:y', (data) => window.__heard.push(data));
    window.vantorel.on('*', (event, data) => window.__heard.push(event));
    window.vantorel._emit('x:y', '{"b":2}');
    window.vantorel.send('demo:message', { text: 'hi' });
    window.vantorel.focus(true);
    window.vantorel.off('x:y', () => {});
  });
  assert.deepEqual(await page.evaluate(() => window.__heard), [{ b: 2 }, 'x:y']);
  assert.ok(page.console.some((line) => line.startsWith('[send] demo:message')), page.console.join('\n'));
  assert.ok(page.console.includes('[log] ui router ready'), page.console.join('\n'));
  await emit(page, 'demo:toggle', {});
  await page.clock.runFor(50);
  await shot(page, 'demo-local-bridge');
  await closePage(page);
});
