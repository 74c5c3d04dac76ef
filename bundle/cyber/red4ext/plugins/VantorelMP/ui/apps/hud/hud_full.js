// The full set of the page HUD: identity, health and money at the top left; district, clock and
// the job card at the top right; the weapon with its magazine and the quick slots; the
// speedometer in a vehicle. Drawn from the game's state; every writer skips unchanged values.
(function (root) {
  'use strict';
  const Core = root.HudCore;
  const { element } = root.UI;
  const { setText, setShown, setOptional, setSegments } = root.HudView;
  const QUICK_SLOTS = 5;

  const text = Core.text;
  const known = (value) => typeof value === 'number' && Number.isFinite(value);

  function topLeftBlock() {
    const node = element('section', 'hud-block hud-topleft');
    const name = element('div', 'hud-name');
    const pid = element('div', 'hud-pid');
    const healthRow = element('div', 'hud-health');
    const healthBar = element('div', 'hud-health-bar');
    const healthNumber = element('div', 'hud-health-number');
    healthRow.append(healthBar, healthNumber);
    const money = element('div', 'hud-money');
    const cash = element('div', 'hud-cash');
    const bank = element('div', 'hud-bank');
    money.append(cash, bank);
    node.append(name, pid, healthRow, money);
    function draw(state) {
      setText(name, state.name);
      setOptional(pid, Number(state.pid) > 0 ? 'ID ' + state.pid : '');
      const hp = Number(state.hp) || 0;
      const health = Core.health(hp);
      setSegments(healthBar, Core.HEALTH_SEGMENTS, health.lit);
      if (healthBar.classList.contains('warn') !== health.warn) healthBar.classList.toggle('warn', health.warn);
      setText(healthNumber, Math.round(hp));
      const moneyKnown = known(state.cash) || known(state.bank);
      setShown(money, moneyKnown);
      if (moneyKnown) {
        setOptional(cash, known(state.cash) ? Core.cashText(state.cash) : '');
        setOptional(bank, known(state.bank) ? Core.bankText(state.bank) : '');
      }
    }
    return { node, draw };
  }

  function topRightBlock() {
    const node = element('section', 'hud-block hud-topright');
    const place = element('div', 'hud-place');
    const clock = element('div', 'hud-clock');
    const job = element('div', 'hud-job');
    const jobTitle = element('div', 'hud-job-title');
    const jobLabel = element('div', 'hud-job-label');
    const jobInfo = element('div', 'hud-job-info');
    job.append(jobTitle, jobLabel, jobInfo);
    node.append(place, clock, job);
    function draw(state) {
      const flat = state.flat === true;
      if (node.classList.contains('flat') !== flat) node.classList.toggle('flat', flat);
      setOptional(place, state.place);
      setOptional(clock, state.time);
      const card = state.job && typeof state.job === 'object' ? state.job : null;
      setShown(job, card !== null);
      if (!card) return;
      setOptional(jobTitle, card.title);
      setOptional(jobLabel, card.label);
      setOptional(jobInfo, card.info);
    }
    return { node, draw };
  }

  // An item picture by inventory item id; a failed picture gives way to the spare glyph (the
  // page's one error listener does that) and `onMissing` hears of it.
  function itemIcon(id, spare, onMissing) {
    if (window.ICON_MISS && window.ICON_MISS[id]) {
      const glyph = element('span', 'hud-glyph');
      glyph.innerHTML = window.ph(spare);  // from the page's own icon table
      return glyph;
    }
    const image = element('img', 'item-icon');
    image.alt = '';
    image.dataset.icon = id;
    image.dataset.spare = spare;
    if (onMissing) image.addEventListener('error', () => onMissing(image.src));
    image.src = window.iconUrl(id);
    return image;
  }

  function weaponBlock(log) {
    const node = element('section', 'hud-block hud-weapon');
    const card = element('div', 'hud-weapon-card');
    const icon = element('div', 'hud-weapon-icon');
    const name = element('div', 'hud-weapon-name');
    const type = element('div', 'hud-weapon-type');
    const ammo = element('div', 'hud-ammo');
    const clip = element('div', 'hud-clip');
    const reserve = element('div', 'hud-reserve');
    const magazine = element('div', 'hud-magazine');
    ammo.append(clip, reserve, magazine);
    card.append(icon, name, type, ammo);
    const quick = element('div', 'hud-quick');
    node.append(card, quick);
    const reported = new Set();
    const missing = (id) => (address) => {
      if (reported.has(id)) return;
      reported.add(id);
      log('hud weapon icon missing: ' + address);
    };

    function drawWeapon(weapon) {
      setShown(card, weapon !== null);
      if (!weapon) return;
      const id = text(weapon.id);
      const ranged = Number(weapon.cap) > 0;
      const spare = weapon.cap === undefined ? 'knife' : 'weapon';
      const iconKey = id + '/' + spare;
      if (icon.dataset.key !== iconKey) {
        icon.dataset.key = iconKey;
        icon.replaceChildren(id === '' ? itemIcon('', spare) : itemIcon(id, spare, missing(id)));
      }
      setText(name, weapon.name);
      setOptional(type, text(weapon.type) !== text(weapon.name) ? weapon.type : '');
      setShown(ammo, ranged);
      if (!ranged) return;
      setText(clip, Number(weapon.clip) || 0);
      setText(reserve, '/ ' + (Number(weapon.reserve) || 0));
      setSegments(magazine, Core.CLIP_SEGMENTS, Core.clipLit(Number(weapon.clip), Number(weapon.cap)));
    }

    function drawQuick(slots) {
      const items = slots && Array.isArray(slots.items) ? slots.items.slice(0, QUICK_SLOTS).map(text) : [];
      while (items.length < QUICK_SLOTS) items.push('');
      const held = slots ? text(slots.held) : '';
      const signature = items.join('\n') + '\n' + held;
      if (quick.dataset.signature === signature) return;
      quick.dataset.signature = signature;
      quick.replaceChildren(...items.map((id, index) => {
        const box = element('div', 'hud-slot' + (id !== '' && id === held ? ' held' : ''));
        box.append(element('span', 'hud-slot-number', String(index + 1)));
        if (id !== '') box.append(itemIcon(id, 'misc'));
        return box;
      }));
    }

    function draw(state) {
      drawWeapon(state.weapon && typeof state.weapon === 'object' ? state.weapon : null);
      drawQuick(state.quick && typeof state.quick === 'object' ? state.quick : null);
    }
    return { node, draw };
  }

  function speedBlock() {
    const node = element('section', 'hud-block hud-speed');
    const name = element('div', 'hud-veh-name');
    const sub = element('div', 'hud-veh-sub');
    const speedRow = element('div', 'hud-speed-row');
    const speed = element('div', 'hud-speed-number');
    const unit = element('div', 'hud-speed-unit', 'км/ч');
    const gear = element('div', 'hud-gear');
    speedRow.append(speed, unit, gear);
    const tach = element('div', 'hud-tach');
    const bars = element('div', 'hud-tach-bars');
    const labels = element('div', 'hud-tach-labels');
    const labelNodes = [0, 1, 2, 3, 4].map(() => element('span', 'hud-tach-label'));
    labels.append(...labelNodes);
    tach.append(bars, labels);
    const plates = element('div', 'hud-plates');
    const fuel = element('div', 'hud-plate hud-fuel');
    const condition = element('div', 'hud-plate hud-condition');
    const lights = element('div', 'hud-plate hud-lights');
    const lock = element('div', 'hud-plate hud-lock');
    plates.append(fuel, condition, lights, lock);
    node.append(name, sub, speedRow, tach, plates);

    const shapeBar = (bar, index) => {
      bar.style.height = Core.tachBarHeight(index) + 'px';
      if (index >= Core.TACH_BARS - Core.TACH_RED) bar.classList.add('red');
    };
    const flag = (plate, cls, on) => {
      if (plate.classList.contains(cls) !== on) plate.classList.toggle(cls, on);
    };

    function draw(veh) {
      setText(name, veh.name);
      setOptional(sub, veh.sub);
      setText(speed, Math.max(0, Math.round(Number(veh.spd) || 0)));
      const engine = Number(veh.max) > 0;
      setOptional(gear, engine ? text(veh.gear) : '');
      setShown(tach, engine);
      if (engine) {
        const top = Core.tachTop(veh.max);
        setSegments(bars, Core.TACH_BARS, Core.tachLit(veh.rpm, top), '', shapeBar);
        Core.tachLabels(top).forEach((label, index) => setText(labelNodes[index], label));
      }
      const fuelKnown = known(veh.fuel) && veh.fuel >= 0;
      setOptional(fuel, fuelKnown ? 'Топливо ' + Math.round(veh.fuel) + '%' : '');
      flag(fuel, 'warn', fuelKnown && veh.fuel <= 15);
      setOptional(condition, known(veh.hp) ? 'Состояние ' + Math.round(veh.hp) + '%' : '');
      flag(condition, 'warn', known(veh.hp) && veh.hp <= 25);
      const beams = Number(veh.lights) || 0;
      setText(lights, beams > 1 ? 'Дальний свет' : 'Фары');
      flag(lights, 'off', beams <= 0);
      setOptional(lock, known(veh.lock) ? (veh.lock === 1 ? 'Закрыта' : 'Открыта') : '');
    }
    return { node, draw };
  }

  // The blocks, appended to `stage`; `log` writes a line to the game's log.
  function create(stage, log) {
    const blocks = { topLeft: topLeftBlock(), topRight: topRightBlock(), weapon: weaponBlock(log), speed: speedBlock() };
    stage.append(blocks.topLeft.node, blocks.topRight.node, blocks.weapon.node, blocks.speed.node);
    return {
      blocks,
      draw(state) {
        blocks.topLeft.draw(state);
        blocks.topRight.draw(state);
        blocks.weapon.draw(state);
        if (state.veh && typeof state.veh === 'object') blocks.speed.draw(state.veh);
      },
    };
  }

  root.HudFull = { create };
})(this);
