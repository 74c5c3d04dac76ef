// The pages' sound player and icon table: each sound's filter and envelope, the hover limit,
// silent cases, the automatic sounds of bound elements, and the 41 icons in the text colour.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, settle, until } from './harness.mjs';

const PAGE = `<!doctype html><html><body>
  <button id="plain"><span id="inner">in</span><i id="icon">i</i></button>
  <button id="second">2</button>
  <button id="off" disabled>off</button>
  <button id="quiet" data-sfx="none">quiet</button>
  <button id="switcher" data-sfx="switch">sw</button>
  <div class="proj" id="proj">p</div>
  <div class="nrow" id="nrow">n</div>
  <div class="opt" id="opt">o</div>
  <label class="set-row" id="row"><span id="rowText">r</span><input type="checkbox" id="rowBox"></label>
  <div id="plainDiv">d</div>
  <script src="/renderer/sfx.js"></script>
  <script src="/fixture/bind.js"></script>
</body></html>`;

const SOUNDS = {
  // name: [base gain, low-pass frequency, file length in seconds]
  click: [0.45, 1800, 0.07],
  hover: [0.22, 1600, 0.05],
  switch: [0.45, 2200, 0.06],
  play: [0.5, 2600, 0.35],
  success: [0.5, 2600, 0.35],
  error: [0.45, 2000, 0.30],
  done: [0.5, 2600, 0.45],
};

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function soundPage(fixtures = {}) {
  const page = await openPage(browser, {
    path: 'fixture/sfx.html',
    fixtures: { '/fixture/sfx.html': PAGE, '/fixture/bind.js': 'SFX.bind();', ...fixtures },
  });
  // Every clip loads on its own, so each one that is served is waited for. Hover goes last: once
  // played, the limit holds it back until the clock moves, which it does only after this wait.
  const served = Object.keys(SOUNDS).filter((name) => fixtures[`/assets/sfx/${name}.wav`] !== null)
    .sort((a, b) => (a === 'hover') - (b === 'hover'));
  await until(page, (names) => names.every((name) => {
    window.__played.length = 0;
    window.SFX.play(name);
    return window.__played.length === 1;
  }), served);
  await clear(page);
  await page.clock.runFor(1000);
  return page;
}

const played = (page) => page.evaluate(() => window.__played.map((p) => p.file.replace('.wav', '')));
const clear = (page) => page.evaluate(() => { window.__played.length = 0; });

test('each sound plays through its low-pass filter with the fixed envelope', async () => {
  const page = await soundPage();
  await page.evaluate(() => window.SFX.set({ volume: 0.8 }));
  for (const [name, [gain, frequency, length]] of Object.entries(SOUNDS)) {
    await clear(page);
    await page.clock.runFor(200);
    await page.evaluate((n) => window.SFX.play(n), name);
    const [sound] = await page.evaluate(() => window.__played);
    assert.ok(sound, name + ' played');
    assert.equal(sound.file, name + '.wav');
    assert.ok(Math.abs(sound.duration - length) < 0.0005, `${name} lasts ${sound.duration} s`);
    assert.deepEqual(sound.filter, { type: 'lowpass', frequency, q: 0.5 });
    assert.equal(sound.output, true, name + ' reaches the output');
    const start = sound.start;
    const [set, rise, fall] = sound.gain;
    assert.deepEqual(set, ['set', 0, start]);
    assert.equal(rise[0], 'linear');
    assert.ok(Math.abs(rise[1] - 0.8 * gain) < 1e-9, name + ' level');
    assert.ok(Math.abs(rise[2] - (start + 0.025)) < 1e-9);
    assert.equal(fall[0], 'target');
    assert.equal(fall[1], 0);
    assert.ok(Math.abs(fall[2] - (start + Math.max(0.03, 0.6 * sound.duration))) < 1e-9, name + ' decay start');
    assert.ok(Math.abs(fall[3] - Math.max(0.02, 0.25 * sound.duration)) < 1e-9, name + ' decay time');
  }
});

test('hover sounds at most once per 140 ms', async () => {
  const page = await soundPage();
  // ms after the previous step -> whether that hover plays
  const table = [[0, true], [100, false], [39, false], [1, true], [140, true], [139, false], [200, true]];
  const seen = [];
  for (const [wait, _] of table) {
    await page.clock.runFor(wait);
    await clear(page);
    await page.evaluate(() => window.SFX.play('hover'));
    seen.push((await played(page)).length === 1);
  }
  assert.deepEqual(seen, table.map((row) => row[1]));
});

