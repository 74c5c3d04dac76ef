// The own web map panned in headless Chromium: the player holds the button and drags the map
// around a circle, one pointer move a frame, with 500 server places on it and then with none.
// The browser draws frames as fast as it can (no frame-rate limit), so the time between two
// frames is what a frame costs: the page's handler, style, layout, paint and the compositor.
// Printed: the 95th percentile of those times with the pins beside the same pan without them,
// and the page's own share of a frame (handler and layout). Target: a 95th percentile under
// 16.7 ms with the pins. Usage: node bench/webapps/map_pan.mjs (VANTOREL_UI_DIR: the staged pages).
import { startServer, launchBrowser, openPage, closePage, emit } from '../../tests/webapps/pages.mjs';

const PINS = 500;
const WARM_UP_FRAMES = 60;
const FRAMES = 600;
const FRAMES_PER_TURN = 120;
const RADIUS_PX = 500;
const TARGET_MS = 1000 / 60;
const CATEGORIES = ['police', 'medic', 'hospital', 'cityhall', 'cardealer', 'bank', 'shop', 'clothes', 'guns', 'food', 'gas',
  'bar', 'ripper', 'apartment', 'jobs', 'impound', 'other'];
const ME = { x: 0, y: 0, z: 10, fx: 0, fy: 1 };

// The places spread over the city by a fixed sequence, so that every run draws the same map.
function places(count) {
  let seed = 12345;
  const next = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  return Array.from({ length: count }, (_, index) => ({
    id: index + 1, c: CATEGORIES[index % CATEGORIES.length], n: 'Место ' + (index + 1),
    x: Math.round(-2500 + next() * 5000), y: Math.round(-2500 + next() * 6000), z: 10,
    col: index % 3 === 0 ? '255,106,61' : undefined,
  }));
}

// In the page: after warming up, one pointer move along the circle in each frame; answers the
// times between frames, the handler's and layout's time in each frame and whether the view moved.
function pan({ warmUp, frames, perTurn, radius }) {
  const view = document.querySelector('.map-view');
  const pins = document.querySelector('.map-pins');
  const box = view.getBoundingClientRect();
  const centre = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  const startView = { ...window.MapApp.state.view };
  const stamps = [];
  const work = [];
  return new Promise((resolve) => {
    let frame = 0;
    const step = (time) => {
      if (frame >= warmUp) stamps.push(time);
      if (frame === warmUp + frames) {
        const moved = window.MapApp.state.view.x !== startView.x || window.MapApp.state.view.y !== startView.y;
        resolve({ intervals: stamps.slice(1).map((stamp, i) => stamp - stamps[i]), work, moved });
        return;
      }
      const turn = (2 * Math.PI * frame) / perTurn;
      // Off the centre first, so that the move is a drag from the press.
      const at = { x: centre.x + radius * Math.sin(turn) + 10, y: centre.y + radius * (1 - Math.cos(turn)) + 10 };
      const begun = performance.now();
      view.dispatchEvent(new PointerEvent('pointermove', {
        clientX: at.x, clientY: at.y, pointerId: 1, pointerType: 'mouse', isPrimary: true, buttons: 1, bubbles: true,
      }));
      pins.getBoundingClientRect();
      if (frame >= warmUp) work.push(performance.now() - begun);
      frame += 1;
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  });
}

const percentile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
};
const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;

// Opens the map with the places, presses the button at the screen's centre and pans.
async function measure(browser, server, count) {
  const page = await openPage(browser, server, { clock: false });
  try {
    await page.waitForFunction(() => document.querySelector('.map-picture').complete, null, { polling: 20 });
    await emit(page, 'map:data', { places: places(count) });
    await emit(page, 'map:live', {});
    await emit(page, 'map:open', { me: ME, route: null });
    const drawn = await page.$$eval('.map-pin', (nodes) => nodes.length);
    const onScreen = await page.$$eval('.map-pin', (nodes) => nodes.filter((node) => !node.hidden).length);
    await page.mouse.move(960, 540);
    await page.mouse.down();
    const result = await page.evaluate(pan, { warmUp: WARM_UP_FRAMES, frames: FRAMES, perTurn: FRAMES_PER_TURN, radius: RADIUS_PX });
    await page.mouse.up();
    const ok = drawn === count && result.moved && page.errors.length === 0;
    if (!ok) console.error(`the pan did not run as meant: ${drawn} of ${count} pins, moved ${result.moved}, page errors ${page.errors.join('; ')}`);
    return {
      ok, onScreen, p95: percentile(result.intervals, 0.95), median: percentile(result.intervals, 0.5),
      workP95: percentile(result.work, 0.95), workMean: mean(result.work),
    };
  } finally {
    await closePage(page);
  }
}

const line = (what, figures) => console.log(`${what.padEnd(22)} frame p95 ${figures.p95.toFixed(2).padStart(7)} ms   median ` +
  `${figures.median.toFixed(2).padStart(7)} ms   handler and layout p95 ${figures.workP95.toFixed(2).padStart(6)} ms, mean ` +
  `${figures.workMean.toFixed(2).padStart(6)} ms${figures.ok ? '' : '   (failed: see above)'}`);

const server = await startServer();
const browser = await launchBrowser({ args: ['--disable-frame-rate-limit', '--disable-gpu-vsync'] });
try {
  // A first pan warms the browser's caches; its figures are not kept.
  await measure(browser, server, PINS);
  const withPins = await measure(browser, server, PINS);
  const bare = await measure(browser, server, 0);
  console.log(`the web map panned around a ${RADIUS_PX} px circle, ${FRAMES} frames, one pointer move a frame, 1920x1080`);
  line(`${PINS} pins`, withPins);
  console.log(`  (${withPins.onScreen} of them on the screen when the pan begins)`);
  line('no pins', bare);
  console.log(`with the pins: ${(withPins.p95 / bare.p95).toFixed(2)}x the p95 frame without them`);
  console.log(`p95 frame under ${TARGET_MS.toFixed(1)} ms with ${PINS} pins: ${withPins.p95 < TARGET_MS ? 'met' : 'NOT met'}`);
  process.exitCode = withPins.ok && bare.ok ? 0 : 1;
} finally {
  await browser.close();
  await server.close();
}
