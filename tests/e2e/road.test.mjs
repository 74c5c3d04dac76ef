// The player's road (scripts/road) with the sanitizer tree: the setup wizard, the main page, Play,
// a session against the game server and the restore, each checked from what the road leaves: the
// pages' step reports, the game folder's manifests, the launcher's and the game's logs and the
// messages the server received. Run on a virtual display (tests/support/with_display).
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const repository = fileURLToPath(new URL('../..', import.meta.url));
const tree = process.env.VANTOREL_BUILD_TREE || join(repository, 'build-asan');

// Runs the road over `folder`, its watcher at the road's own 100 ms.
function road(folder, environment = {}) {
  const ran = spawnSync('bash', [join(repository, 'scripts', 'road'), tree, folder], {
    encoding: 'utf8',
    timeout: 300000,
    env: { ...process.env, VANTOREL_RUN_SECONDS: '5', ...environment },
  });
  let output = (ran.stdout || '') + (ran.stderr || '');
  // The run's folder goes when the tests end: a failed road shows its logs' last lines.
  if (ran.status !== 0) output += logTails(join(folder, 'logs'));
  return { code: ran.status, output };
}

function logTails(logs, lines = 40) {
  if (!existsSync(logs)) return '';
  return readdirSync(logs).filter((name) => name.endsWith('.log')).map((name) => {
    const text = readFileSync(join(logs, name), 'utf8').trimEnd().split('\n').slice(-lines).join('\n');
    return `\n--- ${name} (last ${lines} lines)\n${text}`;
  }).join('\n');
}

const read = (folder, ...parts) => readFileSync(join(folder, ...parts), 'utf8');

// The server's decoded messages, one JSON object a line.
function serverMessages(folder) {
  return read(folder, 'logs', 'server.jsonl').split('\n').filter((line) => line.trim() !== '')
    .map((line) => JSON.parse(line));
}

function gameLogs(folder) {
  const kept = join(folder, 'logs', 'game-logs');
  assert.ok(existsSync(kept), 'the launcher kept the session logs');
  return readdirSync(kept).map((name) => read(kept, name)).join('\n');
}

function assertStepsHeld(report, names) {
  const steps = report.steps || [];
  assert.deepEqual(steps.map((step) => step.step), names);
  for (const step of steps) assert.equal(step.failed, undefined, `${step.step}: ${step.failed}`);
  assert.equal(report.callError, undefined);
  assert.deepEqual(report.errors, [], 'no page errors');
}

const MAIN_STEPS = ['server online', 'player signed in', 'Play ready', 'main page before Play', 'Play pressed',
  'game running', 'game ended, Play ready again', 'main page after the session'];
// The roads after the first take no screenshots (VANTOREL_RUN_SHOTS=0), nor the pauses for them.
const NO_SHOTS = { VANTOREL_RUN_SHOTS: '0' };
const MAIN_STEPS_WITHOUT_SHOTS = MAIN_STEPS.filter((step) => !step.startsWith('main page '));

function assertFolderRestored(folder) {
  const before = read(folder, 'results', 'manifest-before.txt');
  const after = read(folder, 'results', 'manifest-after.txt');
  assert.ok(before.includes('./bin/x64/Cyberpunk2077.exe '), 'the manifest lists the game');
  assert.ok(before.includes('./archive/pc/mod/player.archive '), "the manifest lists the player's mods");
  assert.ok(!before.includes('VantorelMP'), 'no bundle before Play');
  assert.equal(after, before, 'the game folder after the session is byte for byte the folder before Play');
}

// The remote players' copies as the road counted them from the game's world dump.
function worldCopies(folder) {
  const counted = JSON.parse(read(folder, 'results', 'copies.json'));
  assert.ok(counted.frames > 0, 'the game wrote its world');
  return counted;
}