test('silent while off or at volume 0, and for a name without a buffer', async () => {
  const page = await soundPage({ '/assets/sfx/error.wav': null });
  const table = [
    [{ volume: 0 }, 'click', 0],
    [{ volume: 0.5 }, 'click', 1],
    [{ enabled: false }, 'click', 0],
    [{ volume: 1 }, 'click', 0],
    [{ enabled: true }, 'click', 1],
    [{ volume: -1 }, 'click', 0],
    [{ volume: 0.6 }, 'error', 0],
    [{}, 'no-such-sound', 0],
    [{}, 'done', 1],
  ];
  for (const [settings, name, count] of table) {
    await clear(page);
    await page.evaluate(([s, n]) => { window.SFX.set(s); window.SFX.play(n); }, [settings, name]);
    assert.equal((await played(page)).length, count, JSON.stringify(settings) + ' ' + name);
  }
});

test('bound elements: hover and click sounds, none for disabled ones, no click for data-sfx "none"', async () => {
  const page = await soundPage();
  // element, pointer came from -> sound on hover
  const hovers = [
    ['plain', 'plainDiv', ['hover']],
    ['inner', 'icon', []],
    ['inner', 'plain', []],
    ['second', 'inner', ['hover']],
    ['off', 'plainDiv', []],
    ['quiet', 'plainDiv', ['hover']],
    ['proj', 'plainDiv', ['hover']],
    ['nrow', 'plainDiv', ['hover']],
    ['opt', 'plainDiv', ['hover']],
    ['rowText', 'plainDiv', ['hover']],
    ['plainDiv', 'plain', []],
  ];
  for (const [target, from, expected] of hovers) {
    await page.clock.runFor(200);
    await clear(page);
    await page.evaluate(([t, f]) => document.getElementById(t).dispatchEvent(
      new MouseEvent('mouseover', { bubbles: true, relatedTarget: document.getElementById(f) })), [target, from]);
    assert.deepEqual(await played(page), expected, `${target} from ${from}`);
  }
  const clicks = [
    ['plain', ['click']], ['inner', ['click']], ['off', []], ['quiet', []], ['switcher', ['switch']],
    ['proj', []], ['nrow', ['click']], ['opt', ['click']], ['rowText', ['click']], ['plainDiv', []],
  ];
  for (const [target, expected] of clicks) {
    await clear(page);
    await page.evaluate((t) => document.getElementById(t).click(), target);
    assert.deepEqual(await played(page), expected, target);
  }
});

test('the click sound starts before the page\'s own click handler', async () => {
  const page = await soundPage({ '/fixture/bind.js': 'SFX.bind(); document.getElementById("plain").addEventListener("click", function () { window.__atClick = window.__played.length; });' });
  await clear(page);
  await page.evaluate(() => document.getElementById('plain').click());
  assert.equal(await page.evaluate(() => window.__atClick), 1);
});

test('41 icons drawn in the text colour; the pages leave no icon empty', async () => {
  const page = await openPage(browser, { path: 'renderer/index.html', answers: {} });
  await until(page, () => typeof window.ICONS === 'object');
  const icons = await page.evaluate(() => Object.entries(window.ICONS).map(([name, svg]) => {
    const holder = document.createElement('div');
    holder.innerHTML = svg;
    const drawing = holder.firstElementChild;
    return [name, drawing.tagName, drawing.getAttribute('viewBox'), drawing.getAttribute('fill'), holder.children.length,
      drawing.querySelectorAll('[fill]:not([fill="currentColor"]):not([fill="none"])').length];
  }));
  const names = ['play', 'house', 'news', 'gear', 'minus', 'square', 'x', 'discord', 'globe', 'telegram', 'users', 'ping',
    'crown', 'external', 'folder', 'download', 'check', 'warning', 'steam', 'translate', 'power', 'refresh', 'caret',
    'lightning', 'shield', 'clock', 'map', 'crosshair', 'rocket', 'info', 'copy', 'spinner', 'plus', 'controller',
    'trophy', 'pin', 'star', 'arrowRight', 'hourglass', 'lock', 'vk'];
  assert.deepEqual(icons.map((i) => i[0]).sort(), names.slice().sort());
  for (const [name, tag, box, fill, count, otherFills] of icons) {
    assert.deepEqual([tag, box, fill, count, otherFills], ['svg', name === 'vk' ? '0 0 24 24' : '0 0 256 256', 'currentColor', 1, 0], name);
  }
  for (const path of ['renderer/index.html', 'installer/index.html']) {
    const shown = await openPage(browser, { path, answers: {} });
    await until(shown, () => document.querySelector('i[data-icon] svg') !== null);
    const empty = await shown.evaluate(() => Array.from(document.querySelectorAll('i[data-icon]'))
      .filter((i) => i.innerHTML.trim() === '').map((i) => i.getAttribute('data-icon')));
    assert.deepEqual(empty, [], path);
  }
});
