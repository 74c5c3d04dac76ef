// The inventory over the world: what is worn, the weapons and quick slots, the pockets and the
// backpack, and the container nearby, on one 1920x1080 board. The game owns every stack and
// redraws the board from "inv:open" and "inv:update"; the page only sends requests (drops,
// double clicks, the card's buttons, tabs), shows a pocket move at once, and shows refusals
// it can tell beforehand as a toast without sending anything. The rules live in InvCore.
// Texts from the game are shown as text, never as markup.
(function () {
  'use strict';
  const { element, button } = window.UI;
  const Core = window.InvCore;
  const DRAG_AFTER_PX = 6;
  const SCROLL_EDGE_PX = 40;
  const SCROLL_STEP_PX = 10;
  const SCROLL_EVERY_MS = 16;
  const TOAST_MS = 2600;
  const KEY_GUARD_MS = 300;
  const BOARD = { width: 1920, height: 1080 };
  const CARD_WIDTH = 300;
  const CARD_GAP = 10;
  const CARD_MARGIN = 20;

  function section(className, title) {
    const node = element('section', 'inv-section ' + className);
    const head = element('div', 'inv-section-head');
    head.append(element('h3', 'inv-caption', title));
    node.append(head);
    return { node, head };
  }

  // --- The elements -------------------------------------------------------------------------

  const root = element('div', 'overlay-app inv-app');
  const stage = element('div', 'stage');
  const board = element('div', 'inv-board');

  const header = element('header', 'inv-header');
  const who = element('div', 'inv-who');
  const classicButton = button('inv-button inv-classic', 'Старый вид', () => {
    api().send('inv:classic', '');
    window.UI.close('inventory', true);
  });
  const closeButton = button('inv-button inv-close', 'Закрыть', () => window.UI.close('inventory'));
  const heading = element('div', 'inv-heading');
  heading.append(element('h1', 'inv-title', 'Инвентарь'), who);
  header.append(heading, classicButton, closeButton);

  const wornColumn = element('div', 'inv-column inv-worn-column');
  const wornGrid = element('div', 'inv-worn');
  const cashValue = element('span', 'inv-cash-value');
  const cash = element('div', 'inv-cash');
  cash.append(element('span', 'inv-caption', 'Наличные'), cashValue);
  wornColumn.append(element('h2', 'inv-column-title', 'Надето'), wornGrid, cash);

  const weaponColumn = element('div', 'inv-column inv-weapon-column');
  const weaponGrid = element('div', 'inv-weapons');
  const quickSection = section('inv-quick-section', 'Быстрый доступ');
  const quickGrid = element('div', 'inv-quick');
  quickSection.node.append(quickGrid);
  weaponColumn.append(element('h2', 'inv-column-title', 'Оружие'), weaponGrid, quickSection.node);

  const bagColumn = element('div', 'inv-column inv-bag-column');
  const pockets = section('inv-pockets-section', 'Карманы');
  const pocketsLine = element('span', 'inv-load inv-pockets-load');
  pockets.head.append(pocketsLine);
  const pocketsGrid = element('div', 'inv-grid inv-pockets');
  pockets.node.append(pocketsGrid);
  const backpack = section('inv-backpack-section', 'Рюкзак');
  const backpackLine = element('span', 'inv-load inv-backpack-load');
  backpack.head.append(backpackLine);
  const backpackScroll = element('div', 'inv-scroll inv-backpack-scroll');
  const backpackGrid = element('div', 'inv-grid inv-backpack');
  const backpackNote = element('div', 'inv-note inv-backpack-note', 'Наденьте рюкзак, чтобы открыть отделение');
  backpackScroll.append(backpackGrid);
  backpack.node.append(backpackScroll, backpackNote);
  const weight = element('div', 'inv-weight');
  const weightTotal = element('span', 'inv-weight-total');
  const weightCarry = element('span', 'inv-weight-carry');
  const weightBar = element('div', 'inv-bar');
  const weightFill = element('div', 'inv-bar-fill');
  weightBar.append(weightFill);
  const weightText = element('div', 'inv-weight-text');
  weightText.append(weightTotal, weightCarry);
  weight.append(weightText, weightBar);
  bagColumn.append(pockets.node, backpack.node, weight);

  const nearColumn = element('div', 'inv-column inv-near-column');
  const tabs = element('nav', 'inv-tabs');
  const tabButtons = Core.TABS.map(([key, label]) => {
    const tab = button('inv-tab', label, () => pickTab(key));
    tab.dataset.tab = key;
    return tab;
  });
  tabs.append(...tabButtons);
  const contTitle = element('span', 'inv-cont-title');
  const contReadOnly = element('span', 'inv-cont-ro', 'только просмотр');
  const contHead = element('div', 'inv-cont-head');
  contHead.append(contTitle, contReadOnly);
  const contLine = element('div', 'inv-load inv-cont-load');
  const contScroll = element('div', 'inv-scroll inv-cont-scroll');
  const contGrid = element('div', 'inv-grid inv-cont');
  contScroll.append(contGrid);
  const contEmpty = element('div', 'inv-note inv-cont-empty');
  nearColumn.append(tabs, contHead, contLine, contScroll, contEmpty);

  const card = element('aside', 'inv-card');
  card.hidden = true;
  const toast = element('div', 'inv-toast');
  toast.hidden = true;
  const ghost = element('div', 'inv-ghost');
  ghost.hidden = true;

  board.append(header, wornColumn, weaponColumn, bagColumn, nearColumn, card, toast);
  stage.append(board);
  root.append(stage, ghost);
  document.body.append(root);

  const api = () => window.vantorel;
  let state = Core.emptyState();
  let openedAt = 0;
  let spots = [];
  let press = null;
  let scrollTimer = null;
  let toastTimer = null;
  let cardSpot = null;
  let armed = null;

  // --- Drawing ------------------------------------------------------------------------------

  // The item's picture (or its spare icon) from the page frame's icon function; each markup is
  // parsed once and cloned after, which keeps a full redraw cheap.
  const parsedPictures = new Map();
  function picture(item) {
    const markup = window.iconImg(item.id, Core.iconOf(item));
    if (!parsedPictures.has(markup)) {
      const template = document.createElement('template');
      template.innerHTML = markup;
      parsedPictures.set(markup, template.content);
    }
    return parsedPictures.get(markup).cloneNode(true);
  }

  // A cell: its spot (what a drop or a click there means) and the stack drawn in it.
  function cell(spot, className, label) {
    const node = element('div', 'inv-cell ' + className);
    node.dataset.spot = String(spots.length);
    node.dataset.zone = spot.zone;
    node.dataset.index = String(spot.index);
    spots.push(spot);
    if (label) node.append(element('span', 'inv-cell-label', label));
    if (!spot.item) {
      node.classList.add('empty');
      return node;
    }
    const item = spot.item;
    const rarity = Core.rarityOf(item.q);
    node.classList.add('filled', 'r-' + rarity.key);
    node.dataset.uid = String(item.uid);
    node.title = item.name;
    const frame = element('span', 'inv-picture');
    frame.append(picture(item));
    node.append(frame);
    if (item.qty > 1) node.append(element('span', 'inv-qty', String(item.qty)));
    return node;
  }

  // A section without cells (no backpack, no container) still takes drops, so that the drop
  // can say why it is refused.
  function dropArea(node, zone) {
    node.dataset.spot = String(spots.length);
    spots.push({ zone, index: -1, item: null });
  }

  function gridCells(zone, items, cells) {
    return Core.layout(items, cells).map((item, index) => cell({ zone, index, item }, 'inv-bag-cell'));
  }

  function drawWorn() {
    wornGrid.replaceChildren(...Core.WORN.map((entry) => {
      if (!entry) return element('div', 'inv-cell inv-blank');
      const [slot, label] = entry;
      return cell({ zone: 'equip', index: slot, item: Core.wornBySlot(state, slot) }, 'inv-worn-cell dashed', label);
    }));
    cashValue.textContent = Core.cashText(state.cash);
  }

  function drawQuick() {
    const labels = ['Основное', 'Второе', 'Третье'];
    weaponGrid.replaceChildren(...labels.map((label, index) =>
      cell({ zone: 'quick', index, item: Core.quickItem(state, index) }, 'inv-weapon-cell dashed' + (index === 2 ? ' small' : ''), label)));
    quickGrid.replaceChildren(...state.quick.map((uid, index) =>
      cell({ zone: 'quick', index, item: Core.quickItem(state, index) }, 'inv-quick-cell dashed', String(index + 1))));
  }

  function showLoad(node, used, cells, load) {
    node.textContent = Core.loadLine(used, cells, load);
    node.classList.toggle('over', Core.isOver(load.kg, load.max));
  }

  function drawBags() {
    const inPockets = Core.sectionItems(state, 'pockets');
    pocketsGrid.replaceChildren(...gridCells('pockets', inPockets, Core.CELLS.pockets));
    showLoad(pocketsLine, Math.min(inPockets.length, Core.CELLS.pockets), Core.CELLS.pockets, state.pockets);
    const worn = Core.hasBackpack(state);
    const inBackpack = Core.sectionItems(state, 'backpack');
    backpackScroll.hidden = !worn;
    backpackLine.hidden = !worn;
    backpackNote.hidden = worn;
    backpackGrid.replaceChildren(...(worn ? gridCells('backpack', inBackpack, Core.CELLS.backpack) : []));
    if (!worn) dropArea(backpackNote, 'backpack');
    if (worn) showLoad(backpackLine, Math.min(inBackpack.length, Core.CELLS.backpack), Core.CELLS.backpack, state.backpack);
    weightTotal.textContent = Core.weightText(state.totalKg);
    weightCarry.textContent = 'из ' + Core.weightText(state.carryKg) + ' кг';
    const over = Core.isOver(state.totalKg, state.carryKg);
    weight.classList.toggle('over', over);
    weightFill.style.width = (state.carryKg > 0 ? Math.min(100, (state.totalKg / state.carryKg) * 100) : 0) + '%';
  }

  function drawNear() {
    for (const tab of tabButtons) tab.classList.toggle('active', tab.dataset.tab === state.tab);
    const cont = state.cont;
    const none = cont.kind === 'none';
    contHead.hidden = none;
    contLine.hidden = none;
    contScroll.hidden = none;
    contEmpty.hidden = !none;
    contEmpty.textContent = cont.title || 'Рядом ничего нет';
    contTitle.textContent = cont.title;
    contReadOnly.hidden = !cont.ro;
    contLine.textContent = Core.weightText(cont.kg) + ' из ' + Core.weightText(cont.max) + ' кг';
    contLine.classList.toggle('over', cont.max > 0 && Core.isOver(cont.kg, cont.max));
    contGrid.replaceChildren(...(none ? [] : gridCells('cont', cont.items, Core.CELLS.cont)));
    if (none) dropArea(contEmpty, 'cont');
  }

  function draw() {
    if (press && !press.dragging) press = null;
    spots = [];
    delete backpackNote.dataset.spot;
    delete contEmpty.dataset.spot;
    root.classList.toggle('preview', state.preview);
    who.textContent = Core.whoLine(state.who);
    drawWorn();
    drawQuick();
    drawBags();
    drawNear();
    if (cardSpot) reopenCard();
    if (press) markTargets(press.spot);
  }

  function update(part) {
    state = { ...state, ...Core.readPart(part) };
    draw();
  }

  // --- Sending ------------------------------------------------------------------------------

  function sendAll(lines) {
    for (const [event, data] of lines) api().send(event, data);
  }

  function showToast(text) {
    toast.textContent = text;
    toast.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => {
      toast.hidden = true;
    }, TOAST_MS);
  }

  function pickTab(key) {
    state.tab = key;
    state.cont = Core.readPart({ cont: Core.SEARCHING }).cont;
    closeCard();
    draw();
    api().send('inv:tab', key);
  }

  // --- The card -----------------------------------------------------------------------------

  const spotOf = (node) => spots[Number(node.dataset.spot)];
  const cellOf = (target) => (target instanceof Element ? target.closest('.inv-board [data-spot]') : null);

  function scale() {
    return board.getBoundingClientRect().width / BOARD.width || 1;
  }

  function boardBox(node) {
    const outer = board.getBoundingClientRect();
    const inner = node.getBoundingClientRect();
    const factor = scale();
    return { x: (inner.left - outer.left) / factor, y: (inner.top - outer.top) / factor, width: inner.width / factor, height: inner.height / factor };
  }

  function closeCard() {
    cardSpot = null;
    armed = null;
    card.hidden = true;
    card.replaceChildren();
  }

  function cardButton(action, slider) {
    return button('inv-button inv-card-action', action.label, () => {
      if (action.amount && armed !== action.label) {
        armed = action.label;
        showArmed();
        return;
      }
      const lines = action.send(Number(slider.value));
      closeCard();
      sendAll(lines);
    });
  }

  // The slider alone with the armed button.
  function showArmed() {
    for (const node of card.querySelectorAll('.inv-card-action')) node.hidden = node.textContent !== armed;
    card.classList.add('armed');
  }

  function fillCard(spot) {
    const item = spot.item;
    const rarity = Core.rarityOf(item.q);
    const frame = element('div', 'inv-card-picture');
    frame.append(picture(item));
    const kind = element('div', 'inv-card-kind');
    const dot = element('span', 'inv-card-dot');
    dot.style.backgroundColor = rarity.dot;
    kind.append(dot, element('span', 'inv-card-rarity', rarity.label), element('span', 'inv-card-type', item.type ? ' · ' + item.type : ''));
    const amount = element('div', 'inv-card-amount');
    const slider = element('input', 'inv-slider');
    slider.type = 'range';
    slider.min = '1';
    slider.max = String(item.qty);
    slider.value = String(Core.half(item.qty));
    const count = element('span', 'inv-slider-value', slider.value);
    slider.addEventListener('input', () => {
      count.textContent = slider.value;
    });
    amount.append(slider, count);
    amount.hidden = item.qty < 2;
    const actions = element('div', 'inv-card-actions');
    actions.append(...Core.cardActions(spot, state).map((action) => cardButton(action, slider)));
    card.replaceChildren(frame, kind, element('div', 'inv-card-name', item.name), element('p', 'inv-card-desc', item.desc),
      element('div', 'inv-card-weight', Core.weightText(item.kg) + ' кг · ' + item.qty + ' шт.'), amount, actions);
  }

  function placeCard(node, zone) {
    card.style.width = CARD_WIDTH + 'px';
    const size = { width: CARD_WIDTH, height: card.offsetHeight };
    const at = Core.cardPlace(boardBox(node), zone, size, BOARD, CARD_GAP, CARD_MARGIN);
    card.style.left = at.x + 'px';
    card.style.top = at.y + 'px';
  }

  function openCard(node) {
    const spot = spotOf(node);
    cardSpot = { zone: spot.zone, index: spot.index, uid: spot.item.uid };
    armed = null;
    card.classList.remove('armed');
    fillCard(spot);
    card.hidden = false;
    placeCard(node, spot.zone);
  }

  // After a redraw the card follows its stack, or goes when the stack went.
  function reopenCard() {
    const node = board.querySelector('.inv-cell[data-zone="' + cardSpot.zone + '"][data-index="' + CSS.escape(String(cardSpot.index)) + '"]');
    if (!node || !spotOf(node).item || spotOf(node).item.uid !== cardSpot.uid) {
      closeCard();
      return;
    }
    const wasArmed = armed;
    openCard(node);
    if (wasArmed) {
      armed = wasArmed;
      showArmed();
    }
  }

  function toggleCard(node) {
    const spot = spotOf(node);
    if (cardSpot && cardSpot.zone === spot.zone && cardSpot.index === spot.index) closeCard();
    else openCard(node);
  }

  // --- Dragging -----------------------------------------------------------------------------

  function markTargets(from) {
    for (const node of board.querySelectorAll('[data-spot]')) {
      const to = spotOf(node);
      if (to.zone === from.zone && to.index === from.index) continue;
      const possible = !Core.place(from, to, state).reason;
      node.classList.add(possible ? 'can' : 'cannot');
    }
  }

  function unmarkTargets() {
    for (const node of board.querySelectorAll('.can, .cannot')) node.classList.remove('can', 'cannot');
  }

  function moveGhost(x, y) {
    ghost.style.transform = 'translate(' + x + 'px, ' + y + 'px)';
  }

  function startDrag(event) {
    press.dragging = true;
    closeCard();
    ghost.replaceChildren();
    ghost.append(picture(press.spot.item));
    ghost.hidden = false;
    moveGhost(event.clientX, event.clientY);
    root.classList.add('dragging');
    markTargets(press.spot);
    scrollTimer = setInterval(scrollNearEdges, SCROLL_EVERY_MS);
  }

  // A scroll area scrolls while the pointer is within its edge band.
  function scrollNearEdges() {
    const edge = SCROLL_EDGE_PX * scale();
    for (const area of [backpackScroll, contScroll]) {
      if (area.hidden) continue;
      const box = area.getBoundingClientRect();
      const { x, y } = press.at;
      if (x < box.left || x > box.right || y < box.top || y > box.bottom) continue;
      if (y < box.top + edge) area.scrollTop -= SCROLL_STEP_PX;
      else if (y > box.bottom - edge) area.scrollTop += SCROLL_STEP_PX;
    }
  }

  function endDrag() {
    clearInterval(scrollTimer);
    scrollTimer = null;
    ghost.hidden = true;
    ghost.replaceChildren();
    root.classList.remove('dragging');
    unmarkTargets();
  }

  // A drop's, double click's or Shift+right click's answer: the reason as a toast, else its lines.
  function act(result) {
    if (result.reason) {
      showToast(result.reason);
      return;
    }
    if (result.shown) {
      state.items = state.items.map((item) => (item.uid === result.shown.uid ? { ...item, pos: result.shown.pos } : item));
      draw();
    }
    sendAll(result.sends);
  }

  function onPointerDown(event) {
    if (event.button !== 0) return;
    const node = cellOf(event.target);
    if (!node || !node.classList.contains('filled')) return;
    press = { spot: spotOf(node), node, start: { x: event.clientX, y: event.clientY }, at: { x: event.clientX, y: event.clientY }, dragging: false };
  }

  function onPointerMove(event) {
    if (!press) return;
    press.at = { x: event.clientX, y: event.clientY };
    if (press.dragging) {
      moveGhost(event.clientX, event.clientY);
      return;
    }
    const moved = Math.hypot(event.clientX - press.start.x, event.clientY - press.start.y) / scale();
    if (moved >= DRAG_AFTER_PX) startDrag(event);
  }

  function onPointerUp(event) {
    if (!press || event.button !== 0) return;
    const done = press;
    press = null;
    if (!done.dragging) {
      toggleCard(done.node);
      return;
    }
    endDrag();
    const node = cellOf(document.elementFromPoint(event.clientX, event.clientY));
    if (node) act(Core.place(done.spot, spotOf(node), state));
  }

  function onDoubleClick(event) {
    const node = cellOf(event.target);
    if (!node || !node.classList.contains('filled')) return;
    closeCard();
    act(Core.doubleClick(spotOf(node), state));
  }

  function onContextMenu(event) {
    event.preventDefault();
    const node = cellOf(event.target);
    if (!node || !node.classList.contains('filled')) return;
    if (!event.shiftKey) {
      openCard(node);
      return;
    }
    closeCard();
    act(Core.splitHalf(spotOf(node), state));
  }

  function cancelPress() {
    if (press && press.dragging) endDrag();
    press = null;
  }

  board.addEventListener('pointerdown', onPointerDown);
  document.addEventListener('pointermove', onPointerMove);
  document.addEventListener('pointerup', onPointerUp);
  document.addEventListener('pointercancel', cancelPress);
  board.addEventListener('dblclick', onDoubleClick);
  root.addEventListener('contextmenu', onContextMenu);

  // --- The app ------------------------------------------------------------------------------

  const app = {
    root,
    onOpen(data) {
      state = { ...Core.emptyState(), ...Core.readPart(data) };
      openedAt = Date.now();
      closeCard();
      cancelPress();
      draw();
    },
    onClose(silent) {
      cancelPress();
      closeCard();
      clearTimeout(toastTimer);
      toast.hidden = true;
      if (!silent) api().send('inv:close', '');
    },
  };
  window.UI.register('inventory', app);

  document.addEventListener('keydown', (event) => {
    if (!window.UI.isOpen('inventory')) return;
    if (event.key === 'Escape') {
      if (cardSpot) closeCard();
      else window.UI.close('inventory');
      return;
    }
    if (event.code !== 'KeyI' || event.repeat || Date.now() - openedAt < KEY_GUARD_MS) return;
    window.UI.close('inventory');
  });

  api().on('inv:open', (data) => {
    if (window.UI.isOpen('inventory')) update(data);
    else window.UI.open('inventory', data);
  });
  api().on('inv:update', (data) => update(data));
  api().on('inv:msg', (data) => {
    const text = data && typeof data === 'object' ? data.text : data;
    if (text !== undefined && text !== null && String(text) !== '') showToast(String(text));
  });
  api().on('inv:close', () => window.UI.close('inventory', true));
})();