// The server's remote players walk their circles at 2 m/s; each copy, once placed and the world
// settled after the load, walks along at about that speed until its remote player leaves (the
// road has the last one leave 2 s before the game quits) or the game ends. The world ends with the
// game after the last frame written, so the removal a dump can show is the one the server asked for.
function assertCopiesWalkAndLeave(folder, messages) {
  const { most, copies } = worldCopies(folder);
  assert.equal(most, 3, "the server's three remote players stand in the world as copies");
  assert.equal(copies.length, 3, 'each spawned once');
  const destroyed = messages.filter((message) => message.event === 'sent' && message.name === 'DestroyEntity');
  assert.equal(destroyed.length, 1, 'one remote player leaves');
  const removed = copies.filter((copy) => copy.goneAt !== null);
  assert.equal(removed.length, 1, 'one copy is removed before the game ends');
  // The server notes its send after the send returns, and the game can remove the copy first: the
  // two clocks' readings of one moment may differ by a few milliseconds either way.
  const removedAfter = removed[0].goneAt - destroyed[0].wall;
  assert.ok(removedAfter >= -0.05 && removedAfter <= 1, `removed ${removedAfter.toFixed(3)} s after the server said so`);
  for (const copy of copies) {
    assert.notEqual(copy.stepped, null, `copy ${copy.id} never took a step`);
    const seconds = copy.last - copy.stepped - 1;
    assert.ok(seconds > 1, `copy ${copy.id} was in the world ${seconds.toFixed(2)} s after its first step`);
    const speed = copy.walked / seconds;
    assert.ok(speed >= 1 && speed <= 3, `copy ${copy.id} walked ${copy.walked.toFixed(1)} m in ${seconds.toFixed(1)} s`);
  }
}

function launcherLog(folder) {
  return read(folder, 'logs', 'launcher.log');
}

// One simulated machine for the roads below, in order: the first installs the launcher.
const folder = mkdtempSync(join(tmpdir(), 'vantorel-e2e-'));
after(() => rmSync(folder, { recursive: true, force: true }));

// The first road plays long enough for the copies to walk after the world's 8 s settling.
test('the road from the setup wizard to the restored folder, and a second road that downloads nothing', () => {
  const first = road(folder, { VANTOREL_RUN_SECONDS: '14' });
  assert.equal(first.code, 0, first.output);
  assert.match(first.output, /^setup wizard: Next, Install, done +\d+\.\d s/m);
  assert.match(first.output, /^game folder: byte for byte as before Play/m);

  assertStepsHeld(JSON.parse(read(folder, 'results', 'wizard.json')),
    ['welcome page: Next', 'folder page: Install', 'done page shows']);
  const main = JSON.parse(read(folder, 'results', 'main.json'));
  assertStepsHeld(main, MAIN_STEPS);
  assert.equal(main.steps.find((step) => step.step === 'game running').alternative, undefined,
    'the page showed the game running');
  assertFolderRestored(folder);
  for (const picture of ['main-before-play.png', 'main-after-session.png']) {
    assert.ok(existsSync(join(folder, 'logs', picture)), picture);
  }

  const log = launcherLog(folder);
  for (const line of ['cef installed', 'game started, pid ', 'game process seen after ', 'game exited after ',
    'mod removed from the game folder: ok true', 'session logs kept: ']) {
    assert.ok(log.includes(line), `launcher log: ${line}\n${log}`);
  }
  const errors = log.split('\n').filter((line) => /\b(error|aborted)\b|\bfailed\b(?! 0\b)/i.test(line));
  assert.deepEqual(errors, [], 'no error line in the launcher log');
  assert.match(read(folder, 'logs', 'web.log'), /"GET \/cef-156\.zip HTTP\/1\.[01]" 200/);

  const messages = serverMessages(folder);
  const named = (name) => messages.filter((message) => message.name === name);
  const logins = named('AuthServerBound');
  assert.equal(logins.length, 1);
  assert.match(logins[0].fields.tokenSha256, /^[0-9a-f]{64}$/, 'the token by its digest');
  assert.ok(logins[0].fields.tokenLength > 0);
  assert.equal(JSON.stringify(logins[0]).includes('"token"'), false, 'never the token itself');
  assert.ok(named('LocalState').length > 0, "the local player's states");
  const reports = named('CharacterText').filter((message) => message.fields.text.startsWith('MODS|'));
  assert.equal(reports.length, 1, 'one mod report');
  assert.match(reports[0].fields.text, /\|plugins=VantorelMP[,|]/);
  assert.doesNotMatch(reports[0].fields.text, /PlayerTool/, "the player's own plug-in is set aside for the session");
  const events = named('ScriptEvent').map((message) => message.fields);
  assert.ok(events.some((event) => event.resource === 'demo' && event.event === 'pong' && event.json === '[8]'),
    JSON.stringify(events));

  // The game comes up at its main menu; once the login is accepted the scripts' queued load of the
  // base save, the menu's only save, runs, and the road shows it.
  assert.match(first.output, /^ {2}\[game\] load of save game 0 requested$/m);
  const game = gameLogs(folder);
  assert.match(game, /\[Vantorel\.Red4Ext\] \[info\] Login accepted[^]*\[game\] \[info\] load of save game 0 requested/);
  assert.match(game, /\[lua:demo\] ping 7 from the server, answering 8/);
  // The in-game page, served through the runtime the launcher provisioned.
  assert.match(game, /\[webui\] CEF ready, page vantorel:\/\/ui\/index\.html/);
  assert.match(game, /\[webui\] page loaded, status 200/);
  assert.doesNotMatch(game, /gave no entity/);

  assertCopiesWalkAndLeave(folder, messages);

  const second = road(folder, NO_SHOTS);
  assert.equal(second.code, 0, second.output);
  assert.match(second.output, /^setup wizard: skipped, the launcher is installed/m);
  assertStepsHeld(JSON.parse(read(folder, 'results', 'main.json')), MAIN_STEPS_WITHOUT_SHOTS);
  assert.ok(!existsSync(join(folder, 'logs', 'main-before-play.png')), 'no screenshot asked for');
  assertFolderRestored(folder);
  assert.doesNotMatch(read(folder, 'logs', 'web.log'), /GET \/cef-156\.zip/, 'the runtime is not downloaded again');
});

