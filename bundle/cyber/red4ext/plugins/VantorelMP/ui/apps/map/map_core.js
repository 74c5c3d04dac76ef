// The own map's arithmetic and texts, free of the page: world metres to the city picture and
// back, the view and its bounds, the scale bar, distance and money texts, the items built from
// the server's payloads, the search and the card's place. The page loads it as a plain script
// (window.MapCore); node loads it as a module for its tests.
(function (root) {
  'use strict';

  // World (x, y) in metres to picture pixels: px = A·x + B·y + C, py = D·x + E·y + F.
  const A = 0.4672352;
  const B = 0.0071360;
  const C = 1240.2716;
  const D = 0.0071360;
  const E = -0.4672352;
  const F = 1003.4973;
  const DET = A * E - B * D;
  const METRES_PER_PIXEL = 1 / Math.sqrt(A * A + D * D);

  const PICTURE = { width: 1180, height: 1730 };
  const WORLD_BOX = { minX: -3400, maxX: 3200, minY: -3600, maxY: 4400 };
  const ZOOM_MIN = 0.22;
  const ZOOM_MAX = 5;
  const START_VIEW = { x: 590, y: 865, zoom: 0.6 };
  const SCALE_STEPS = [50, 100, 200, 500, 1000, 2000, 5000];
  const SCALE_BAR_MAX_PX = 160;
  const SEARCH_MAX = 40;
  const SEARCH_LIST = 6;
  const CARD_GAP = 30;
  const CARD_MARGIN = 20;

  const own = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
  const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

  function worldToMap(x, y) {
    return { x: A * x + B * y + C, y: D * x + E * y + F };
  }

  function mapToWorld(px, py) {
    const u = px - C;
    const v = py - F;
    return { x: (E * u - B * v) / DET, y: (A * v - D * u) / DET };
  }

  // The view's centre stays inside the world box and its zoom within its bounds.
  function clampView(view) {
    const world = mapToWorld(view.x, view.y);
    const inside = worldToMap(clamp(world.x, WORLD_BOX.minX, WORLD_BOX.maxX), clamp(world.y, WORLD_BOX.minY, WORLD_BOX.maxY));
    return { x: inside.x, y: inside.y, zoom: clamp(view.zoom, ZOOM_MIN, ZOOM_MAX) };
  }

  // Picture pixel to screen pixel for a view on a screen of the given size, and back.
  function toScreen(view, size, px, py) {
    return { x: (px - view.x) * view.zoom + size.width / 2, y: (py - view.y) * view.zoom + size.height / 2 };
  }

  function fromScreen(view, size, sx, sy) {
    return { x: view.x + (sx - size.width / 2) / view.zoom, y: view.y + (sy - size.height / 2) / view.zoom };
  }

  // Zooms by a factor keeping the picture point under the screen point in place.
  function zoomAround(view, size, factor, sx, sy) {
    const fixed = fromScreen(view, size, sx, sy);
    const zoom = clamp(view.zoom * factor, ZOOM_MIN, ZOOM_MAX);
    return clampView({ x: fixed.x - (sx - size.width / 2) / zoom, y: fixed.y - (sy - size.height / 2) / zoom, zoom });
  }

  // The largest step whose length on screen is at most 160 px (the smallest when none is).
  function scaleBar(zoom) {
    const pixelsPerMetre = zoom / METRES_PER_PIXEL;
    let metres = SCALE_STEPS[0];
    for (const step of SCALE_STEPS) {
      if (step * pixelsPerMetre <= SCALE_BAR_MAX_PX) metres = step;
    }
    const text = metres < 1000 ? metres + ' м' : metres / 1000 + ' км';
    return { metres, width: metres * pixelsPerMetre, text };
  }

  function distanceText(metres) {
    if (metres < 1000) return Math.round(metres / 10) * 10 + ' м';
    return (metres / 1000).toFixed(1).replace('.', ',') + ' км';
  }

  function moneyText(amount) {
    const whole = Math.round(Number(amount) || 0);
    const digits = String(Math.abs(whole)).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
    return '€$ ' + (whole < 0 ? '-' : '') + digits;
  }

  const distance = (a, b) => Math.hypot(a.x - b.x, a.y - b.y);

  // A server colour as a CSS colour: "r,g,b" with each 0..255, or "#" and 3, 6 or 8 hex digits.
  function cssColour(text) {
    const value = String(text === undefined || text === null ? '' : text).trim();
    if (/^#([0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/i.test(value)) return value;
    const parts = /^(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})$/.exec(value);
    if (!parts || parts.slice(1).some((part) => Number(part) > 255)) return '';
    return 'rgb(' + parts.slice(1).join(', ') + ')';
  }

  const ZONE_COLOURS = { restricted: '#ff463c', territory: '#fac83c' };
  const zoneColour = (place) => cssColour(place.col) || (own(ZONE_COLOURS, place.zt) ? ZONE_COLOURS[place.zt] : '#5ef6ff');
  const turfColour = (turf) => cssColour(turf.col) || '#a0a0a0';

  const CATEGORIES = [
    { key: 'all', name: 'Все места', icon: 'mappin' },
    { key: 'service', name: 'Службы', icon: 'siren' },
    { key: 'shop', name: 'Магазины и услуги', icon: 'storefront' },
    { key: 'car', name: 'Транспорт и заправки', icon: 'car' },
    { key: 'home', name: 'Жильё', icon: 'house' },
    { key: 'turf', name: 'Территории', icon: 'flag' },
    { key: 'work', name: 'Работа и прочее', icon: 'briefcase' },
    { key: 'duty', name: 'Вызовы и напарники', icon: 'heartbeat' },
  ];

  const PLACE_KINDS = {
    police: ['service', 'siren', 'Полиция'],
    medic: ['service', 'firstaid', 'Медпомощь'],
    hospital: ['service', 'hospital', 'Больница'],
    cityhall: ['service', 'briefcase', 'Мэрия'],
    cardealer: ['car', 'car', 'Автосалон'],
    impound: ['car', 'lock', 'Штрафстоянка'],
    gas: ['car', 'gaspump', 'Заправка'],
    bank: ['shop', 'cash', 'Банк'],
    shop: ['shop', 'storefront', 'Магазин'],
    clothes: ['shop', 'clothing', 'Одежда'],
    guns: ['shop', 'crosshair', 'Оружие'],
    food: ['shop', 'food', 'Еда'],
    bar: ['shop', 'drink', 'Бар'],
    ripper: ['shop', 'cyber', 'Риппер'],
    apartment: ['home', 'house', 'Жильё'],
    jobs: ['work', 'briefcase', 'Работа'],
  };
  const OTHER_PLACE = ['work', 'mappin', 'Место'];

  const SHOP_KINDS = {
    guns: ['crosshair', 'Оружие'],
    clothes: ['clothing', 'Одежда'],
    food: ['food', 'Еда'],
    ripper: ['cyber', 'Риппер'],
    auto: ['wrench', 'Автотовары'],
  };
  const OTHER_SHOP = ['storefront', 'Магазин'];

  const HOME_KINDS = { mine: 'Моё жильё', keys: 'Есть ключи', free: 'Сдаётся' };

  const text = (value) => (value === undefined || value === null ? '' : String(value));
  const number = (value) => {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : 0;
  };
  const list = (value) => (Array.isArray(value) ? value.filter((entry) => entry && typeof entry === 'object') : []);
  const optionalZ = (value) => (value === undefined || value === null || value === '' || !Number.isFinite(Number(value)) ? null : Number(value));

  function item(key, fields, entry) {
    return {
      key, placeId: 0, icon: 'mappin', kind: '', name: text(entry.n), info: '', colour: '',
      x: number(entry.x), y: number(entry.y), z: optionalZ(entry.z),
      own: false, free: false, pulse: '', partner: false, routable: true, ...fields,
    };
  }

  function placeItems(places) {
    return list(places).filter((place) => place.kind !== 'zone').map((place) => {
      const [cat, icon, kind] = own(PLACE_KINDS, place.c) ? PLACE_KINDS[place.c] : OTHER_PLACE;
      return item('place:' + text(place.id), { cat, icon, kind, placeId: Math.trunc(number(place.id)), colour: cssColour(place.col) }, place);
    });
  }

  function homeItems(homes) {
    return list(homes).map((home) => {
      const state = own(HOME_KINDS, home.st) ? home.st : 'free';
      const info = [text(home.d)];
      if (state === 'free') info.push(moneyText(home.rent) + ' в сутки');
      return item('home:' + text(home.id), {
        cat: 'home', icon: state === 'keys' ? 'key' : 'house', kind: HOME_KINDS[state],
        info: info.filter(Boolean).join('. '), own: state === 'mine', free: state === 'free',
      }, home);
    });
  }

  function turfInfo(turf) {
    let info = 'Держит: ' + (text(turf.on) || 'Ничья');
    if (turf.war === true) info += '. Идёт захват';
    if (text(turf.d)) info += '. ' + text(turf.d);
    return info;
  }

  // Keys name an item for the page; a repeated server id gets a numbered key of its own.
  function uniqueKeys(items) {
    const seen = new Map();
    for (const entry of items) {
      const count = seen.get(entry.key) || 0;
      seen.set(entry.key, count + 1);
      if (count > 0) entry.key += '#' + count;
    }
    return items;
  }

  // Every item of the two payloads, in the order the layers are drawn.
  function buildItems(data, live) {
    const statics = data && typeof data === 'object' ? data : {};
    const moving = live && typeof live === 'object' ? live : {};
    return uniqueKeys([
      ...placeItems(statics.places),
      ...homeItems(statics.homes),
      ...list(statics.fuel).map((fuel) => item('fuel:' + text(fuel.id), { cat: 'car', icon: 'gaspump', kind: 'Заправка' }, fuel)),
      ...list(statics.shops).map((shop) => {
        const [icon, kind] = own(SHOP_KINDS, shop.t) ? SHOP_KINDS[shop.t] : OTHER_SHOP;
        return item('shop:' + text(shop.id), { cat: 'shop', icon, kind }, shop);
      }),
      ...list(statics.turf).map((turf) => item('turf:' + text(turf.id), {
        cat: 'turf', icon: 'flag', kind: 'Территория', info: turfInfo(turf), colour: turfColour(turf), z: null,
      }, turf)),
      ...list(moving.cars).map((car, index) => item('car:' + index, {
        cat: 'car', icon: 'car', kind: 'Моя машина', name: text(car.n) ? 'Моя машина, ' + text(car.n) : 'Моя машина', own: true,
      }, car)),
      ...list(moving.calls).map((call) => {
        const police = call.k === 'police';
        const name = (police ? 'Вызов полиции №' : 'Вызов медиков №') + text(call.id) + (call.mine === true ? ', принят вами' : '');
        return item('call:' + text(call.id), {
          cat: 'duty', icon: police ? 'siren' : 'firstaid', kind: 'Вызовы и напарники', name, info: text(call.t),
          pulse: police ? 'police' : 'medic', own: call.mine === true,
        }, call);
      }),
      ...list(moving.down).map((down) => item('down:' + text(down.id), {
        cat: 'duty', icon: 'heartbeat', kind: 'Без сознания', pulse: 'down',
      }, down)),
      ...list(moving.units).map((unit, index) => item('unit:' + index, {
        cat: 'duty', icon: 'user', kind: 'Напарник на смене', partner: true, routable: false, z: null,
      }, unit)),
    ]);
  }

  // The categories with their counts; "duty" only when it has items or the player is on duty.
  function categoryRows(items, onDuty) {
    const counts = new Map(CATEGORIES.map((category) => [category.key, 0]));
    for (const entry of items) counts.set(entry.cat, counts.get(entry.cat) + 1);
    counts.set('all', items.length);
    return CATEGORIES
      .filter((category) => category.key !== 'duty' || counts.get('duty') > 0 || onDuty === true)
      .map((category) => ({ ...category, count: counts.get(category.key), empty: counts.get(category.key) === 0 }));
  }

  // Up to six items whose name or kind holds the text, nearest to the player first.
  function search(items, query, from) {
    const needle = String(query).slice(0, SEARCH_MAX).trim().toLocaleLowerCase('ru');
    if (!needle) return [];
    const origin = from || { x: 0, y: 0 };
    return items
      .filter((entry) => entry.name.toLocaleLowerCase('ru').includes(needle) || entry.kind.toLocaleLowerCase('ru').includes(needle))
      .map((entry) => ({ entry, metres: distance(entry, origin) }))
      .sort((a, b) => a.metres - b.metres)
      .slice(0, SEARCH_LIST)
      .map((found) => found.entry);
  }

  // The nearest territory that contains the point, or null.
  function territoryAt(turfs, point) {
    let best = null;
    for (const turf of list(turfs)) {
      const metres = distance({ x: number(turf.x), y: number(turf.y) }, point);
      if (metres <= number(turf.r) && (!best || metres < best.metres)) best = { turf, metres };
    }
    return best ? best.turf : null;
  }

  function placeLine(turfs, me) {
    if (!me) return 'Найт-Сити';
    const turf = territoryAt(turfs, me);
    if (turf) return 'Вы в районе: ' + text(turf.n);
    return 'Вы здесь: ' + Math.round(me.x) + ', ' + Math.round(me.y);
  }

  // The card 30 px to the right of the pin (to the left when it does not fit there), kept 20 px
  // inside the screen.
  function cardPlace(pin, card, screen) {
    let left = pin.x + CARD_GAP;
    if (left + card.width > screen.width - CARD_MARGIN) left = pin.x - CARD_GAP - card.width;
    const top = pin.y - card.height / 2;
    return {
      left: clamp(left, CARD_MARGIN, Math.max(CARD_MARGIN, screen.width - CARD_MARGIN - card.width)),
      top: clamp(top, CARD_MARGIN, Math.max(CARD_MARGIN, screen.height - CARD_MARGIN - card.height)),
    };
  }

  // "map:route": x, y, z (empty when unknown), the place id and the name, joined by "|"; the
  // name cannot carry the separator, quotes or backslashes.
  function routePayload(route) {
    const coordinate = (value) => String(Math.round(value * 10) / 10);
    const name = text(route.name).replace(/[|"\\]/g, ' ');
    const z = route.z === null || route.z === undefined ? '' : coordinate(route.z);
    return [coordinate(route.x), coordinate(route.y), z, String(route.placeId || 0), name].join('|');
  }

  const MapCore = {
    A, B, C, D, E, F, METRES_PER_PIXEL, PICTURE, WORLD_BOX, ZOOM_MIN, ZOOM_MAX, START_VIEW, SEARCH_MAX, CATEGORIES,
    worldToMap, mapToWorld, clampView, toScreen, fromScreen, zoomAround, scaleBar, distanceText, moneyText, distance,
    cssColour, zoneColour, turfColour, buildItems, categoryRows, search, territoryAt, placeLine, cardPlace, routePayload,
  };
  if (typeof module === 'object' && module.exports) module.exports = MapCore;
  else root.MapCore = MapCore;
})(this);
