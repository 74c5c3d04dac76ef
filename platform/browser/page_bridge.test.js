'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { createBridge, payloadText, eventData } = require('./page_bridge.js');

function recorded() {
  const sent = [];
  return { sent, bridge: createBridge((name, payload) => sent.push([name, payload])) };
}

test('send carries a string as it is, no data as empty and other values as JSON', () => {
  const cases = [
    ['text', 'text'],
    ['{"a":1}', '{"a":1}'],
    [undefined, ''],
    [null, 'null'],
    [{ text: 'привет' }, '{"text":"привет"}'],
    [[1, 'b'], '[1,"b"]'],
    [42, '42'],
    [false, 'false'],
    [() => 1, ''],
  ];
  for (const [data, expected] of cases) assert.strictEqual(payloadText(data), expected);
  const { sent, bridge } = recorded();
  bridge.send('demo:message', { text: 'hi' });
  bridge.send('srv:pong');
  assert.deepStrictEqual(sent, [['demo:message', '{"text":"hi"}'], ['srv:pong', '']]);
});

test('focus, visible and log use the reserved names', () => {
  const { sent, bridge } = recorded();
  bridge.focus(true);
  bridge.focus(0);
  bridge.visible('yes');
  bridge.log(12);
  assert.deepStrictEqual(sent, [['__focus', 'true'], ['__focus', 'false'], ['__visible', 'true'], ['__log', '12']]);
});

test('_emit gives the parsed data to the event callbacks and then the name and data to "*" callbacks', () => {
  const { bridge } = recorded();
  const calls = [];
  const first = bridge.on('demo:echo', (data) => calls.push(['echo', data]));
  bridge.on('*', (name, data) => calls.push(['any', name, data]));
  bridge._emit('demo:echo', '{"text":"x"}');
  bridge._emit('other', 'not json');
  bridge.off('demo:echo', first);
  bridge._emit('demo:echo', '5');
  assert.deepStrictEqual(calls, [
    ['echo', { text: 'x' }],
    ['any', 'demo:echo', { text: 'x' }],
    ['any', 'other', 'not json'],
    ['any', 'demo:echo', 5],
  ]);
  assert.strictEqual(eventData(''), '');
});

test('a failing callback does not stop the others and is logged', () => {
  const { sent, bridge } = recorded();
  const seen = [];
  bridge.on('e', () => { throw new Error('boom'); });
  bridge.on('e', (data) => seen.push(data));
  bridge._emit('e', '1');
  assert.deepStrictEqual(seen, [1]);
  assert.deepStrictEqual(sent, [['__log', 'page handler failed: boom']]);
});

test('on returns the callback and ignores what is not a function', () => {
  const { bridge } = recorded();
  const callback = () => {};
  assert.strictEqual(bridge.on('e', callback), callback);
  assert.strictEqual(bridge.on('e', 'nope'), 'nope');
  bridge._emit('e', '1');
});