// Places the bundle in the road's game folder as a launch does and ends, as a road that stopped
// half-way leaves the folder.
function leaveTheBundleInTheGameFolder(folder) {
  const windows = (path) => 'Z:' + path.replaceAll('/', '\\');
  const placed = spawnSync(join(tree, 'bin', 'launcher_play'), ['launch', 'cyber'], {
    encoding: 'utf8',
    env: {
      ...process.env,
      VANTOREL_MACHINE_ROOT: join(folder, 'machine'),
      VANTOREL_TEST_ROOT: windows(join(folder, 'root')),
      VANTOREL_MOD_DIR: windows(join(folder, 'root', 'localappdata', 'Programs', 'Vantorel Vovezazid ER', 'resources', 'mod')),
      VANTOREL_NO_SPAWN: '1',
    },
  });
  assert.match(placed.stdout, /"ok":true/, placed.stdout + placed.stderr);
  const game = join(folder, 'root', 'lib', 'steamapps', 'common', 'Cyberpunk 2077');
  assert.ok(existsSync(join(game, 'red4ext', 'plugins', 'VantorelMP')), 'the bundle is in the game folder');
}

test('over a folder left half-way, a login the server refuses ends with the version message and the folder restored', () => {
  leaveTheBundleInTheGameFolder(folder);
  // The launcher's log goes on from the roads before: this road's lines follow theirs.
  const earlier = existsSync(join(folder, 'logs', 'launcher.log')) ? launcherLog(folder) : '';
  const launcherLinesBefore = earlier.split('\n').length - 1;
  const ran = road(folder, { ...NO_SHOTS, VANTOREL_RUN_SERVER: '--auth-result 1' });
  assert.equal(ran.code, 0, ran.output);
  assert.match(ran.output, /^game folder as the launcher's start leaves it +\d+\.\d s +\(restored what an earlier road left\)/m);
  assert.match(ran.output, /^ {2}message box: Vantorel RP: Версия игры устарела/m);
  assert.doesNotMatch(ran.output, /load of /, 'a refused login loads nothing');
  // The game may end before the page's watch shows it running: the step takes Play ready again
  // then, and the launcher's log tells the session that ran.
  assertStepsHeld(JSON.parse(read(folder, 'results', 'main.json')), MAIN_STEPS_WITHOUT_SHOTS);
  assertFolderRestored(folder);
  const log = launcherLog(folder).split('\n').slice(launcherLinesBefore).join('\n');
  for (const line of ['game started, pid ', 'game exited after ', 'game exit reason: @version']) {
    assert.ok(log.includes(line), `launcher log: ${line}\n${log}`);
  }
  const session = log.slice(log.indexOf('game exited after '));
  assert.ok(session.includes('mod removed from the game folder: ok true'), `the session's clean-up\n${log}`);
  assert.match(read(folder, 'logs', 'launcher-windows.log'), /\[message box\] Vantorel RP: Версия игры устарела/);
});
