// Drives the launcher's pages in headless Chromium as the shell shows them: the page folder is
// served under one origin (so "../assets" and the pages' own security policy behave as under the
// app scheme), a stand-in for the shell's page global records every command and answers from a
// table, the real bridge script runs next, timers run on a driven clock and a recorder takes the
// place of the audio engine.
import { chromium } from 'playwright-core';
import { readFile, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join, extname, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, '..', '..');
export const frontendDir = process.env.VANTOREL_FRONTEND_DIR || join(repo, 'build-asan', 'frontend');
export const artifactsDir = process.env.VANTOREL_PAGE_ARTIFACTS || join(repo, 'build-asan', 'test-artifacts', 'pages');
export const bridgePath = join(repo, 'launcher', 'frontend', 'bridge.js');
export const ORIGIN = 'https://ui.vantorel.test';
const START = new Date('2026-03-14T12:00:00Z');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.png': 'image/png', '.jpg': 'image/jpeg', '.svg': 'image/svg+xml', '.ico': 'image/x-icon',
  '.wav': 'audio/wav', '.ttf': 'font/ttf', '.woff2': 'font/woff2',
};

// A tiny picture for outside addresses (avatars, icons, banners named by address).
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');

export async function launchBrowser() {
  if (!existsSync(join(frontendDir, 'renderer', 'index.html'))) {
    throw new Error('no assembled page folder at ' + frontendDir + ' (build the frontend_pages target)');
  }
  return chromium.launch({
    executablePath: process.env.VANTOREL_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--autoplay-policy=no-user-gesture-required'],
  });
}

// The shell's page global as the pages see it: invoke(command, args) answers from a table and
// listen(event, handler) keeps handlers. window.__shellTest lets a test read the recorded calls,
// fire events, change answers and settle held commands. A table entry is the answer itself, or
// { reject: text }, { hold: true } (waits for __shellTest.answer or .fail), { sequence: [entries] }
// (one per call, the last repeating) or { byId: { id: entry }, other: entry } (by the "id" argument).
function shellStandIn(given) {
  let table = given;
  if (table === null) {
    // A shared page asks the test for this document's answers.
    const request = new XMLHttpRequest();
    request.open('GET', '/__test/answers.json', false);
    request.send();
    table = JSON.parse(request.responseText);
  }
  const calls = [];
  const listeners = {};
  const held = {};
  const counts = {};
  const copy = (value) => (value === undefined ? null : JSON.parse(JSON.stringify(value)));
  const own = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
  const entryFor = (command, args) => {
    let entry = own(table, command) ? table[command] : null;
    for (;;) {
      if (entry && entry.sequence) {
        counts[command] = (counts[command] || 0) + 1;
        entry = entry.sequence[Math.min(counts[command], entry.sequence.length) - 1];
      } else if (entry && entry.byId) {
        entry = args && own(entry.byId, args.id) ? entry.byId[args.id] : (own(entry, 'other') ? entry.other : null);
      } else {
        return entry;
      }
    }
  };
  window.__shellTest = {
    calls,
    fire(event, payload) {
      (listeners[event] || []).forEach((handler) => handler({ event, payload: copy(payload) }));
    },
    listening(event) { return (listeners[event] || []).length; },
    answer(command, value) {
      const next = (held[command] || []).shift();
      if (next) next.resolve(copy(value));
      return Boolean(next);
    },
    fail(command, text) {
      const next = (held[command] || []).shift();
      if (next) next.reject(text);
      return Boolean(next);
    },
    held(command) { return (held[command] || []).length; },
    set(command, entry) { table[command] = entry; },
  };
  window.__vantorelShell = Object.freeze({
    invoke(command, args) {
      calls.push([command, copy(args === undefined ? {} : args)]);
      const entry = entryFor(command, args);
      if (entry && entry.hold) {
        return new Promise((resolve, reject) => { (held[command] = held[command] || []).push({ resolve, reject }); });
      }
      if (entry && entry.reject !== undefined) return Promise.reject(entry.reject);
      return Promise.resolve(copy(entry));
    },
    listen(event, handler) {
      (listeners[event] = listeners[event] || []).push(handler);
      return Promise.resolve(listeners[event].length);
    },
  });
}

// The page's audio engine, recorded: every played sound with its source file, filter and gain
// automation. Fetched sound files are tagged so that a decoded buffer knows its file.
function audioRecorder() {
  const played = [];
  const sourceOf = new WeakMap();
  const realFetch = window.fetch.bind(window);
  window.fetch = (input, init) => realFetch(input, init).then((response) => {
    const url = String(response.url || input);
    const take = response.arrayBuffer.bind(response);
    response.arrayBuffer = () => take().then((data) => { sourceOf.set(data, url); return data; });
    return response;
  });
  class Param {
    constructor() { this.events = []; this.value = 0; }
    setValueAtTime(v, t) { this.events.push(['set', v, t]); }
    linearRampToValueAtTime(v, t) { this.events.push(['linear', v, t]); }
    exponentialRampToValueAtTime(v, t) { this.events.push(['exponential', v, t]); }
    setTargetAtTime(v, t, c) { this.events.push(['target', v, t, c]); }
  }
  class Node { connect(next) { this.next = next; return next; } }
  class Recorder {
    constructor() { this.state = 'running'; this.currentTime = 10; this.destination = new Node(); this.destination.isOutput = true; }
    resume() { this.state = 'running'; return Promise.resolve(); }
    decodeAudioData(data) {
      const url = sourceOf.get(data) || '';
      const view = new DataView(data);
      // A 16-bit PCM WAV: the data chunk's size over the byte rate is the length.
      const byteRate = view.getUint32(28, true);
      let offset = 12;
      let length = 0;
      while (offset + 8 <= view.byteLength) {
        const id = String.fromCharCode(view.getUint8(offset), view.getUint8(offset + 1), view.getUint8(offset + 2), view.getUint8(offset + 3));
        const size = view.getUint32(offset + 4, true);
        if (id === 'data') { length = size; break; }
        offset += 8 + size + (size % 2);
      }
      return Promise.resolve({ file: url.split('/').pop(), duration: length / byteRate });
    }
    createBufferSource() {
      const context = this;
      const node = new Node();
      node.start = () => {
        const filter = node.next;
        const gain = filter && filter.next;
        played.push({
          file: node.buffer.file, duration: node.buffer.duration, start: context.currentTime,
          filter: filter && { type: filter.type, frequency: filter.frequency.value, q: filter.Q.value },
          gain: gain && gain.gain.events, output: Boolean(gain && gain.next && gain.next.isOutput),
        });
      };
      return node;
    }
    createBiquadFilter() { const node = new Node(); node.type = 'lowpass'; node.frequency = new Param(); node.Q = new Param(); return node; }
    createGain() { const node = new Node(); node.gain = new Param(); return node; }
  }
  window.AudioContext = Recorder;
  window.webkitAudioContext = Recorder;
  window.__played = played;
}

