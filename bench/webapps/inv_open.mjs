// The inventory opened in headless Chromium: "inv:open" with a full data set (every pocket,
// backpack, worn and container cell filled, about 140 cells), timed from `_emit` until the frame
// that shows it has been painted; beside it an "inv:update" in which one stack changed, and the
// browser's floor: a frame that changes one small text on the empty page before any app opens.
// Headless software Chromium holds its frames near 60 fps, so every figure includes the wait for
// the next frame; the floor shows how much of it is that wait. Printed: median and 95th
// percentile of each, the open's ratio to the update and its excess over the floor.
// Usage: node bench/webapps/inv_open.mjs (VANTOREL_UI_DIR: the staged pages).
import { startServer, launchBrowser, openPage, closePage } from '../../tests/webapps/pages.mjs';

const WARM_UP = 10;
const SAMPLES = 60;
const WORN = ['Face:0', 'Head:0', 'Vest:0', 'OuterChest:0', 'InnerChest:0', 'Accessory:0', 'Legs:0', 'Bag:0', 'Backpack:0', 'Feet:0'];
const CATEGORIES = ['weapon', 'melee', 'food', 'drink', 'med', 'inject', 'ammo', 'cyber', 'junk'];
const QUALITIES = ['Common', 'Uncommon', 'Rare', 'Epic', 'Legendary', 'Iconic'];

function stack(uid, section, pos, extra = {}) {
  return {
    uid, id: 'Items.Bench' + (uid % 40), name: 'Предмет ' + uid, qty: 1 + (uid % 7), kg: 0.1 * (uid % 9), q: QUALITIES[uid % QUALITIES.length],
    type: 'Тип', cat: CATEGORIES[uid % CATEGORIES.length], area: '', backpack: false, section, pos, slot: '', desc: 'Описание ' + uid, ...extra,
  };
}

function fullData() {
  const items = [];
  let uid = 1;
  for (let pos = 0; pos < 14; pos += 1) items.push(stack(uid++, 'pockets', pos));
  for (let pos = 0; pos < 49; pos += 1) items.push(stack(uid++, 'backpack', pos));
  for (const slot of WORN) items.push(stack(uid++, 'equip', -1, { cat: 'clothing', slot, backpack: slot === 'Backpack:0' }));
  const contItems = [];
  for (let pos = 0; pos < 63; pos += 1) contItems.push(stack(uid++, 'cont', pos));
  return {
    tab: 'trunk', cash: 1234567, preview: false, who: ['Vantorel RP', 'Night City', 'Кайто Мацуда', 'ID 4F2A'],
    pockets: { kg: 8, max: 10 }, backpack: { kg: 20, max: 25 }, totalKg: 33.3, carryKg: 40, quick: [1, 2, 3, 4, 5],
    items, cont: { kind: 'trunk', title: 'Багажник', kg: 40, max: 60, ro: false, items: contItems },
  };
}

// In the page: runs `change` (by name) `samples` times after `warmUp` unkept runs; each time
// waits for a quiet frame first, then times from the change until a task after the painted frame.
function timeFrames({ kind, json, samples, warmUp }) {
  const afterPaint = () => new Promise((resolve) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    channel.port2.postMessage(0);
  }));
  const floorNode = document.createElement('div');
  floorNode.style.cssText = 'position: fixed; left: 10px; top: 10px; font-size: 12px; color: #fff';
  document.body.append(floorNode);
  const data = JSON.parse(json);
  const changes = {
    floor: (round) => { floorNode.textContent = 'кадр ' + round; },
    open: () => window.vantorel._emit('inv:open', json),
    update: (round) => {
      data.items[0].qty = 2 + (round % 50);
      window.vantorel._emit('inv:update', JSON.stringify({ items: data.items }));
    },
  };
  const before = {
    floor: () => {},
    open: () => window.vantorel._emit('inv:close', '{}'),
    update: () => {},
  };
  return (async () => {
    const times = [];
    for (let round = 0; round < warmUp + samples; round += 1) {
      before[kind]();
      await afterPaint();
      const begun = performance.now();
      changes[kind](round);
      const painted = await afterPaint();
      if (round >= warmUp) times.push(painted - begun);
    }
    floorNode.remove();
    return { times, filled: document.querySelectorAll('.inv-board .inv-cell.filled').length, open: window.UI.isOpen('inventory') };
  })();
}

const percentile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
};

async function measure(browser, server) {
  const page = await openPage(browser, server, { clock: false });
  try {
    const json = JSON.stringify(fullData());
    const run = (kind) => page.evaluate(timeFrames, { kind, json, samples: SAMPLES, warmUp: WARM_UP });
    const floor = await run('floor');
    const open = await run('open');
    const update = await run('update');
    const ok = open.open && open.filled >= 140 && update.filled === open.filled && page.errors.length === 0;
    if (!ok) console.error(`the open did not run as meant: open ${open.open}, ${open.filled} filled cells, page errors ${page.errors.join('; ')}`);
    return { ok, filled: open.filled, floor: floor.times, open: open.times, update: update.times };
  } finally {
    await closePage(page);
  }
}

const line = (what, times) => console.log(`${what.padEnd(34)} median ${percentile(times, 0.5).toFixed(2).padStart(7)} ms   p95 ` +
  `${percentile(times, 0.95).toFixed(2).padStart(7)} ms`);

const server = await startServer();
const browser = await launchBrowser();
try {
  // A first run warms the browser's caches; its figures are not kept.
  await measure(browser, server);
  const result = await measure(browser, server);
  console.log(`the inventory from _emit to the painted frame, ${SAMPLES} samples each, 1920x1080, ${result.filled} filled cells`);
  line('floor (one small text, no app)', result.floor);
  line('"inv:open", full data set', result.open);
  line('"inv:update", one stack changed', result.update);
  const median = (times) => percentile(times, 0.5);
  console.log(`open: ${(median(result.open) / median(result.update)).toFixed(2)}x the update, ` +
    `${(median(result.open) - median(result.floor)).toFixed(2)} ms over the floor (medians)${result.ok ? '' : '   (failed: see above)'}`);
  process.exitCode = result.ok ? 0 : 1;
} finally {
  await browser.close();
  await server.close();
}
