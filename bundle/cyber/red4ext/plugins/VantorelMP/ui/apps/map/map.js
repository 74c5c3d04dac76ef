// The own map: the city picture with the server's places, homes, stations, shops, territories
// and the player's live markers, a search, category filters, a card for the picked pin and a
// route that the game turns into its GPS route when the map closes. Server texts are shown as
// text, never as markup.
(function () {
  'use strict';
  const { element } = window.UI;
  const Core = window.MapCore;
  const OPEN_ZOOM = 1.1;
  const BUTTON_ZOOM = 1.4;
  const WHEEL_ZOOM = 1.2;
  const ME_ZOOM = 1.2;
  const PICK_ZOOM = 1.4;
  const DRAG_PX = 5;
  const OFF_SCREEN_PX = 30;
  const TURF_LABEL_ZOOM = 0.34;
  const GRID = { step: 500, minX: -3000, maxX: 3000, minY: -3500, maxY: 4000 };
  const SVG = 'http://www.w3.org/2000/svg';

  function svgElement(tag, attributes) {
    const node = document.createElementNS(SVG, tag);
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, String(value));
    return node;
  }

  function button(className, icon, label) {
    const node = element('button', className);
    node.type = 'button';
    // The icon markup comes from the page's own icon table; the label is set as text.
    if (icon) node.innerHTML = window.ph(icon);
    if (label) node.append(element('span', '', label));
    return node;
  }

  // A position from the game: finite x and y, z and the forward when present.
  function readPoint(value) {
    if (!value || typeof value !== 'object') return null;
    const x = Number(value.x);
    const y = Number(value.y);
    if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
    const z = Number(value.z);
    const fx = Number(value.fx);
    const fy = Number(value.fy);
    return { x, y, z: Number.isFinite(z) ? z : null, fx: Number.isFinite(fx) ? fx : 0, fy: Number.isFinite(fy) ? fy : 1 };
  }

  const state = {
    open: false,
    me: null,
    data: {},
    live: {},
    items: [],
    point: null,
    view: { ...Core.START_VIEW },
    category: 'all',
    selected: null,
    query: '',
    route: null,
  };

  // The elements.
  const root = element('div', 'overlay-app map-app');
  const stage = element('div', 'stage');
  const view = element('div', 'map-view');
  const world = element('div', 'map-world');
  const picture = element('img', 'map-picture');
  picture.src = 'apps/map/city.webp';
  picture.alt = '';
  picture.draggable = false;
  const statics = svgElement('svg', { class: 'map-static', width: Core.PICTURE.width, height: Core.PICTURE.height });
  world.append(picture, statics);
  const lines = svgElement('svg', { class: 'map-lines' });
  const routeLine = svgElement('line', { class: 'map-route-line' });
  lines.append(routeLine);
  const labels = element('div', 'map-labels');
  const pins = element('div', 'map-pins');
  const target = element('div', 'map-target');
  const me = element('div', 'map-me');
  me.innerHTML = '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M12 2 L20 21 L12 16 L4 21 Z"/></svg>';
  view.append(world, lines, labels, pins, target, me);

  const head = element('header', 'map-head');
  const title = element('div', 'map-title', 'Карта');
  const placeText = element('div', 'map-place');
  head.append(title, placeText);

  const searchBox = element('div', 'map-search');
  const searchInput = element('input', 'map-search-input');
  searchInput.type = 'text';
  searchInput.maxLength = Core.SEARCH_MAX;
  searchInput.placeholder = 'Поиск';
  searchInput.spellcheck = false;
  const results = element('ul', 'map-results');
  searchBox.append(searchInput, results);

  const filters = element('nav', 'map-filters');
  const plate = element('div', 'map-plate');
  const plateName = element('div', 'map-plate-name');
  const plateDistance = element('div', 'map-plate-distance');
  plate.append(plateName, plateDistance);

  const card = element('section', 'map-card');
  const cardKind = element('div', 'map-card-kind');
  const cardName = element('div', 'map-card-name');
  const cardDistance = element('div', 'map-card-distance');
  const cardInfo = element('div', 'map-card-info');
  const cardButtons = element('div', 'map-card-buttons');
  const routeButton = button('map-card-route');
  const dismissButton = button('map-card-dismiss');
  cardButtons.append(routeButton, dismissButton);
  card.append(cardKind, cardName, cardDistance, cardInfo, cardButtons);

  const tools = element('div', 'map-tools');
  const zoomIn = button('map-tool map-zoom-in', 'plus');
  const zoomOut = button('map-tool map-zoom-out', 'minus');
  const toMe = button('map-tool map-to-me', 'target');
  const closeButton = button('map-tool map-close', 'close');
  tools.append(zoomIn, zoomOut, toMe, closeButton);

  const scale = element('div', 'map-scale');
  const scaleBarLine = element('div', 'map-scale-bar');
  const scaleText = element('div', 'map-scale-text');
  scale.append(scaleBarLine, scaleText);

  stage.append(view, head, filters, searchBox, plate, card, tools, scale);
  root.append(stage);
  document.body.append(root);

  const api = () => window.vantorel;
  const screenSize = () => ({ width: view.clientWidth, height: view.clientHeight });
  const allItems = () => (state.point ? [...state.items, state.point] : state.items);
  // The items by key, renewed with the pins.
  let itemsByKey = new Map();
  const findItem = (key) => itemsByKey.get(key) || null;

  function routeTargets(entry) {
    const route = state.route;
    if (!route || !entry) return false;
    return route.key === entry.key || (Math.abs(route.x - entry.x) < 1 && Math.abs(route.y - entry.y) < 1);
  }

  // The static layer in picture pixels: the grid, the territories and the zones.
  function drawStatics() {
    const shapes = [];
    const at = (x, y) => Core.worldToMap(x, y);
    for (let x = GRID.minX; x <= GRID.maxX; x += GRID.step) {
      const from = at(x, GRID.minY);
      const to = at(x, GRID.maxY);
      shapes.push(svgElement('line', { class: 'map-grid', x1: from.x, y1: from.y, x2: to.x, y2: to.y }));
    }
    for (let y = GRID.minY; y <= GRID.maxY; y += GRID.step) {
      const from = at(GRID.minX, y);
      const to = at(GRID.maxX, y);
      shapes.push(svgElement('line', { class: 'map-grid', x1: from.x, y1: from.y, x2: to.x, y2: to.y }));
    }
    const data = state.data;
    for (const turf of Array.isArray(data.turf) ? data.turf : []) {
      if (!turf || !(Number(turf.r) > 0)) continue;
      const centre = at(Number(turf.x) || 0, Number(turf.y) || 0);
      shapes.push(svgElement('circle', {
        class: 'map-turf' + (turf.war === true ? ' war' : ''), cx: centre.x, cy: centre.y,
        r: Number(turf.r) / Core.METRES_PER_PIXEL, stroke: Core.turfColour(turf), fill: Core.turfColour(turf),
      }));
    }
    for (const zone of Array.isArray(data.places) ? data.places : []) {
      if (!zone || zone.kind !== 'zone') continue;
      const colour = Core.zoneColour(zone);
      const corners = (Array.isArray(zone.pts) ? zone.pts : [])
        .filter((pair) => Array.isArray(pair) && Number.isFinite(Number(pair[0])) && Number.isFinite(Number(pair[1])))
        .map((pair) => at(Number(pair[0]), Number(pair[1])));
      if (corners.length >= 3) {
        shapes.push(svgElement('polygon', {
          class: 'map-zone', points: corners.map((corner) => corner.x + ',' + corner.y).join(' '), stroke: colour, fill: colour,
        }));
      } else if (Number(zone.r) > 1) {
        const centre = at(Number(zone.x) || 0, Number(zone.y) || 0);
        shapes.push(svgElement('circle', {
          class: 'map-zone', cx: centre.x, cy: centre.y, r: Number(zone.r) / Core.METRES_PER_PIXEL, stroke: colour, fill: colour,
        }));
      }
    }
    statics.replaceChildren(...shapes);
  }

  function pinClasses(entry) {
    const classes = ['map-pin'];
    if (entry.own) classes.push('own');
    if (entry.free) classes.push('free');
    if (entry.partner) classes.push('partner');
    if (entry.pulse) classes.push('pulse', 'pulse-' + entry.pulse);
    if (entry.cat === 'turf') classes.push('turf');
    if (entry.key === 'point') classes.push('point');
    return classes.join(' ');
  }

  // One pin element per item, and a label per territory.
  function buildPins() {
    itemsByKey = new Map(allItems().map((entry) => [entry.key, entry]));
    const made = allItems().map((entry) => {
      const pin = button(pinClasses(entry), entry.icon);
      pin.dataset.key = entry.key;
      if (entry.colour) pin.style.setProperty('--pin-colour', entry.colour);
      return pin;
    });
    pins.replaceChildren(...made);
    labels.replaceChildren(...state.items.filter((entry) => entry.cat === 'turf').map((entry) => {
      const label = element('div', 'map-turf-label', entry.name);
      label.dataset.key = entry.key;
      return label;
    }));
    markNodes();
  }

  function rebuild() {
    state.items = Core.buildItems(state.data, state.live);
    buildPins();
    if (state.selected && !findItem(state.selected)) state.selected = null;
    drawFilters();
    render();
  }

  function drawFilters() {
    const rows = Core.categoryRows(state.items, state.live.duty === true);
    if (!rows.some((row) => row.key === state.category)) state.category = 'all';
    filters.replaceChildren(...rows.map((row) => {
      const node = button('map-filter' + (row.empty ? ' empty' : '') + (row.key === state.category ? ' picked' : ''), row.icon);
      node.dataset.key = row.key;
      node.append(element('span', 'map-filter-name', row.name), element('span', 'map-filter-count', String(row.count)));
      node.addEventListener('click', () => {
        state.category = row.key;
        drawFilters();
        render();
      });
      return node;
    }));
  }

  function place(node, point, visible) {
    node.hidden = !visible;
    if (visible) node.style.transform = 'translate(' + point.x + 'px, ' + point.y + 'px)';
  }

  // Writes a text only when it changed: a same-text write still replaces the text node and
  // costs a layout on every pan.
  function setText(node, text) {
    if (node.textContent !== text) node.textContent = text;
  }

  const onScreen = (point, size) => point.x >= -OFF_SCREEN_PX && point.x <= size.width + OFF_SCREEN_PX &&
    point.y >= -OFF_SCREEN_PX && point.y <= size.height + OFF_SCREEN_PX;

  function screenOf(x, y, size) {
    const picturePoint = Core.worldToMap(x, y);
    return Core.toScreen(state.view, size, picturePoint.x, picturePoint.y);
  }

  // The pins and the territory labels sit in two layers at their picture point times the zoom;
  // a pan only moves the layers, so a pin is touched when it crosses the screen's edge, or
  // once it is on screen after the zoom or its look changed. The marks keep for each node its
  // item, its picture point and what was last written to it.
  let marks = [];

  function markNodes() {
    marks = [...pins.children, ...labels.children].map((node) => {
      const entry = findItem(node.dataset.key);
      return { node, entry, picture: Core.worldToMap(entry.x, entry.y), label: node.parentNode === labels, zoom: null, shown: null, look: null };
    });
  }

  function drawMarks(size) {
    const v = state.view;
    const left = size.width / 2 - v.x * v.zoom;
    const top = size.height / 2 - v.y * v.zoom;
    const layer = 'translate(' + left + 'px, ' + top + 'px)';
    pins.style.transform = layer;
    labels.style.transform = layer;
    const look = state.category + '|' + state.selected + '|' + (state.route ? state.route.key + '|' + state.route.x + '|' + state.route.y : '');
    for (const mark of marks) {
      const entry = mark.entry;
      const x = mark.picture.x * v.zoom;
      const y = mark.picture.y * v.zoom;
      const shown = onScreen({ x: left + x, y: top + y }, size) &&
        (mark.label ? v.zoom >= TURF_LABEL_ZOOM : entry.cat !== 'turf' || state.category === 'turf');
      if (shown !== mark.shown) {
        mark.node.hidden = !shown;
        mark.shown = shown;
      }
      if (shown && mark.zoom !== v.zoom) {
        mark.node.style.transform = 'translate(' + x + 'px, ' + y + 'px)';
        mark.zoom = v.zoom;
      }
      if (mark.label || !shown || mark.look === look) continue;
      mark.look = look;
      mark.node.classList.toggle('dim', entry.key !== 'point' && state.category !== 'all' && entry.cat !== state.category);
      mark.node.classList.toggle('selected', entry.key === state.selected);
      mark.node.classList.toggle('routed', routeTargets(entry));
    }
  }

  function render() {
    const size = screenSize();
    const v = state.view;
    world.style.transform = 'translate(' + (size.width / 2 - v.x * v.zoom) + 'px, ' + (size.height / 2 - v.y * v.zoom) + 'px) scale(' + v.zoom + ')';
    drawMarks(size);
    drawMe(size);
    drawRoute(size);
    drawCard(size);
    const bar = Core.scaleBar(v.zoom);
    scaleBarLine.style.width = bar.width + 'px';
    setText(scaleText, bar.text);
    setText(placeText, Core.placeLine(state.data.turf, state.me));
  }

  function drawMe(size) {
    if (!state.me) {
      me.hidden = true;
      return;
    }
    const at = screenOf(state.me.x, state.me.y, size);
    me.hidden = !onScreen(at, size);
    const turn = Math.atan2(state.me.fx, state.me.fy);
    me.style.transform = 'translate(' + at.x + 'px, ' + at.y + 'px) rotate(' + turn + 'rad)';
  }

  function drawRoute(size) {
    const route = state.route;
    plate.hidden = !route;
    if (!route) {
      target.hidden = true;
      routeLine.setAttribute('visibility', 'hidden');
      return;
    }
    setText(plateName, 'Маршрут: ' + route.name);
    setText(plateDistance, state.me ? Core.distanceText(Core.distance(state.me, route)) : '');
    const end = screenOf(route.x, route.y, size);
    place(target, end, onScreen(end, size));
    if (!state.me) {
      routeLine.setAttribute('visibility', 'hidden');
      return;
    }
    const start = screenOf(state.me.x, state.me.y, size);
    for (const [name, value] of [['x1', start.x], ['y1', start.y], ['x2', end.x], ['y2', end.y]]) routeLine.setAttribute(name, String(value));
    routeLine.setAttribute('visibility', 'visible');
  }

  function drawCard(size) {
    const entry = state.selected ? findItem(state.selected) : null;
    card.hidden = !entry;
    if (!entry) return;
    setText(cardKind, entry.kind);
    setText(cardName, entry.name);
    setText(cardDistance, state.me ? Core.distanceText(Core.distance(state.me, entry)) + ' от вас' : '');
    cardDistance.hidden = !state.me;
    setText(cardInfo, entry.info);
    cardInfo.hidden = !entry.info;
    routeButton.hidden = !entry.routable;
    setText(routeButton, routeTargets(entry) ? 'Убрать маршрут' : 'Проложить маршрут');
    setText(dismissButton, entry.key === 'point' ? 'Убрать точку' : 'Закрыть');
    const at = Core.cardPlace(screenOf(entry.x, entry.y, size), { width: card.offsetWidth, height: card.offsetHeight }, size);
    card.style.left = at.left + 'px';
    card.style.top = at.top + 'px';
  }

  function setView(next) {
    state.view = Core.clampView(next);
    render();
  }

  function focusOn(x, y, zoom) {
    const centre = Core.worldToMap(Number(x) || 0, Number(y) || 0);
    setView({ x: centre.x, y: centre.y, zoom: zoom === undefined ? state.view.zoom : Number(zoom) });
  }

  function select(key) {
    state.selected = key && findItem(key) ? key : null;
    render();
  }

  function setRoute(entry) {
    state.route = { key: entry.key, name: entry.name, x: entry.x, y: entry.y, z: entry.z, placeId: entry.placeId };
    api().send('map:route', Core.routePayload(state.route));
    render();
  }

  function dropRoute() {
    state.route = null;
    api().send('map:unroute', '');
    render();
  }

  function setPoint(worldPoint) {
    const x = Math.round(worldPoint.x);
    const y = Math.round(worldPoint.y);
    state.point = {
      key: 'point', placeId: 0, cat: 'point', icon: 'target', kind: 'Своя точка', name: 'Точка ' + x + ', ' + y, info: '', colour: '',
      x, y, z: null, own: true, free: false, pulse: '', partner: false, routable: true,
    };
    state.selected = 'point';
    buildPins();
    render();
  }

  function dropPoint() {
    state.point = null;
    if (state.selected === 'point') state.selected = null;
    buildPins();
    render();
  }

  // The search: up to six matches, nearest first.
  function showResults() {
    const query = state.query.trim();
    results.hidden = !query;
    if (!query) {
      results.replaceChildren();
      return;
    }
    const found = Core.search(allItems(), query, state.me);
    if (found.length === 0) {
      results.replaceChildren(element('li', 'map-result none', 'Ничего не найдено'));
      return;
    }
    results.replaceChildren(...found.map((entry) => {
      const row = element('li', 'map-result');
      row.innerHTML = window.ph(entry.icon);
      row.append(element('span', 'map-result-name', entry.name), element('span', 'map-result-kind', entry.kind));
      if (state.me) row.append(element('span', 'map-result-distance', Core.distanceText(Core.distance(state.me, entry))));
      row.addEventListener('click', () => pickResult(entry));
      return row;
    }));
  }

  function setQuery(text) {
    state.query = String(text).slice(0, Core.SEARCH_MAX);
    if (searchInput.value !== state.query) searchInput.value = state.query;
    showResults();
  }

  function pickResult(entry) {
    setQuery('');
    searchInput.blur();
    state.selected = entry.key;
    focusOn(entry.x, entry.y, Math.max(state.view.zoom, PICK_ZOOM));
  }

  // Input on the map: a drag over 5 px pans; a press without one picks a pin, drops the
  // selection or sets the own point.
  let press = null;
  const toStage = (event) => {
    const box = view.getBoundingClientRect();
    const ratio = box.width / view.clientWidth || 1;
    return { x: (event.clientX - box.left) / ratio, y: (event.clientY - box.top) / ratio };
  };

  view.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    view.setPointerCapture(event.pointerId);
    press = { start: toStage(event), view: { ...state.view }, moved: false, pin: event.target.closest('.map-pin') };
  });
  view.addEventListener('pointermove', (event) => {
    if (!press) return;
    const at = toStage(event);
    const dx = at.x - press.start.x;
    const dy = at.y - press.start.y;
    if (!press.moved && Math.hypot(dx, dy) <= DRAG_PX) return;
    press.moved = true;
    setView({ x: press.view.x - dx / press.view.zoom, y: press.view.y - dy / press.view.zoom, zoom: press.view.zoom });
  });
  view.addEventListener('pointerup', (event) => {
    if (!press) return;
    const done = press;
    press = null;
    if (done.moved) return;
    if (done.pin) {
      select(done.pin.dataset.key);
      return;
    }
    if (state.selected) {
      select(null);
      return;
    }
    const picturePoint = Core.fromScreen(state.view, screenSize(), done.start.x, done.start.y);
    setPoint(Core.mapToWorld(picturePoint.x, picturePoint.y));
  });
  view.addEventListener('pointercancel', () => { press = null; });
  view.addEventListener('wheel', (event) => {
    event.preventDefault();
    if (event.deltaY === 0) return;
    const at = toStage(event);
    state.view = Core.zoomAround(state.view, screenSize(), event.deltaY < 0 ? WHEEL_ZOOM : 1 / WHEEL_ZOOM, at.x, at.y);
    render();
  }, { passive: false });

  zoomIn.addEventListener('click', () => setView({ ...state.view, zoom: state.view.zoom * BUTTON_ZOOM }));
  zoomOut.addEventListener('click', () => setView({ ...state.view, zoom: state.view.zoom / BUTTON_ZOOM }));
  toMe.addEventListener('click', () => {
    if (state.me) focusOn(state.me.x, state.me.y, Math.max(state.view.zoom, ME_ZOOM));
  });
  closeButton.addEventListener('click', () => window.UI.close('map'));
  routeButton.addEventListener('click', () => {
    const entry = findItem(state.selected);
    if (!entry || !entry.routable) return;
    if (routeTargets(entry)) dropRoute();
    else setRoute(entry);
  });
  dismissButton.addEventListener('click', () => {
    if (state.selected === 'point') dropPoint();
    else select(null);
  });
  searchInput.addEventListener('input', () => setQuery(searchInput.value));

  document.addEventListener('keydown', (event) => {
    if (!window.UI.isOpen('map')) return;
    if (event.key === 'Escape') {
      if (state.query) setQuery('');
      else window.UI.close('map');
      return;
    }
    if (event.code === 'KeyM' && document.activeElement !== searchInput) window.UI.close('map');
  });

  const app = {
    root,
    onOpen(data) {
      const opened = data && typeof data === 'object' ? data : {};
      state.open = true;
      state.selected = null;
      state.category = 'all';
      setQuery('');
      state.me = readPoint(opened.me);
      const saved = readPoint(opened.route);
      state.route = saved ? { key: 'saved', name: String(opened.route.name ?? ''), x: saved.x, y: saved.y, z: saved.z, placeId: 0 } : null;
      drawFilters();
      const centre = state.me ? Core.worldToMap(state.me.x, state.me.y) : Core.START_VIEW;
      state.view = Core.clampView({ x: centre.x, y: centre.y, zoom: OPEN_ZOOM });
      render();
      api().send('map:ready', '');
    },
    onClose(silent) {
      state.open = false;
      press = null;
      searchInput.blur();
      if (!silent) api().send('map:close', '');
    },
  };
  window.UI.register('map', app);

  api().on('map:open', (data) => window.UI.open('map', data));
  api().on('map:close', () => window.UI.close('map', true));
  api().on('map:me', (data) => {
    const point = readPoint(data);
    if (!point) return;
    state.me = point;
    if (state.open) render();
  });
  api().on('map:data', (data) => {
    state.data = data && typeof data === 'object' ? data : {};
    drawStatics();
    rebuild();
  });
  api().on('map:live', (data) => {
    state.live = data && typeof data === 'object' ? data : {};
    rebuild();
  });

  window.MapApp = {
    state,
    worldToMap: Core.worldToMap,
    mapToWorld: Core.mapToWorld,
    focusOn,
    select,
  };
  drawStatics();
  rebuild();
})();
