// The pages in the real launcher on a virtual display (run through tests/support/with_display):
// the main window and the setup wizard in test mode, each photographed while it shows, and the UI
// test's report read back: the bridge's wrappers, no page errors, drawn icons, loaded fonts, the
// version on the page and the drag answers of the bridge inside WebKit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { copyFile, mkdtemp, mkdir, readFile, rename, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { artifactsDir, frontendDir } from './harness.mjs';

const launcher = process.env.VANTOREL_LAUNCHER ||
  fileURLToPath(new URL('../../build-asan/bin/vantorel_launcher', import.meta.url));
const LIMIT_MS = 180000;

const API = ['win', 'config', 'getSettings', 'setSettings', 'detectGame', 'launch', 'browseGame', 'resetGamePath',
  'status', 'statusAll', 'news', 'open', 'profile', 'login', 'cancelLogin', 'logout', 'stats', 'checkUpdate',
  'readiness', 'running', 'gameSfx', 'installUpdate', 'onUpdateProgress', 'onLaunchStatus', 'onVersionOutdated'];
const INST = ['info', 'normalize', 'browse', 'running', 'killRunning', 'install', 'uninstall', 'installAdmin',
  'uninstallAdmin', 'launch', 'win', 'onProgress'];

// The simulated Windows reaches the host's files through drive Z:.
const windowsPath = (host) => 'Z:' + host.replaceAll('/', '\\');

function viewableWindow(title) {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { encoding: 'utf8' });
  return found.status === 0 ? found.stdout.split('\n')[0].trim() : '';
}

// Photographs the window into `shot` again and again until the program ends, keeping the last
// whole picture: the UI test ends the launcher only after the page has settled for 2.5 s, so the
// last picture shows the settled page.
async function photographUntilExit(child, title, shot) {
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  let running = true;
  exited.then(() => { running = false; });
  const started = Date.now();
  let pictures = 0;
  while (running && Date.now() - started < LIMIT_MS) {
    const id = viewableWindow(title);
    // A window that closes while it is being photographed can leave `import` waiting for ever.
    if (id && spawnSync('import', ['-window', id, shot + '.part.png'], { timeout: 10000 }).status === 0) {
      await rename(shot + '.part.png', shot);
      pictures += 1;
    }
    await new Promise((resolve) => setImmediate(resolve));
  }
  if (running) child.kill('SIGKILL');
  await rm(shot + '.part.png', { force: true });
  return { ...(await exited), pictures };
}

function launcherLog(root) {
  return readFile(join(root, 'appdata', 'Vantorel Vovezazid ER', 'launcher.log'), 'utf8')
    .catch((error) => `(none: ${error.code})`);
}

// Runs `program` with `args` on a fresh test root until its UI test has written the report.
async function runUiTest(program, args, title, shotName) {
  const root = await mkdtemp(join(tmpdir(), 'vantorel-shell-pages-'));
  try {
    await mkdir(join(root, 'appdata', 'Vantorel Vovezazid ER'), { recursive: true });
    let binary = launcher;
    if (program !== 'vantorel_launcher') {
      await mkdir(join(root, 'program'));
      binary = join(root, 'program', program);
      await copyFile(launcher, binary);
    }
    const report = join(root, 'report.json');
    const child = spawn(binary, args, {
      stdio: ['ignore', 'ignore', 'inherit'],
      env: { ...process.env, VANTOREL_TEST_ROOT: windowsPath(root), LAUNCHER_UITEST: windowsPath(report) },
    });
    await mkdir(artifactsDir, { recursive: true });
    const ended = await photographUntilExit(child, title, join(artifactsDir, shotName));
    // The test root goes with the test: a failed run shows the launcher's own log here.
    const story = ended.code === 0 && ended.pictures > 0 ? '' : `\nlauncher.log:\n${await launcherLog(root)}`;
    assert.equal(ended.code, 0, `the launcher ended with ${ended.code} (${ended.signal})${story}`);
    assert.ok(ended.pictures > 0, `the window was photographed while it showed${story}`);
    return JSON.parse(await readFile(report, 'utf8'));
  } finally {
    // The web view's helper processes outlive the launcher by a moment and may still be writing
    // their data folder: removal retries while they finish.
    await rm(root, { recursive: true, force: true, maxRetries: 20 });
  }
}

// Every icon the page's own markup holds is drawn, and the ones its script adds too.
async function iconsInMarkup(document) {
  const markup = await readFile(join(frontendDir, document), 'utf8');
  return (markup.match(/<i data-icon="/g) || []).length;
}

async function checkPage(report, page) {
  assert.deepEqual(report.errors, [], 'no page errors');
  assert.equal(report.callError, undefined);
  const inMarkup = await iconsInMarkup(page.document);
  assert.ok(inMarkup > 0);
  assert.ok(report.icons >= inMarkup, `icons drawn: ${report.icons} of at least ${inMarkup}`);
  const families = new Set(report.fonts.map((face) => face.split(' ')[0]));
  assert.ok(report.fonts.length >= 2, `loaded font faces: ${report.fonts.join(', ')}`);
  assert.ok(families.has('Manrope'), `loaded font faces: ${report.fonts.join(', ')}`);
  assert.equal(report.texts[page.version], 'v1.0.74');
  for (const [target, answer] of Object.entries(page.drag)) {
    assert.equal(report.drag.test[target], answer, `drag answer at ${target}`);
  }
}

test('the main window in the launcher', async () => {
  const report = await runUiTest('vantorel_launcher', ['--app'], 'Vantorel Vovezazid ER', 'shell-main.png');
  assert.equal(report.href, 'vantorel-app://localhost/renderer/index.html');
  assert.deepEqual(report.api, API);
  assert.deepEqual(report.inst, INST, 'the bridge publishes both sets in every window');
  await checkPage(report, {
    document: 'renderer/index.html',
    version: '#aboutVer',
    drag: { topbar: true, close: false, stage: false },
  });
});

test('the setup wizard in the launcher', async () => {
  const report = await runUiTest('VantorelSetup.exe', [], 'Vantorel Vovezazid ER Setup', 'shell-wizard.png');
  assert.equal(report.href, 'vantorel-app://localhost/installer/index.html');
  assert.deepEqual(report.inst, INST);
  assert.deepEqual(report.api, API);
  await checkPage(report, {
    document: 'installer/index.html',
    version: '#ver',
    drag: { art: true, close: false },
  });
});
