// The death screen in the page: the wait as m:ss and its bar against the largest wait seen, the
// state line, the three actions, the answer to every update, and a layer that takes no focus and
// no pointer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

const update = (extra = {}) => ({ left: 120, medics: 2, call: 0, medic: '', dist: -1, killer: '', reported: false, ...extra });
const isOpen = (page) => page.evaluate(() => window.UI.isOpen('death'));
const bar = (page) => page.$eval('.death-fill', (node) => parseFloat(node.style.width));
const actions = (page) => page.$$eval('.death-action', (nodes) => nodes.map((node) =>
  (node.hidden ? 'hidden' : node.classList.contains('disabled') ? 'disabled' : node.classList.contains('hot') ? 'hot' : 'on')));

test('the wait shows as m:ss and the bar fills against the largest wait since the screen opened', async () => {
  const page = await openPage(env.browser, env.server);
  const cases = [
    [125, 'Очнуться в больнице можно будет через', '2:05', 0],
    [100, 'Очнуться в больнице можно будет через', '1:40', 20],
    [250, 'Очнуться в больнице можно будет через', '4:10', 0],
    [9, 'Очнуться в больнице можно будет через', '0:09', 96.4],
    [0, 'Можно очнуться в больнице', null, 100],
  ];
  for (const [left, text, clock, filled] of cases) {
    await emit(page, 'death:update', update({ left }));
    assert.equal(await page.textContent('.death-wait-text'), text, `left ${left}`);
    assert.equal(await page.isVisible('.death-clock'), clock !== null, `left ${left}`);
    if (clock !== null) assert.equal(await page.textContent('.death-clock'), clock, `left ${left}`);
    assert.ok(Math.abs((await bar(page)) - filled) < 0.01, `left ${left}: ${await bar(page)}`);
  }
  assert.equal(await page.textContent('.death-heading'), 'Без сознания');
  await shot(page, 'death');

  await emit(page, 'death:close', '');
  assert.equal(await isOpen(page), false);
  await emit(page, 'death:update', update({ left: 60 }));
  assert.equal(await bar(page), 0, 'a new opening starts a new bar');
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('the state line tells the medics on duty and the call', async () => {
  const page = await openPage(env.browser, env.server);
  const cases = [
    [{ medics: 3 }, 'Медиков на смене: 3.'],
    [{ medics: 0 }, 'Медиков на смене нет.'],
    [{ medics: 2, call: 1 }, 'Медиков на смене: 2. Вызов отправлен.'],
    [{ medics: 0, call: 1 }, 'Медиков на смене нет. Вызов отправлен.'],
    [{ call: 2, medic: 'Ann Lee', dist: 35 }, 'Вызов принят, медик в пути: Ann Lee, 35 м.'],
    [{ call: 2, medic: 'Ann Lee', dist: -1 }, 'Вызов принят, медик в пути: Ann Lee.'],
    [{ call: 2, medic: '', dist: 0 }, 'Вызов принят, медик в пути: 0 м.'],
    [{ call: 2, medic: '' }, 'Вызов принят, медик в пути.'],
    [{ medics: 'many', call: 'x' }, 'Медиков на смене нет.'],
  ];
  for (const [extra, line] of cases) {
    await emit(page, 'death:update', update(extra));
    assert.equal(await page.textContent('.death-state'), line, JSON.stringify(extra));
  }
  await closePage(page);
});

test('the actions follow the call, the killer and the wait', async () => {
  const page = await openPage(env.browser, env.server);
  const cases = [
    [{ left: 60, call: 0, killer: 'Raven' }, ['hot', 'on', 'disabled']],
    [{ left: 60, call: 1, killer: 'Raven' }, ['disabled', 'on', 'disabled']],
    [{ left: 60, call: 2, killer: 'Raven', reported: true }, ['disabled', 'hidden', 'disabled']],
    [{ left: 60, call: 0, killer: '' }, ['hot', 'hidden', 'disabled']],
    [{ left: 0, call: 0, killer: 'Raven' }, ['on', 'on', 'hot']],
  ];
  for (const [extra, states] of cases) {
    await emit(page, 'death:update', update(extra));
    assert.deepEqual(await actions(page), states, JSON.stringify(extra));
  }
  assert.deepEqual(await page.$$eval('.death-action', (nodes) => nodes.map((node) => node.textContent)),
    ['EВызвать Trauma Team', 'RСообщить NCPD', 'EnterОчнуться в больнице']);
  await closePage(page);
});

test('every update is answered, the screen takes neither the focus nor the pointer', async () => {
  const page = await openPage(env.browser, env.server);
  await sent(page, { clear: true });
  for (let left = 30; left > 27; --left) await emit(page, 'death:update', update({ left }));
  const messages = await sent(page);
  assert.deepEqual(messages.filter((message) => message.startsWith('death:')), ['death:shown|1', 'death:shown|1', 'death:shown|1']);
  assert.equal(messages.some((message) => message.startsWith('__focus|true')), false);
  assert.equal(await isOpen(page), true);
  const hit = await page.evaluate(() => {
    const node = document.elementFromPoint(960, 540);
    return Boolean(node && node.closest('.death-app'));
  });
  assert.equal(hit, false, 'a click goes through');
  await closePage(page);
});

test('texts from the server show as text', async () => {
  const page = await openPage(env.browser, env.server);
  await emit(page, 'death:update', update({ call: 2, medic: '<b>Doc</b>', dist: 5, killer: '<img src=x onerror=alert(1)>' }));
  assert.equal(await page.textContent('.death-state'), 'Вызов принят, медик в пути: <b>Doc</b>, 5 м.');
  assert.equal(await page.$('.death-app b'), null);
  assert.equal(await page.$('.death-app img'), null);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});
