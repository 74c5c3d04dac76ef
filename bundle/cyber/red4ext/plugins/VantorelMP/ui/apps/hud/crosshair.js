// The player's own crosshair (`xhair`), a HUD layer drawn at the screen centre in screen pixels.
// Its settings live in the page's storage and are set by the optics' settings form through
// window.Crosshair; the game hears whether the page draws a crosshair ("hud:xhair").
(function () {
  'use strict';
  const Core = window.CrosshairCore;
  const STORE_KEY = 'vantorel.xhair';
  const CHECK_MS = 500;
  const AWAY_MS = 160;

  const root = document.createElement('div');
  root.className = 'overlay-app xhair-app';
  const picture = document.createElement('div');
  picture.className = 'xhair-picture';
  root.append(picture);
  document.body.append(root);

  const api = () => window.vantorel;
  const listeners = [];
  let settings = load();
  let last = null;
  let lastAt = -Infinity;
  let drawnFor = '';
  let shown = false;
  let awayTimer = null;

  function load() {
    try {
      return Core.clean(JSON.parse(window.localStorage.getItem(STORE_KEY) || '{}'));
    } catch (e) {
      return Core.clean({});
    }
  }

  function store(value) {
    try {
      window.localStorage.setItem(STORE_KEY, JSON.stringify(value));
      return true;
    } catch (e) {
      return false;
    }
  }

  const tell = () => api().send('hud:xhair', settings.on ? '1' : '0');

  // Another open app: any open app that is not a HUD layer.
  const otherApp = () => window.UI.focusApps().length > 0;
  // The HUD chat takes the page focus while typed in; closing a layer then would drop it.
  const chatTyping = () => Boolean(window.HudApp && window.HudApp.chatOpen());

  // The SVG is made again only when the settings or the window size changed.
  function draw() {
    const key = JSON.stringify(settings) + '@' + window.innerWidth + 'x' + window.innerHeight;
    if (key === drawnFor) return;
    drawnFor = key;
    const drawn = Core.svg(settings, Core.scaleOf(window.innerWidth, window.innerHeight));
    // The markup is made of numbers and the cleaned colour only.
    picture.innerHTML = drawn.html;
    picture.style.left = Math.floor(window.innerWidth / 2) - drawn.half + 'px';
    picture.style.top = Math.floor(window.innerHeight / 2) - drawn.half + 'px';
  }

  function show() {
    draw();
    if (awayTimer !== null) {
      clearTimeout(awayTimer);
      awayTimer = null;
    }
    root.classList.remove('away');
    if (!window.UI.isOpen('xhair')) window.UI.open('xhair');
    root.classList.add('shown');
    shown = true;
  }

  function hide() {
    if (!shown) return;
    shown = false;
    root.classList.remove('shown');
    awayTimer = setTimeout(() => {
      awayTimer = null;
      root.classList.add('away');
    }, AWAY_MS);
    if (!chatTyping()) window.UI.close('xhair', true);
  }

  function check() {
    const live = window.HudCore.live(last, lastAt, Date.now());
    if (Core.wanted(settings, last && last.xh, live, otherApp())) show();
    else hide();
  }

  const Crosshair = {
    TYPES: Core.TYPES,
    LIMITS: Core.LIMITS,
    defaults: Core.DEFAULTS,
    get: () => ({ ...settings }),
    // The next settings over the current ones: cleaned, stored, drawn, told to the game and the
    // listeners. Returns whether the storage took them.
    set(next) {
      settings = Core.clean({ ...settings, ...(next && typeof next === 'object' ? next : {}) });
      const stored = store(settings);
      if (shown) draw();
      tell();
      check();
      for (const callback of listeners.slice()) callback({ ...settings });
      return stored;
    },
    onChange(callback) {
      if (typeof callback === 'function') listeners.push(callback);
    },
    hex: Core.hex,
    svg: Core.svg,
  };
  window.Crosshair = Crosshair;

  window.UI.register('xhair', { root, hud: true });
  api().on('hud:hello', tell);
  api().on('hud:state', (state) => {
    if (!state || typeof state !== 'object') return;
    last = state;
    lastAt = Date.now();
    const reported = Array.isArray(state.xh) ? Number(state.xh[4]) === 1 : null;
    if (reported !== null && reported !== settings.on) tell();
    check();
  });
  window.addEventListener('resize', () => {
    if (shown) draw();
  });
  setInterval(check, CHECK_MS);
})();