// Serves the page folder, the test's own documents (`state.fixtures`) and, for shared pages,
// the answer table of the document being opened (`state.answers`).
async function serve(context, state) {
  await context.route('**/*', async (route) => {
    const url = new URL(route.request().url());
    if (url.origin === ORIGIN && url.pathname === '/__test/answers.json') {
      return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(state.answers) });
    }
    if (url.origin === ORIGIN && Object.prototype.hasOwnProperty.call(state.fixtures, url.pathname)) {
      if (state.fixtures[url.pathname] === null) return route.fulfill({ status: 404, body: '' });
      const type = TYPES[extname(url.pathname)] || TYPES['.html'];
      return route.fulfill({ status: 200, contentType: type, body: state.fixtures[url.pathname] });
    }
    if (url.origin !== ORIGIN) {
      if (route.request().resourceType() === 'image') return route.fulfill({ status: 200, contentType: 'image/png', body: PIXEL });
      return route.abort();
    }
    const path = join(frontendDir, decodeURIComponent(url.pathname));
    if (!path.startsWith(frontendDir) || !existsSync(path)) return route.fulfill({ status: 404, body: '' });
    return route.fulfill({ status: 200, contentType: TYPES[extname(path)] || 'application/octet-stream', body: await readFile(path) });
  });
}

async function newPage(browser, state, answers, { viewport, clock }) {
  const context = await browser.newContext({ viewport, locale: 'ru-RU', timezoneId: 'Europe/Moscow' });
  await serve(context, state);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error && error.message)));
  if (clock) {
    await page.clock.install({ time: START });
    await page.clock.pauseAt(new Date(START.getTime() + 5000));
  }
  await page.addInitScript(shellStandIn, answers);
  await page.addInitScript(audioRecorder);
  await page.addInitScript({ content: await readFile(bridgePath, 'utf8') });
  return page;
}

// One page per browser serves the tests that need no page of their own: each open is a new
// document in it (a new page costs seconds on a busy machine; a navigation does not).
const shared = new WeakMap();

// Opens a page of the folder ("renderer/index.html" or "installer/index.html", or a path of
// `fixtures`, which maps paths to documents of the test's own, or to null for a missing file) with the shell stand-in
// answering from `answers`. The page's clock is paused, so a test moves time on with
// page.clock.runFor. `fresh` gives a page of its own, closed with page.context().close().
export async function openPage(browser, { path, query = '', answers = {}, viewport = { width: 1280, height: 760 }, fixtures = {}, fresh = false, clock = true } = {}) {
  let page;
  if (fresh) {
    page = await newPage(browser, { answers, fixtures }, answers, { viewport, clock });
  } else {
    let session = shared.get(browser);
    if (!session) {
      session = { state: { answers: {}, fixtures: {} } };
      session.page = await newPage(browser, session.state, null, { viewport, clock: true });
      shared.set(browser, session);
    }
    session.state.answers = answers;
    session.state.fixtures = fixtures;
    page = session.page;
    const size = page.viewportSize();
    if (size.width !== viewport.width || size.height !== viewport.height) await page.setViewportSize(viewport);
    page.errors.length = 0;
  }
  await page.goto(ORIGIN + '/' + path + (query ? '?' + query : ''));
  return page;
}

// Lets the page's answered commands run through without moving its clock.
// Ends the page's transitions and finite animations at once, so boxes are where they settle.
export const finishMotion = (page) => page.evaluate(() => document.getAnimations().forEach((animation) => {
  try { animation.finish(); } catch (endless) { /* a looping animation has no end */ }
}));

export async function settle(page) {
  for (let i = 0; i < 4; i++) await page.evaluate(() => new Promise((resolve) => queueMicrotask(resolve)));
}

// Waits until the page's condition holds (polled outside the page's driven clock).
export function until(page, condition, arg) {
  return page.waitForFunction(condition, arg, { timeout: 10000, polling: 20 });
}

export async function calls(page, command) {
  const all = await page.evaluate(() => window.__shellTest.calls);
  return command ? all.filter((call) => call[0] === command).map((call) => call[1]) : all;
}

export async function screenshot(page, name) {
  await mkdir(artifactsDir, { recursive: true });
  await page.screenshot({ path: join(artifactsDir, name), animations: 'disabled' });
}
