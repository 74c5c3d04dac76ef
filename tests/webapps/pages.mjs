// Drives the in-game pages in headless Chromium as the game's browser shows them: the staged
// page folder (build/ui) is served on loopback with the private scheme's security policy, and
// the page bridge (platform/browser/page_bridge.js, the same file the browser runtime injects)
// runs before the page's scripts with a recorder as its transport, which keeps each message as
// "event|payload". Page clocks are driven by the tests; a benchmark keeps the page's own clock.
// The page tests reach this through harness.mjs, the benchmarks of bench/webapps directly.
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join, extname, dirname, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, '..', '..');
export const uiDir = process.env.VANTOREL_UI_DIR || join(repo, 'build-asan', 'ui');
export const artifactsDir = process.env.VANTOREL_WEBAPP_ARTIFACTS || join(repo, 'build-asan', 'test-artifacts', 'webapps');
const bridgePath = join(repo, 'platform', 'browser', 'page_bridge.js');

// The private scheme's policy, as the plug-in sends it with every reply.
export const POLICY = "default-src 'self' vantorel:; script-src 'self' vantorel:; style-src 'self' vantorel: 'unsafe-inline'; " +
  "img-src 'self' vantorel:; font-src 'self' vantorel:; media-src 'self' vantorel:; connect-src 'self' vantorel:; " +
  "object-src 'none'; frame-src 'none'; worker-src 'none'; base-uri 'none'; form-action 'none'";

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.webp': 'image/webp', '.png': 'image/png', '.svg': 'image/svg+xml', '.woff2': 'font/woff2', '.json': 'application/json',
};

// Serves the page folder; answers 404 (with the policy) for what is not there.
export async function startServer() {
  if (!existsSync(join(uiDir, 'index.html'))) throw new Error('no staged page folder at ' + uiDir + ' (build the bundle)');
  const server = createServer(async (request, response) => {
    const path = normalize(join(uiDir, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    const headers = { 'Content-Security-Policy': POLICY, 'X-Content-Type-Options': 'nosniff', 'Cache-Control': 'no-store' };
    if (!path.startsWith(uiDir + sep) || !existsSync(path)) {
      response.writeHead(404, headers);
      response.end();
      return;
    }
    response.writeHead(200, { ...headers, 'Content-Type': TYPES[extname(path)] || 'application/octet-stream' });
    response.end(await readFile(path));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: 'http://127.0.0.1:' + server.address().port, close: () => new Promise((resolve) => server.close(resolve)) };
}

// `args`: switches beside the usual ones.
export function launchBrowser({ args = [] } = {}) {
  return chromium.launch({
    executablePath: process.env.VANTOREL_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run', ...args],
  });
}

// The recorder that the bridge gets as its transport.
function recorder() {
  window.__sent = [];
  window.__vantorelTransport = (event, payload) => window.__sent.push(event + '|' + payload);
}

// One browser context per browser, each page a tab of it: a new context starts a new profile and
// renderer (1-3 s on a loaded machine), a tab a fraction of that.
const contexts = new WeakMap();
function sharedContext(browser) {
  if (!contexts.has(browser)) contexts.set(browser, browser.newContext({ locale: 'ru-RU' }));
  return contexts.get(browser);
}

// Each page starts with empty storage, as in a context of its own; its reloads keep it.
function freshStorage() {
  if (!window.sessionStorage.getItem('__fresh')) {
    window.localStorage.clear();
    window.sessionStorage.setItem('__fresh', '1');
  }
}

// Opens the page (index.html unless `path` says otherwise) with the bridge, or without it when
// `bridge` is false (the page then makes its own local bridge). The clock is installed and
// paused; tests move it with page.clock.runFor. The installed clock runs in real time until it
// is paused, so the pause lies a minute ahead: a loaded machine may take more than a second
// between the two calls. With `clock` false the page keeps its own clock and frames.
export async function openPage(browser, server, { viewport = { width: 1920, height: 1080 }, bridge = true, path = 'index.html', clock = true } = {}) {
  const page = await (await sharedContext(browser)).newPage();
  await page.setViewportSize(viewport);
  page.errors = [];
  page.console = [];
  page.on('pageerror', (error) => page.errors.push(String(error && error.message)));
  page.on('console', (message) => page.console.push(message.text()));
  await page.addInitScript(freshStorage);
  if (clock) {
    await page.clock.install({ time: new Date('2026-12-15T12:00:00Z') });
    await page.clock.pauseAt(new Date('2026-12-15T12:01:00Z'));
  }
  if (bridge) {
    await page.addInitScript(recorder);
    await page.addInitScript({ content: await readFile(bridgePath, 'utf8') });
  }
  await page.goto(server.origin + '/' + path);
  await page.waitForFunction(() => window.UI !== undefined, null, { timeout: 60000, polling: 20 });
  return page;
}

export const closePage = (page) => page.close();

// The game emits an event to the page, as the plug-in does: the data as a JSON text, or a text
// as it stands.
export function emit(page, event, data) {
  const json = typeof data === 'string' ? data : JSON.stringify(data);
  return page.evaluate(([name, text]) => window.vantorel._emit(name, text), [event, json]);
}

// What the page sent so far, as "event|payload"; `clear` forgets it.
export async function sent(page, { clear = false } = {}) {
  return page.evaluate((forget) => {
    const all = window.__sent.slice();
    if (forget) window.__sent.length = 0;
    return all;
  }, clear);
}

