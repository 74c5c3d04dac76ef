// The interaction hint tile (`hudhint`): the key, the action and its caption that the HUD state
// carries, beside the screen centre while no other app is open. Texts are set as text.
(function () {
  'use strict';
  const CHECK_MS = 250;
  const CLOSE_MS = 200;

  const { element } = window.UI;
  const { setOptional } = window.HudView;
  const root = element('div', 'overlay-app hint-app');
  const stage = element('div', 'stage');
  const tile = element('div', 'hint-tile');
  const key = element('div', 'hint-key');
  const texts = element('div', 'hint-texts');
  const title = element('div', 'hint-title');
  const caption = element('div', 'hint-caption');
  texts.append(title, caption);
  tile.append(key, texts);
  stage.append(tile);
  root.append(stage);
  document.body.append(root);

  let last = null;
  let lastAt = -Infinity;
  let shown = false;
  let closeTimer = null;

  const otherApp = () => window.UI.focusApps().length > 0;
  const chatTyping = () => Boolean(window.HudApp && window.HudApp.chatOpen());
  const text = window.HudCore.text;

  function cancelClose() {
    if (closeTimer === null) return;
    clearTimeout(closeTimer);
    closeTimer = null;
  }

  function check() {
    const live = window.HudCore.live(last, lastAt, Date.now());
    const hint = last && last.hint && typeof last.hint === 'object' ? last.hint : null;
    if (live && hint && text(hint.t) !== '' && !otherApp()) {
      setOptional(key, hint.k);
      setOptional(title, hint.t);
      setOptional(caption, hint.s);
      cancelClose();
      if (!window.UI.isOpen('hudhint')) window.UI.open('hudhint');
      root.classList.add('shown');
      shown = true;
      return;
    }
    if (!shown) return;
    shown = false;
    root.classList.remove('shown');
    cancelClose();
    closeTimer = setTimeout(() => {
      closeTimer = null;
      if (!chatTyping()) window.UI.close('hudhint', true);
    }, CLOSE_MS);
  }

  window.UI.register('hudhint', { root, hud: true });
  window.vantorel.on('hud:state', (state) => {
    if (!state || typeof state !== 'object') return;
    last = state;
    lastAt = Date.now();
    check();
  });
  setInterval(check, CHECK_MS);
})();
