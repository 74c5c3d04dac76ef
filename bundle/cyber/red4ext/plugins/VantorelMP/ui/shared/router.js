// The page's frame: the bridge to the game (a local stand-in when the page runs without it),
// the router that opens and closes the apps and keeps the game's focus and the page's
// visibility, and the 1920x1080 stage scaled to the window.
(function () {
  'use strict';

  // The data of an event: the parsed JSON text, or the raw text when it does not parse.
  function eventData(json) {
    try {
      return JSON.parse(json);
    } catch (e) {
      return json;
    }
  }

  // Without the game: the same members; sends and log lines go to the console.
  function localBridge() {
    const handlers = new Map();
    const callbacksOf = (event) => (handlers.has(event) ? Array.from(handlers.get(event)) : []);
    return {
      mock: true,
      send(event, data) { console.log('[send]', event, data); },
      on(event, callback) {
        if (!handlers.has(event)) handlers.set(event, new Set());
        handlers.get(event).add(callback);
        return callback;
      },
      off() {},
      focus() {},
      visible() {},
      log(text) { console.log('[log]', text); },
      _emit(event, json) {
        const data = eventData(json);
        for (const callback of callbacksOf(event)) callback(data);
        for (const callback of callbacksOf('*')) callback(event, data);
      },
    };
  }

  if (!window.vantorel) window.vantorel = localBridge();
  const api = window.vantorel;

  const STAGE_W = 1920;
  const STAGE_H = 1080;
  const HIDE_DELAY_MS = 180;
  const apps = new Map();
  const opened = new Set();
  const huds = new Set();
  let hideTimer = null;

  function rescale() {
    const scale = Math.min(window.innerHeight / STAGE_H, window.innerWidth / STAGE_W);
    const style = document.documentElement.style;
    style.setProperty('--ui-scale', String(scale));
    style.setProperty('--stage-w', window.innerWidth / scale + 'px');
    style.setProperty('--stage-h', window.innerHeight / scale + 'px');
  }

  function cancelHide() {
    if (hideTimer === null) return;
    clearTimeout(hideTimer);
    hideTimer = null;
  }

  
  const UI = {
    // A new element; an outside text goes in as text, never as markup.
    element(tag, className, text) {
      const node = document.createElement(tag);
      if (className) node.className = className;
      if (text !== undefined) node.textContent = text;
      return node;
    },
    button(className, text, onClick) {
      const node = UI.element('button', className, text);
      node.type = 'button';
      node.addEventListener('click', onClick);
      return node;
    },
    // A one-line text field; what is typed stays the player's text.
    field(className, maxLength, placeholder) {
      const node = UI.element('input', className);
      node.type = 'text';
      node.maxLength = maxLength;
      node.spellcheck = false;
      if (placeholder) node.placeholder = placeholder;
      return node;
    },
    // Money for people: the whole amount with its digits grouped by three, "12 500".
    grouped(value) {
      const whole = Math.trunc(Number(value) || 0);
      return (whole < 0 ? '-' : '') + String(Math.abs(whole)).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
    },
    register(name, app) {
      app.api = api;
      apps.set(name, app);
    },
    isOpen(name) {
      return opened.has(name);
    },
    // The open apps that took the focus (every open app but the HUD layers), in opening order.
    focusApps() {
      return Array.from(opened).filter((name) => !huds.has(name));
    },
    open(name, data) {
      const app = apps.get(name);
      if (!app) return;
      cancelHide();
      rescale();
      opened.add(name);
      if (app.hud) {
        huds.add(name);
        api.visible(true);
      } else {
        api.focus(true);
      }
      app.root.classList.add('open');
      if (app.onOpen) app.onOpen(data);
    },
    close(name, silent) {
      const app = apps.get(name);
      if (!app || !opened.has(name)) return;
      opened.delete(name);
      app.root.classList.remove('open');
      if (app.onClose) app.onClose(silent);
      huds.delete(name);
      if (UI.focusApps().length === 0) api.focus(false);
      if (opened.size > 0) return;
      cancelHide();
      hideTimer = setTimeout(() => {
        hideTimer = null;
        if (opened.size === 0) api.visible(false);
      }, HIDE_DELAY_MS);
    },
  };

  window.UI = UI;
  rescale();
  window.addEventListener('resize', rescale);
})();
