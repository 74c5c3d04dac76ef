// The page folder the build assembles: every file the pages name is there, the sounds are mono
// 16-bit PCM at 48 kHz of their lengths, the pictures have their sizes and formats, the fonts are
// real font files, and the page scripts define only their own globals.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import { join } from 'node:path';
import vm from 'node:vm';
import { frontendDir } from './harness.mjs';
import { MAIN_TEXTS, WIZARD_TEXTS } from './texts.mjs';

const read = (path) => readFile(join(frontendDir, path));

async function listed(folder, prefix = '') {
  const found = [];
  for (const entry of await readdir(join(frontendDir, folder), { withFileTypes: true })) {
    const path = prefix + entry.name;
    if (entry.isDirectory()) found.push(...await listed(join(folder, entry.name), path + '/'));
    else found.push(path);
  }
  return found.sort();
}

test('the folder holds the pages, libraries, fonts, sounds and pictures', async () => {
  const files = await listed('.');
  const expected = [
    'renderer/index.html', 'renderer/app.js', 'renderer/i18n.js', 'renderer/icons.js', 'renderer/sfx.js', 'renderer/base.css', 'renderer/styles.css',
    'installer/index.html', 'installer/installer.js', 'installer/installer.css',
    ...['click', 'hover', 'switch', 'play', 'success', 'error', 'done'].map((n) => `assets/sfx/${n}.wav`),
    ...['vantorel_v.png', 'vantorel_v.svg', 'vantorel_v_1024.png', 'vantorel_logo_hi.png', 'cyber_hero.jpg', 'vantorel_art.jpg',
      'vplus.png', 'game.ico', 'avatar.png'].map((n) => `assets/projects/${n}`),
  ];
  for (const path of expected) assert.ok(files.includes(path), path);
  const fonts = files.filter((f) => f.startsWith('assets/fonts/'));
  assert.deepEqual(fonts, [
    'assets/fonts/manrope-bold.ttf', 'assets/fonts/manrope-medium.ttf', 'assets/fonts/manrope-regular.ttf',
    'assets/fonts/manrope-semibold.ttf', 'assets/fonts/unbounded-cyrillic-700.woff2', 'assets/fonts/unbounded-latin-700.woff2',
  ]);
  for (const font of fonts) {
    const head = (await read(font)).subarray(0, 4);
    const tag = font.endsWith('.woff2') ? 'wOF2' : '\u0000\u0001\u0000\u0000';
    assert.equal(head.toString('latin1'), tag, font);
  }
});

function wav(bytes) {
  assert.equal(bytes.toString('latin1', 0, 4), 'RIFF');
  assert.equal(bytes.toString('latin1', 8, 12), 'WAVE');
  let offset = 12;
  const chunks = {};
  while (offset + 8 <= bytes.length) {
    const id = bytes.toString('latin1', offset, offset + 4);
    const size = bytes.readUInt32LE(offset + 4);
    chunks[id] = bytes.subarray(offset + 8, offset + 8 + size);
    offset += 8 + size + (size % 2);
  }
  const format = chunks['fmt '];
  return {
    format: format.readUInt16LE(0), channels: format.readUInt16LE(2), rate: format.readUInt32LE(4), bits: format.readUInt16LE(14),
    frames: chunks.data.length / (format.readUInt16LE(2) * format.readUInt16LE(14) / 8), data: chunks.data,
  };
}

test('the sounds: mono 16-bit PCM at 48 kHz, of their lengths, audible and not clipped', async () => {
  const lengths = { click: 0.07, hover: 0.05, switch: 0.06, play: 0.35, success: 0.35, error: 0.30, done: 0.45 };
  for (const [name, seconds] of Object.entries(lengths)) {
    const sound = wav(await read(`assets/sfx/${name}.wav`));
    assert.deepEqual([sound.format, sound.channels, sound.rate, sound.bits], [1, 1, 48000, 16], name);
    assert.equal(sound.frames, Math.round(seconds * 48000), name + ' length');
    let peak = 0;
    for (let i = 0; i < sound.data.length; i += 2) peak = Math.max(peak, Math.abs(sound.data.readInt16LE(i)));
    assert.ok(peak > 8000 && peak < 32767, `${name} peak ${peak}`);
  }
});

