// The own crosshair's settings rules, the shapes of its types in screen pixels, the SVG they
// make and when it is wanted, without a browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const Core = require('../../bundle/cyber/red4ext/plugins/VantorelMP/ui/apps/hud/crosshair_core.js');

test('each setting is cleaned to its rule', () => {
  const cases = [
    [{ color: 'ABC' }, 'color', '#aabbcc'],
    [{ color: 'zz' }, 'color', '#ffffff'],
    [{ color: '#12AB9f' }, 'color', '#12ab9f'],
    [{ color: 'ff8800' }, 'color', '#ff8800'],
    [{ color: '#12345' }, 'color', '#ffffff'],
    [{ color: 0xabc }, 'color', '#ffffff'],
    [{ size: 99 }, 'size', 40],
    [{ size: 0 }, 'size', 2],
    [{ size: 7.6 }, 'size', 8],
    [{ size: '12' }, 'size', 12],
    [{ size: 'big' }, 'size', 10],
    [{ thick: 11 }, 'thick', 10],
    [{ gap: -3 }, 'gap', 0],
    [{ alpha: 47 }, 'alpha', 45],
    [{ alpha: 3 }, 'alpha', 10],
    [{}, 'outline', true],
    [{ outline: 1 }, 'outline', false],
    [{ outline: false }, 'outline', false],
    [{}, 'tpp', true],
    [{ tpp: 'yes' }, 'tpp', false],
    [{ on: 1 }, 'on', false],
    [{ on: true }, 'on', true],
    [{ aim: true }, 'aim', true],
    [{ type: 'star' }, 'type', 'cross'],
    [{ type: 'corners' }, 'type', 'corners'],
  ];
  for (const [input, key, expected] of cases) {
    assert.equal(Core.clean(input)[key], expected, JSON.stringify(input));
  }
  assert.deepEqual(Core.clean(null), Core.DEFAULTS);
  assert.deepEqual(Object.keys(Core.clean({ extra: 1, on: true })).sort(), Object.keys(Core.DEFAULTS).sort());
  assert.equal(Core.hex('nope'), '');
});

const defaults = (change = {}) => Core.clean({ ...Core.DEFAULTS, ...change });

test('the cross with the defaults at scale 1 has four arms 6 px off the centre and half 19', () => {
  const shape = Core.shapes(defaults(), 1);
  assert.deepEqual([shape.t, shape.L, shape.g, shape.o], [2, 10, 5, 1]);
  assert.deepEqual(shape.rects, [
    { x: 6, y: -1, w: 10, h: 2 }, { x: -16, y: -1, w: 10, h: 2 }, { x: -1, y: 6, w: 2, h: 10 }, { x: -1, y: -16, w: 2, h: 10 },
  ]);
  assert.equal(shape.half, 19);
  assert.equal(shape.shift, 0);
  const drawn = Core.svg(defaults(), 1);
  assert.equal(drawn.half, 19);
  assert.match(drawn.html, /^<svg [^>]*width="38" height="38" viewBox="-19 -19 38 38"/);
  // The black outline first, grown by o, then the shape in its colour; crisp edges.
  assert.ok(drawn.html.indexOf('x="5" y="-2" width="12" height="4" fill="#000000"') < drawn.html.indexOf('x="6" y="-1" width="10" height="2" fill="#ffffff"'));
  assert.match(drawn.html, /shape-rendering="crispEdges"/);
  assert.doesNotMatch(drawn.html, /translate/);
});

test('a crossdot without a gap has no dot and its arms meet at the centre', () => {
  const withGap = Core.shapes(defaults({ type: 'crossdot' }), 1);
  assert.deepEqual(withGap.discs, [{ r: 1.5 }]);
  const shape = Core.shapes(defaults({ type: 'crossdot', gap: 0 }), 1);
  assert.deepEqual(shape.discs, []);
  assert.deepEqual(shape.rects[0], { x: 0, y: -1, w: 11, h: 2 });
  assert.deepEqual(shape.rects[1], { x: -11, y: -1, w: 11, h: 2 });
  assert.deepEqual(shape.rects[3], { x: -1, y: -11, w: 2, h: 11 });
});

