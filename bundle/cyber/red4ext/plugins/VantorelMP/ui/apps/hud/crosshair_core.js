// The player's own crosshair without the page: its settings cleaned to what may be drawn, the
// shapes of each type in screen pixels, the SVG they make and when the crosshair is wanted.
// The page loads it as a plain script (window.CrosshairCore); node loads it as a module.
(function (root) {
  'use strict';

  const TYPES = [
    { id: 'dot', label: 'Точка', uses: ['size'] },
    { id: 'cross', label: 'Крест', uses: ['size', 'thick', 'gap'] },
    { id: 'crossdot', label: 'Крест с точкой', uses: ['size', 'thick', 'gap'] },
    { id: 'circle', label: 'Круг', uses: ['size', 'thick'] },
    { id: 'circledot', label: 'Круг с точкой', uses: ['size', 'thick'] },
    { id: 'tee', label: 'Т-образный', uses: ['size', 'thick', 'gap'] },
    { id: 'corners', label: 'Уголки', uses: ['size', 'thick', 'gap'] },
  ];
  const LIMITS = {
    size: { min: 2, max: 40, step: 1 },
    thick: { min: 1, max: 10, step: 1 },
    gap: { min: 0, max: 30, step: 1 },
    alpha: { min: 10, max: 100, step: 5 },
  };
  const DEFAULTS = { on: false, type: 'cross', color: '#ffffff', size: 10, thick: 2, gap: 5, alpha: 100, outline: true, aim: false, tpp: true };
  const own = (object, key) => Object.prototype.hasOwnProperty.call(object, key);

  // "#" and six lower-case hex digits, the short form expanded; empty when the text is no colour.
  function hex(text) {
    if (typeof text !== 'string') return '';
    let value = text.trim().toLowerCase();
    if (!value.startsWith('#')) value = '#' + value;
    if (/^#[0-9a-f]{3}$/.test(value)) return '#' + value[1] + value[1] + value[2] + value[2] + value[3] + value[3];
    return /^#[0-9a-f]{6}$/.test(value) ? value : '';
  }

  function number(value, limit, fallback) {
    const parsed = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
    if (!Number.isFinite(parsed)) return fallback;
    const stepped = Math.round(parsed / limit.step) * limit.step;
    return Math.min(limit.max, Math.max(limit.min, stepped));
  }

  // Settings from anything (stored JSON, a form): every value to its rule, the rest dropped.
  function clean(input) {
    const raw = input && typeof input === 'object' ? input : {};
    const type = TYPES.some((entry) => entry.id === raw.type) ? raw.type : DEFAULTS.type;
    return {
      on: raw.on === true,
      type,
      color: hex(raw.color) || DEFAULTS.color,
      size: number(raw.size, LIMITS.size, DEFAULTS.size),
      thick: number(raw.thick, LIMITS.thick, DEFAULTS.thick),
      gap: number(raw.gap, LIMITS.gap, DEFAULTS.gap),
      alpha: number(raw.alpha, LIMITS.alpha, DEFAULTS.alpha),
      outline: own(raw, 'outline') ? raw.outline === true : true,
      aim: raw.aim === true,
      tpp: own(raw, 'tpp') ? raw.tpp === true : true,
    };
  }

  // The shapes in screen pixels around the centre, for `scale` screen pixels per stage pixel.
  function shapes(settings, scale) {
    const k = scale;
    const t = Math.max(1, Math.round(settings.thick * k));
    const L = Math.max(1, Math.round(settings.size * k));
    const g = Math.round(settings.gap * k);
    const o = settings.outline ? Math.max(1, Math.round(k)) : 0;
    const h = t / 2;
    const rects = [];
    const discs = [];
    const rings = [];
    const a = g > 0 ? h + g : 0;
    const l = g > 0 ? L : L + h;
    const arms = { right: [a, -h, l, t], left: [-a - l, -h, l, t], bottom: [-h, a, t, l], top: [-h, -a - l, t, l] };
    const rect = ([x, y, w, height]) => rects.push({ x, y, w, h: height });
    const centreDot = () => discs.push({ r: Math.max(1, 0.75 * t) });
    switch (settings.type) {
      case 'dot':
        discs.push({ r: Math.max(1, L / 2) });
        break;
      case 'crossdot':
        Object.values(arms).forEach(rect);
        if (g > 0) centreDot();
        break;
      case 'tee':
        [arms.right, arms.left, arms.bottom].forEach(rect);
        break;
      case 'circle':
      case 'circledot':
        rings.push({ r: L, stroke: t });
        if (settings.type === 'circledot') centreDot();
        break;
      case 'corners': {
        const A = h + g + L;
        for (const sx of [-1, 1]) {
          for (const sy of [-1, 1]) {
            rect([sx > 0 ? A - L : -A, sy > 0 ? A - t : -A, L, t]);
            rect([sx > 0 ? A - t : -A, sy > 0 ? A - L : -A, t, L]);
          }
        }
        break;
      }
      default:
        Object.values(arms).forEach(rect);
    }
    const extents = [
      ...rects.map((r) => Math.max(Math.abs(r.x), Math.abs(r.x + r.w), Math.abs(r.y), Math.abs(r.y + r.h))),
      ...discs.map((d) => d.r),
      ...rings.map((ring) => ring.r + ring.stroke / 2),
    ];
    const half = Math.ceil(Math.max(0, ...extents)) + o + 2;
    return { t, L, g, o, rects, discs, rings, half, shift: t % 2 === 1 ? 0.5 : 0 };
  }

  const n = (value) => String(Math.round(value * 1000) / 1000);

  // The markup of one layer: the outline grows every shape by `grow` and draws it in black.
  function layer(geometry, fill, grow) {
    const parts = [];
    for (const r of geometry.rects) {
      parts.push('<rect x="' + n(r.x - grow) + '" y="' + n(r.y - grow) + '" width="' + n(r.w + 2 * grow) + '" height="' + n(r.h + 2 * grow) +
        '" fill="' + fill + '" shape-rendering="crispEdges"/>');
    }
    for (const ring of geometry.rings) {
      parts.push('<circle cx="0" cy="0" r="' + n(ring.r) + '" fill="none" stroke="' + fill + '" stroke-width="' + n(ring.stroke + 2 * grow) + '"/>');
    }
    for (const d of geometry.discs) parts.push('<circle cx="0" cy="0" r="' + n(d.r + grow) + '" fill="' + fill + '"/>');
    return parts.join('');
  }

  // {half, html}: an SVG square of side 2 × half centred on its middle; `colour` replaces the
  // settings' colour when it is one.
  function svg(settings, scale, colour) {
    const tidy = clean(settings);
    const geometry = shapes(tidy, scale);
    const fill = hex(colour) || tidy.color;
    const side = 2 * geometry.half;
    const shift = geometry.shift ? ' transform="translate(0.5 0.5)"' : '';
    const outline = geometry.o > 0 ? layer(geometry, '#000000', geometry.o) : '';
    const html = '<svg xmlns="http://www.w3.org/2000/svg" width="' + side + '" height="' + side + '" viewBox="' + -geometry.half + ' ' +
      -geometry.half + ' ' + side + ' ' + side + '"><g opacity="' + n(tidy.alpha / 100) + '"' + shift + '>' + outline +
      layer(geometry, fill, 0) + '</g></svg>';
    return { half: geometry.half, html };
  }

  // Whether the crosshair shows for the HUD state's `xh` [weapon, aiming, third person, vehicle,
  // own crosshair], when the state is live and no other app is open.
  function wanted(settings, xh, live, otherApp) {
    if (!settings.on || !live || otherApp || !Array.isArray(xh)) return false;
    const [weapon, aiming, thirdPerson, vehicle] = xh.map(Number);
    if (!weapon || vehicle) return false;
    if (thirdPerson) return settings.tpp;
    return !aiming || settings.aim;
  }

  // The screen pixels per stage pixel of the 1920x1080 layout.
  const scaleOf = (width, height) => Math.min(height / 1080, width / 1920);

  const CrosshairCore = { TYPES, LIMITS, DEFAULTS, hex, clean, shapes, svg, wanted, scaleOf };
  if (typeof module === 'object' && module.exports) module.exports = CrosshairCore;
  else root.CrosshairCore = CrosshairCore;
})(this);
