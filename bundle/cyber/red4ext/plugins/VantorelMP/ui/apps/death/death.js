// The death screen on the page (`death`): a HUD-layer app that takes no focus and lets every
// pointer event through. "death:update" brings the server's numbers and opens it; the page
// answers each update with "death:shown" so that the game knows it is seen; "death:close" closes
// it. Texts from the game are set as text, never as markup.
(function () {
  'use strict';
  const { element } = window.UI;

  function action(key, label) {
    const node = element('div', 'death-action');
    node.append(element('span', 'death-key', key), element('span', 'death-label', label));
    return node;
  }

  const root = element('div', 'overlay-app death-app');
  const vignette = element('div', 'death-vignette');
  const stage = element('div', 'stage');
  const top = element('div', 'death-top');
  const wait = element('div', 'death-wait');
  const waitText = element('span', 'death-wait-text');
  const clock = element('span', 'death-clock');
  wait.append(waitText, clock);
  const bar = element('div', 'death-bar');
  const fill = element('div', 'death-fill');
  bar.append(fill);
  top.append(element('div', 'death-kicker', 'Вы тяжело ранены'), element('h1', 'death-heading', 'Без сознания'), wait, bar);
  const bottom = element('div', 'death-bottom');
  const stateLine = element('div', 'death-state');
  const actions = element('div', 'death-actions');
  const call = action('E', 'Вызвать Trauma Team');
  const report = action('R', 'Сообщить NCPD');
  const respawn = action('Enter', 'Очнуться в больнице');
  actions.append(call, report, respawn);
  bottom.append(stateLine, actions);
  stage.append(top, bottom);
  root.append(vignette, stage);
  document.body.append(root);

  // The largest number of seconds left since the app opened: the bar's whole length.
  let total = 0;

  const number = (value, fallback) => (Number.isFinite(Number(value)) && value !== '' && value !== null ? Number(value) : fallback);
  const text = (value) => (value === undefined || value === null ? '' : String(value));

  function read(data) {
    const update = data && typeof data === 'object' ? data : {};
    return {
      left: Math.trunc(number(update.left, 0)),
      medics: Math.trunc(number(update.medics, 0)),
      call: Math.trunc(number(update.call, 0)),
      medic: text(update.medic),
      dist: Math.trunc(number(update.dist, -1)),
      killer: text(update.killer),
      reported: update.reported === true || update.reported === 1 || update.reported === '1',
    };
  }

  function clockOf(seconds) {
    const rest = Math.max(0, seconds);
    return Math.floor(rest / 60) + ':' + String(rest % 60).padStart(2, '0');
  }

  function stateOf(update) {
    if (update.call === 2) {
      const known = [];
      if (update.medic !== '') known.push(update.medic);
      if (update.dist >= 0) known.push(update.dist + ' м');
      return 'Вызов принят, медик в пути' + (known.length ? ': ' + known.join(', ') : '') + '.';
    }
    const medics = update.medics > 0 ? 'Медиков на смене: ' + update.medics + '.' : 'Медиков на смене нет.';
    return update.call === 1 ? medics + ' Вызов отправлен.' : medics;
  }

  function mark(node, { disabled = false, hot = false, hidden = false }) {
    node.classList.toggle('disabled', disabled);
    node.classList.toggle('hot', hot);
    node.hidden = hidden;
  }

  function show(update) {
    total = Math.max(total, update.left);
    const waiting = update.left > 0;
    waitText.textContent = waiting ? 'Очнуться в больнице можно будет через' : 'Можно очнуться в больнице';
    clock.textContent = waiting ? clockOf(update.left) : '';
    clock.hidden = !waiting;
    const progress = total > 0 ? 1 - Math.max(0, update.left) / total : 1;
    fill.style.width = (progress * 100).toFixed(2) + '%';
    stateLine.textContent = stateOf(update);
    mark(call, { disabled: update.call !== 0, hot: update.call === 0 && waiting });
    mark(report, { hidden: update.killer === '' || update.reported });
    mark(respawn, { disabled: waiting, hot: !waiting });
  }

  const app = {
    root,
    hud: true,
    onOpen() {
      total = 0;
    },
  };
  window.UI.register('death', app);

  window.vantorel.on('death:update', (data) => {
    if (!window.UI.isOpen('death')) window.UI.open('death');
    show(read(data));
    window.vantorel.send('death:shown', '1');
  });
  window.vantorel.on('death:close', () => window.UI.close('death', true));
})();