test('an odd thickness shifts the picture by half a pixel and the scale grows every measure', () => {
  const odd = Core.svg(defaults({ thick: 3 }), 1);
  assert.match(odd.html, /<g opacity="1" transform="translate\(0.5 0.5\)">/);
  const shape = Core.shapes(defaults({ size: 10, thick: 2, gap: 5 }), 1.5);
  assert.deepEqual([shape.t, shape.L, shape.g, shape.o], [3, 15, 8, 2]);
  assert.equal(shape.shift, 0.5);
  // Right arm from h + g = 9.5 for 15: extent 24.5, side 2 × (25 + 2 + 2).
  assert.equal(shape.half, 29);
  assert.equal(Core.svg(defaults({ outline: false, alpha: 55 }), 1).html.includes('#000000'), false);
  assert.match(Core.svg(defaults({ alpha: 55 }), 1).html, /<g opacity="0.55">/);
  assert.match(Core.svg(defaults(), 1, 'f00').html, /fill="#ff0000"/);
});

test('the other types: dot, tee, rings and corners', () => {
  assert.deepEqual(Core.shapes(defaults({ type: 'dot', size: 1 }), 1).discs, [{ r: 1 }]);
  assert.deepEqual(Core.shapes(defaults({ type: 'dot', size: 12 }), 1).discs, [{ r: 6 }]);
  const tee = Core.shapes(defaults({ type: 'tee' }), 1);
  assert.equal(tee.rects.length, 3);
  assert.ok(tee.rects.every((rect) => rect.y > -2), 'no arm above the centre');
  const ring = Core.shapes(defaults({ type: 'circledot' }), 1);
  assert.deepEqual([ring.rings, ring.discs], [[{ r: 10, stroke: 2 }], [{ r: 1.5 }]]);
  assert.equal(ring.half, 11 + 1 + 2);
  assert.match(Core.svg(defaults({ type: 'circle' }), 1).html, /r="10" fill="none" stroke="#000000" stroke-width="4"/);
  // Corners: A = h + g + L = 16; the bottom-right corner's two bars end at A.
  const corners = Core.shapes(defaults({ type: 'corners' }), 1);
  assert.equal(corners.rects.length, 8);
  assert.deepEqual(corners.rects.slice(6), [{ x: 6, y: 14, w: 10, h: 2 }, { x: 14, y: 6, w: 2, h: 10 }]);
  assert.deepEqual(corners.rects.slice(0, 2), [{ x: -16, y: -16, w: 10, h: 2 }, { x: -16, y: -16, w: 2, h: 10 }]);
});

test('the crosshair is wanted only with a weapon on foot and as the view allows', () => {
  const on = defaults({ on: true });
  const cases = [
    [on, [1, 0, 0, 0, 1], true, false, true, 'first person, not aiming'],
    [on, [1, 1, 0, 0, 1], true, false, false, 'first person aiming'],
    [defaults({ on: true, aim: true }), [1, 1, 0, 0, 1], true, false, true, 'aiming allowed'],
    [on, [2, 0, 1, 0, 1], true, false, true, 'third person'],
    [defaults({ on: true, tpp: false }), [1, 0, 1, 0, 1], true, false, false, 'third person off'],
    [on, [0, 0, 0, 0, 1], true, false, false, 'no weapon'],
    [on, [1, 0, 0, 1, 1], true, false, false, 'in a vehicle'],
    [on, [1, 0, 0, 0, 1], true, true, false, 'another app'],
    [on, [1, 0, 0, 0, 1], false, false, false, 'stale'],
    [defaults(), [1, 0, 0, 0, 0], true, false, false, 'settings off'],
  ];
  for (const [settings, xh, live, other, expected, name] of cases) assert.equal(Core.wanted(settings, xh, live, other), expected, name);
});
