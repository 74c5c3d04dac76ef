// The main page's layout at the window's default and smallest sizes, its fonts, and screenshots
// of both pages in their named states (kept in the test artefacts to be looked at, not compared).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, settle, until, screenshot, calls, finishMotion } from './harness.mjs';
import { answers } from './main_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function mainPage(viewport, query = '', overrides = {}) {
  const page = await openPage(browser, { path: 'renderer/index.html', query, answers: answers(overrides), viewport });
  await until(page, () => document.getElementById('aboutVer').textContent !== '' && document.querySelector('#ready .rrow') !== null);
  await settle(page);
  await page.clock.runFor(1000);
  await settle(page);
  await page.evaluate(() => document.fonts.ready);
  await finishMotion(page);
  return page;
}

const box = (page, selector) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return { left: Math.round(r.left), top: Math.round(r.top), right: Math.round(r.right), bottom: Math.round(r.bottom), width: Math.round(r.width), height: Math.round(r.height) };
}, selector);

for (const viewport of [{ width: 1280, height: 760 }, { width: 1100, height: 680 }]) {
  test(`layout boxes at ${viewport.width} × ${viewport.height}`, async () => {
    const { width, height } = viewport;
    const page = await mainPage(viewport);
    const rail = await box(page, '.rail');
    assert.deepEqual([rail.left, rail.width], [0, 92], 'rail');
    const topbar = await box(page, '.topbar');
    assert.deepEqual([topbar.left, topbar.top, topbar.right, topbar.height], [92, 0, width, 92], 'top bar');
    const stage = await box(page, '#stage');
    assert.deepEqual([stage.left, stage.top, stage.width], [150, 150, 640], 'stage');
    assert.equal((await box(page, '#play')).height, 48, 'Play');
    assert.ok((await box(page, '#tagline')).width <= 460, 'tagline');
    const cards = await page.evaluate(() => Array.from(document.querySelectorAll('.widgets .card')).map((card) => {
      const r = card.getBoundingClientRect();
      return { left: r.left, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    }));
    assert.equal(cards.length, 3);
    assert.equal(Math.round(cards[0].left), 150, 'widgets start at 150');
    assert.equal(Math.round(cards[2].right), width - 40, 'widgets end 40 from the right');
    for (const card of cards) {
      assert.ok(Math.abs(card.width - cards[0].width) < 0.5, 'equal columns');
      assert.equal(Math.round(card.height), 176, 'card height');
      assert.equal(Math.round(card.bottom), height - 34, '34 above the bottom');
    }
    assert.ok(Math.abs(cards[1].left - cards[0].right - 22) < 0.5 && Math.abs(cards[2].left - cards[1].right - 22) < 0.5, 'gaps of 22');
    assert.equal((await box(page, '#tOnline')).height, 96, 'tile');
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#tOnline .tile-num')).fontSize), '26px');
    // The server's address line is whole inside its card, not cut at the card's bottom.
    const address = await page.evaluate(() => {
      const line = document.getElementById('tAddr');
      const card = line.closest('.card');
      const inner = card.getBoundingClientRect().bottom - parseFloat(getComputedStyle(card).paddingBottom);
      return { text: line.textContent, height: line.clientHeight, needs: line.scrollHeight, below: line.getBoundingClientRect().bottom - inner };
    });
    assert.notEqual(address.text, '', 'the address is shown');
    assert.ok(address.height >= address.needs, `address line of ${address.needs} px in a box of ${address.height} px`);
    assert.ok(address.below <= 0.5, `address line ${address.below} px below the card's content`);
    const projects = await page.evaluate(() => Array.from(document.querySelectorAll('#projects .proj')).map((p) => p.getBoundingClientRect()));
    for (const project of projects) assert.deepEqual([Math.round(project.width), Math.round(project.height)], [50, 50]);
    assert.equal(Math.round(projects[1].top - projects[0].bottom), 10, 'project buttons 10 apart');

    await page.click('#openSettings');
    await page.clock.runFor(1000);
    await finishMotion(page);
    const drawer = await box(page, '#drawer');
    assert.deepEqual([drawer.width, drawer.top, width - drawer.right, height - drawer.bottom], [400, 12, 12, 12], 'drawer');
    await page.keyboard.press('Escape');

    await page.evaluate(() => window.__shellTest.set('update_check', { available: false }));
    await finishMotion(page);
    await page.click('#openSettings');
    // A click on a sliding drawer would make the driver scroll the panel to reach the button.
    await finishMotion(page);
    await page.click('#checkUpd');
    await settle(page);
    await finishMotion(page);
    const toast = await box(page, '#toast');
    assert.ok(Math.abs((toast.left + toast.right) / 2 - width / 2) <= 1, 'toast centred: ' + JSON.stringify(toast));
    assert.equal(height - toast.bottom, 30, 'toast 30 above the bottom');
  });
}

test('look: colours, fonts and drag regions of the main page', async () => {
  const page = await mainPage({ width: 1280, height: 760 });
  const look = await page.evaluate(() => {
    const style = (s) => getComputedStyle(document.querySelector(s));
    return {
      panelRadius: style('.app').borderTopLeftRadius,
      base: style('.app').backgroundColor,
      text: style('body').color,
      select: style('body').userSelect,
      wordmarkFirst: [style('#wordmark > :first-child').fontFamily.split(',')[0].replace(/["']/g, ''), style('#wordmark > :first-child').fontSize],
      wordmarkSecond: [style('#wordmark > :nth-child(2)').fontSize, style('#wordmark > :nth-child(2)').color],
      body: style('body').fontFamily,
      topbar: style('.topbar').getPropertyValue('-webkit-app-region') || style('.topbar').getPropertyValue('app-region'),
      faces: Array.from(document.fonts).filter((f) => f.status === 'loaded').map((f) => f.family.replace(/["']/g, '') + ' ' + f.weight),
    };
  });
  assert.equal(look.panelRadius, '22px');
  assert.equal(look.base, 'rgb(10, 11, 13)');
  assert.equal(look.text, 'rgb(241, 243, 241)');
  assert.equal(look.select, 'none');
  assert.deepEqual(look.wordmarkFirst, ['Unbounded', '64px']);
  assert.deepEqual(look.wordmarkSecond, ['76px', 'rgb(255, 230, 0)']);
  assert.match(look.body, /^"?Manrope"?, "Segoe UI", sans-serif$/);
  assert.equal(look.topbar, 'drag');
  assert.ok(look.faces.length >= 2, 'loaded faces: ' + look.faces.join(', '));
  assert.ok(look.faces.some((f) => f.startsWith('Unbounded')) && look.faces.some((f) => f.startsWith('Manrope')), look.faces.join(', '));
  const drags = await page.evaluate(() => ['.topbar', '[data-win="close"]', '#stage', '.rail-logo', '#profile']
    .map((s) => window.__vantorelDragAt(document.querySelector(s))));
  assert.deepEqual(drags, [true, false, false, false, false]);
});

const MAIN_SHOTS = [
  ['default', 'cyber'],
  ['en', 'cyber_en'],
  ['settings', 'cyber_settings'],
  ['pfmenu', 'cyber_pfmenu'],
  ['hover', 'cyber_hover'],
  ['guest', 'cyber_guest'],
];

test('main page screenshots', async () => {
  for (const [state, shot] of MAIN_SHOTS) {
    const page = await mainPage({ width: 1280, height: 760 }, 'shot=' + shot);
    const seen = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      name: document.getElementById('pfName').textContent,
      drawer: document.getElementById('drawer').classList.contains('open'),
      menu: document.getElementById('pfMenu').classList.contains('open'),
      hover: document.querySelectorAll('.hover').length,
    }));
    assert.equal(seen.lang, state === 'en' ? 'en' : 'ru', state);
    assert.equal(seen.drawer, state === 'settings', state);
    assert.equal(seen.menu, state === 'pfmenu', state);
    assert.equal(seen.hover, state === 'hover' ? 2 : 0, state);
    assert.equal(seen.name, state === 'guest' ? 'Войти через Steam' : 'Nomad_Vee', state);
    assert.deepEqual(await calls(page, 'profile'), [], 'screenshots show a sample profile');
    await finishMotion(page);
    await screenshot(page, `main-${state}.png`);
  }
});

const WIZARD_SHOTS = ['welcome', 'path_hover', 'progress', 'done', 'un_progress', 'error_running', 'error_admin', 'uninstall'];

test('wizard screenshots', async () => {
  for (const name of WIZARD_SHOTS) {
    const mode = name === 'uninstall' || name.startsWith('un_') ? 'uninstall' : 'install';
    const shot = name === 'welcome' || name === 'uninstall' ? '' : name;
    const page = await openPage(browser, {
      path: 'installer/index.html',
      viewport: { width: 860, height: 540 },
      answers: {
        inst_info: { mode, lang: 'ru', version: '1.0.74', size: 314572800, defaultDir: 'C:\\Users\\Player\\AppData\\Local\\Vantorel', shot },
        inst_normalize: { dir: 'C:\\Users\\Player\\AppData\\Local\\Vantorel', valid: true, free: 52613349376 },
      },
    });
    await until(page, () => document.querySelector('section[data-page].on') !== null);
    await page.clock.runFor(1000);
    await page.evaluate(() => document.fonts.ready);
    const page_ = await page.evaluate(() => document.querySelector('section[data-page].on').getAttribute('data-page'));
    const expected = { path_hover: 'path', un_progress: 'progress', error_running: 'error', error_admin: 'error' }[name] || name;
    assert.equal(page_, expected, name);
    await finishMotion(page);
    await screenshot(page, `wizard-${name}.png`);
  }
});

