// The pose strip: the page face of the pose menu. "emotes:open" brings the groups, the poses and
// the running pose; a tab remembers its group in the game ("emotes:group"), a pose plays
// ("emotes:play") and "Встать" ends the running one ("emotes:stop"), both closing the strip.
// Escape, or releasing the menu's key pressed while the strip was open, closes it
// ("emotes:close"). Texts from the game are shown as text, never as markup.
(function () {
  'use strict';
  const { element, button } = window.UI;
  const MENU_KEY = 89;  // Y, until the data names the key

  const root = element('div', 'overlay-app emotes-app');
  const stage = element('div', 'stage');
  const strip = element('section', 'emotes-strip cut');
  const head = element('div', 'emotes-head');
  const title = element('h2', 'emotes-title', 'Позы и эмоции');
  const tabs = element('nav', 'emotes-tabs');
  const hint = element('div', 'emotes-hint', 'Любое движение завершает позу');
  const stand = button('btn red emotes-stand', 'Встать', () => finish(() => api().send('emotes:stop', '')));
  const grid = element('div', 'emotes-grid');
  head.append(title, tabs, hint, stand);
  strip.append(head, grid);
  stage.append(strip);
  root.append(stage);
  document.body.append(root);

  const api = () => window.vantorel;
  let state = { key: MENU_KEY, group: 0, current: '', groups: [], items: [] };
  let keyHeld = false;

  // The open data, read defensively: anything missing or of another kind falls back.
  function read(data) {
    const open = data && typeof data === 'object' ? data : {};
    const groups = Array.isArray(open.groups) ? open.groups.map((name) => String(name)) : [];
    const items = Array.isArray(open.items)
      ? open.items.filter((item) => Array.isArray(item) && item.length >= 3).map(([id, label, group]) => ({ id: String(id), label: String(label), group: Number(group) }))
      : [];
    const group = Number.isInteger(open.group) && open.group >= 0 && open.group < groups.length ? open.group : 0;
    const key = Number.isInteger(open.key) ? open.key : MENU_KEY;
    return { key, group, current: open.current === undefined || open.current === null ? '' : String(open.current), groups, items };
  }

  function showTabs() {
    tabs.replaceChildren(...state.groups.map((name, index) =>
      button('emotes-tab' + (index === state.group ? ' active' : ''), name, () => pickGroup(index))));
  }

  function showPoses() {
    const poses = state.items.filter((item) => item.group === state.group);
    grid.replaceChildren(...poses.map((item) => {
      const running = item.id === state.current;
      return button('emotes-pose' + (running ? ' running' : ''), item.label, () => finish(() => api().send('emotes:play', item.id)));
    }));
    stand.hidden = state.current === '';
  }

  function pickGroup(index) {
    state.group = index;
    api().send('emotes:group', String(index));
    showTabs();
    showPoses();
  }

  // The game hears of the pick; the strip closes without a word of its own.
  function finish(tell) {
    if (!window.UI.isOpen('emotes')) return;
    tell();
    window.UI.close('emotes', true);
  }

  const app = {
    root,
    onOpen(data) {
      state = read(data);
      keyHeld = false;
      showTabs();
      showPoses();
    },
    onClose(silent) {
      keyHeld = false;
      if (!silent) api().send('emotes:close', '');
    },
  };
  window.UI.register('emotes', app);

  document.addEventListener('keydown', (event) => {
    if (!window.UI.isOpen('emotes')) return;
    if (event.key === 'Escape') {
      window.UI.close('emotes');
      return;
    }
    if (event.keyCode === state.key) keyHeld = true;
  });
  document.addEventListener('keyup', (event) => {
    if (window.UI.isOpen('emotes') && keyHeld && event.keyCode === state.key) window.UI.close('emotes');
  });
  api().on('emotes:open', (data) => window.UI.open('emotes', data));
  api().on('emotes:close', () => window.UI.close('emotes', true));
})();