function pngSize(bytes) {
  assert.equal(bytes.toString('latin1', 1, 4), 'PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

function jpegSize(bytes) {
  assert.deepEqual([bytes[0], bytes[1]], [0xff, 0xd8]);
  let offset = 2;
  while (offset < bytes.length) {
    const marker = bytes[offset + 1];
    const length = bytes.readUInt16BE(offset + 2);
    if (marker >= 0xc0 && marker <= 0xc3) return [bytes.readUInt16BE(offset + 7), bytes.readUInt16BE(offset + 5)];
    offset += 2 + length;
  }
  throw new Error('no frame header');
}

test('the pictures have their sizes and formats', async () => {
  const table = [
    ['vantorel_v.png', pngSize, [118, 128]],
    ['vantorel_v_1024.png', pngSize, [1024, 1024]],
    ['vantorel_logo_hi.png', pngSize, [2790, 3012]],
    ['cyber_hero.jpg', jpegSize, [1920, 1080]],
    ['vantorel_art.jpg', jpegSize, [700, 743]],
    ['vplus.png', pngSize, [128, 128]],
    ['avatar.png', pngSize, [128, 128]],
  ];
  for (const [name, size, expected] of table) {
    assert.deepEqual(size(await read('assets/projects/' + name)), expected, name);
  }
  const icon = await read('assets/projects/game.ico');
  assert.deepEqual([icon.readUInt16LE(0), icon.readUInt16LE(2)], [0, 1], 'an icon file');
  const sizes = [];
  for (let i = 0; i < icon.readUInt16LE(4); i++) sizes.push(icon[6 + i * 16] || 256);
  assert.deepEqual(sizes.sort((a, b) => a - b), [16, 32, 48, 64, 256]);
  const svg = (await read('assets/projects/vantorel_v.svg')).toString('utf8');
  assert.match(svg, /^<svg[^>]*viewBox=/);
});

// Runs a page script in a bare window object and gives what it defined.
async function globalsOf(path) {
  const window = {};
  vm.runInNewContext((await read(path)).toString('utf8'), { window });
  return window;
}

test('each library defines its one global; the text tables hold the same keys in both languages', async () => {
  assert.deepEqual(Object.keys(await globalsOf('renderer/icons.js')), ['ICONS']);
  const { I18N, ...other } = await globalsOf('renderer/i18n.js');
  assert.deepEqual(other, {});
  assert.deepEqual(Object.keys(I18N), ['ru', 'en']);
  assert.equal(Object.keys(I18N.ru).length, 79);
  assert.deepEqual(Object.keys(I18N.en), Object.keys(I18N.ru));
  for (const [key, [ru, en]] of Object.entries(MAIN_TEXTS)) {
    assert.equal(I18N.ru[key], ru, key);
    assert.equal(I18N.en[key], en, key);
  }
  for (const key of ['w.map', 'w.connect', 'w.stats', 'w.hours', 'w.level', 'w.h', 'w.vplus', 'pf.id', 'pf.vplusOn', 'pf.vplusOff', 'pf.projects']) {
    assert.ok(key in I18N.ru, key);
  }
  assert.ok(I18N.ru['set.version'].endsWith(' ') && I18N.en['set.version'].endsWith(' '));

  // The wizard's tables come before its page logic, which needs a document to start.
  const source = (await read('installer/installer.js')).toString('utf8');
  const window = {};
  vm.runInNewContext(source.slice(0, source.indexOf('(function')), { window });
  const { L } = window;
  assert.deepEqual(Object.keys(L), ['ru', 'en']);
  assert.equal(Object.keys(L.ru).length, 48);
  assert.deepEqual(Object.keys(L.en), Object.keys(L.ru));
  for (const [key, [ru, en]] of Object.entries(WIZARD_TEXTS)) {
    assert.equal(L.ru[key], ru, key);
    assert.equal(L.en[key], en, key);
  }
  assert.ok('retry' in L.ru);
});

test('every text key the pages name is in the tables', async () => {
  const { I18N } = await globalsOf('renderer/i18n.js');
  const main = (await read('renderer/index.html')).toString('utf8');
  const mainKeys = [...main.matchAll(/data-i18n="([^"]+)"/g)].map((m) => m[1]);
  assert.ok(mainKeys.length > 10);
  for (const key of mainKeys) assert.ok(key in I18N.ru, key);
  const app = (await read('renderer/app.js')).toString('utf8');
  for (const [, key] of app.matchAll(/\bt\('([a-zA-Z]+\.[a-zA-Z]+)'\)/g)) assert.ok(key in I18N.ru, key);
  const wizardPage = (await read('installer/index.html')).toString('utf8');
  for (const [, key] of wizardPage.matchAll(/data-t="([^"]+)"/g)) assert.ok(key in WIZARD_TEXTS, key);
});
