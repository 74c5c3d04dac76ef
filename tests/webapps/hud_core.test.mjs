// The page HUD's numbers and texts without a browser: the stored mode, liveness, money, the
// segment bars, the tachometer, the chat's tabs and composed lines, the reply preview and the
// emoticons' limit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const Core = require('../../bundle/cyber/red4ext/plugins/VantorelMP/ui/apps/hud/hud_core.js');

test('the stored mode is lite only when it says so', () => {
  for (const [stored, mode] of [['lite', 'lite'], ['full', 'full'], [null, 'full'], ['', 'full'], ['LITE', 'full']]) {
    assert.equal(Core.modeOf(stored), mode, String(stored));
  }
});

test('a state is live while on and younger than 3 s', () => {
  assert.equal(Core.live({ on: true }, 1000, 3999), true);
  assert.equal(Core.live({ on: true }, 1000, 4000), false);
  assert.equal(Core.live({ on: false }, 1000, 1001), false);
  assert.equal(Core.live({ on: 1 }, 1000, 1001), false);
  assert.equal(Core.live(null, 1000, 1001), false);
});

test('money groups its digits by three', () => {
  const cases = [[12500, '€$ 12 500'], [0, '€$ 0'], [999, '€$ 999'], [1000, '€$ 1 000'], [1234567, '€$ 1 234 567'], [-4500, '€$ -4 500']];
  for (const [value, expected] of cases) assert.equal(Core.cashText(value), expected);
  assert.equal(Core.bankText(250000), '€$ 250 000 на счёте');
});

test('health lights a segment per 5 points and warns at 25 or less', () => {
  const cases = [[25, 5, true], [26, 6, false], [100, 20, false], [1, 1, true], [0, 0, true], [140, 20, false], [-5, 0, true]];
  for (const [hp, lit, warn] of cases) assert.deepEqual(Core.health(hp), { lit, warn }, String(hp));
});

test('the magazine lights at least one segment while not empty', () => {
  const cases = [[1, 30, 1], [0, 30, 0], [30, 30, 16], [15, 30, 8], [29, 30, 15], [5, 0, 0], [40, 30, 16]];
  for (const [clip, cap, lit] of cases) assert.equal(Core.clipLit(clip, cap), lit, clip + '/' + cap);
});

test('the tachometer scale rounds the engine maximum up to even thousands', () => {
  assert.equal(Core.tachTop(7000), 8);
  assert.deepEqual(Core.tachLabels(8), ['0,0', '2,0', '4,0', '6,0', '8,0']);
  assert.equal(Core.tachLit(4000, 8), 14);
  assert.equal(Core.tachLit(9000, 8), 28);
  assert.equal(Core.tachLit(-10, 8), 0);
  assert.equal(Core.tachTop(500), 2);
  assert.equal(Core.tachTop(8001), 10);
  assert.deepEqual(Core.tachLabels(10), ['0,0', '2,5', '5,0', '7,5', '10,0']);
  assert.equal(Core.tachBarHeight(0), 10);
  assert.equal(Core.tachBarHeight(27), 10 + 0.6 * 27);
});

test('channels fall into their tabs', () => {
  const cases = [['say', 1], ['whisper', 1], ['try', 1], ['ooc', 2], ['pm', 2], ['admin', 3], ['server', 0], ['announce', 0]];
  for (const [channel, tab] of cases) assert.equal(Core.tabOf(channel), tab, channel);
  const line = { ch: 'ooc', text: 'Джо: Привет ВСЕМ' };
  assert.equal(Core.listed(line, 2, 'всем'), true);
  assert.equal(Core.listed(line, 1, ''), false);
  assert.equal(Core.listed(line, 0, 'пока'), false);
  assert.equal(Core.listed({ ch: 'server', text: 'Сервер' }, 0, ''), true);
});

test('a line is composed from its fields by channel', () => {
  const line = (ch, extra = {}) => Core.compose({ ch, name: 'Джо', body: 'привет', text: 'composed', ...extra }).map((part) => part.kind[0] + ':' + part.text);
  const cases = [
    ['say', {}, ['n:Джо:', 'b:привет']],
    ['shout', {}, ['n:Джо кричит:', 'b:привет!']],
    ['whisper', {}, ['n:Джо шепчет:', 'b:привет']],
    ['me', {}, ['n:Джо', 'b:привет']],
    ['try', { flags: 'ok ping' }, ['n:Джо', 'b:привет', 's:удачно']],
    ['try', { flags: 'broken' }, ['n:Джо', 'b:привет', 's:неудачно']],
    ['do', {}, ['b:привет', 's:Джо']],
    ['ooc', {}, ['n:(( Джо:', 'b:привет ))']],
    ['gooc', {}, ['s:OOC', 'n:Джо:', 'b:привет']],
    ['pm', { flags: 'out' }, ['s:ЛС для', 'n:Джо:', 'b:привет']],
    ['pm', {}, ['s:ЛС от', 'n:Джо:', 'b:привет']],
    ['admin', {}, ['s:A', 'n:Джо:', 'b:привет']],
    ['server', {}, ['b:composed']],
  ];
  for (const [channel, extra, parts] of cases) assert.deepEqual(line(channel, extra), parts, channel);
});

test('the reply preview cuts long quotes and emoticons keep the input within 200', () => {
  assert.equal(Core.replyPreview('Джо: да'), '↳ Ответ: Джо: да');
  assert.equal(Core.replyPreview('x'.repeat(80)), '↳ Ответ: ' + 'x'.repeat(80));
  assert.equal(Core.replyPreview('x'.repeat(81)), '↳ Ответ: ' + 'x'.repeat(77) + '...');
  assert.equal(Core.withEmoticon('', ':)'), ':)');
  assert.equal(Core.withEmoticon('hi', '<3'), 'hi <3');
  assert.equal(Core.withEmoticon('a'.repeat(198), ':D'), 'a'.repeat(198) + ' :');
});
