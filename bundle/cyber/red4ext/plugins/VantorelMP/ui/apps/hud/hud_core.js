// The page HUD's rules without the page: when the game's state counts as live, the stored mode,
// the numbers of the segment bars and the tachometer, money texts, the chat's tabs, the parts
// of a composed chat line, the reply preview and the input's limit. The page loads it as a plain
// script (window.HudCore); node loads it as a module.
(function (root) {
  'use strict';

  const HISTORY = 160;
  const LOG_ROWS = 10;
  const FADE_DELAY_MS = 15000;
  const FADE_MS = 1500;
  const STALE_MS = 3000;
  const PAGE_ROWS = 5;
  const SEND_WAIT_MS = 2500;
  const ALIVE_EVERY_MS = 2000;
  const INPUT_MAX = 200;
  const SEARCH_MAX = 40;
  const HEALTH_SEGMENTS = 20;
  const CLIP_SEGMENTS = 16;
  const TACH_BARS = 28;
  const TACH_RED = 5;
  const EMOTICONS = [':)', ':D', ';)', ':(', '^_^', 'o_O', 'xD', '<3', ':P', '-_-', '>_<', '\\o/'];
  const TABS = ['Все', 'IC', 'OOC', 'Админ'];
  const TAB_OF = { say: 1, me: 1, do: 1, try: 1, shout: 1, whisper: 1, ooc: 2, gooc: 2, pm: 2, admin: 3 };

  // A value from the game as text: nothing for absent values.
  const text = (value) => (value === undefined || value === null ? '' : String(value));
  const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

  // The game's state is live while it says `on` and is less than 3 s old.
  const live = (state, at, now) => Boolean(state && state.on === true && now - at < STALE_MS);

  const modeOf = (stored) => (stored === 'lite' ? 'lite' : 'full');

  // Whole number with digits grouped by three: 12500 -> "12 500".
  function grouped(value) {
    const whole = Math.trunc(Number(value) || 0);
    const digits = String(Math.abs(whole)).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
    return (whole < 0 ? '-' : '') + digits;
  }

  const cashText = (cash) => '€$ ' + grouped(cash);
  const bankText = (bank) => '€$ ' + grouped(bank) + ' на счёте';

  function health(hp) {
    const value = Number(hp) || 0;
    return { lit: clamp(Math.ceil(value / 5), 0, HEALTH_SEGMENTS), warn: value <= 25 };
  }

  function clipLit(clip, cap) {
    if (!(clip > 0) || !(cap > 0)) return 0;
    return clamp(Math.round((CLIP_SEGMENTS * clip) / cap), 1, CLIP_SEGMENTS);
  }

  // The tachometer for an engine maximum: the scale top in thousands, its five labels, and the
  // lit bars for an rpm.
  function tachTop(maxRpm) {
    return Math.max(2, 2 * Math.ceil((Number(maxRpm) || 0) / 2000));
  }
  const tachLabels = (top) => [0, 1, 2, 3, 4].map((step) => ((top * step) / 4).toFixed(1).replace('.', ','));
  const tachLit = (rpm, top) => Math.round(clamp((Number(rpm) || 0) / (top * 1000), 0, 1) * TACH_BARS);
  const tachBarHeight = (index) => 10 + 0.6 * index;

  const tabOf = (channel) => TAB_OF[channel] || 0;

  const hasFlag = (line, word) => text(line.flags).split(/[^A-Za-z]+/).includes(word);

  // A chat line's parts after its time and badge: the name in bold (with its colon), the body,
  // small notes. Each part is {kind: 'name' | 'body' | 'small', text}.
  function compose(line) {
    const name = text(line.name);
    const body = text(line.body);
    const bold = (value) => ({ kind: 'name', text: value });
    const plain = (value) => ({ kind: 'body', text: value });
    const small = (value) => ({ kind: 'small', text: value });
    switch (text(line.ch)) {
      case 'say': return [bold(name + ':'), plain(body)];
      case 'shout': return [bold(name + ' кричит:'), plain(body + '!')];
      case 'whisper': return [bold(name + ' шепчет:'), plain(body)];
      case 'me': return [bold(name), plain(body)];
      case 'try': return [bold(name), plain(body), small(hasFlag(line, 'ok') ? 'удачно' : 'неудачно')];
      case 'do': return [plain(body), small(name)];
      case 'ooc': return [bold('(( ' + name + ':'), plain(body + ' ))')];
      case 'gooc': return [small('OOC'), bold(name + ':'), plain(body)];
      case 'pm': return [small(hasFlag(line, 'out') ? 'ЛС для' : 'ЛС от'), bold(name + ':'), plain(body)];
      case 'admin': return [small('A'), bold(name + ':'), plain(body)];
      default: return [plain(text(line.text))];
    }
  }

  // Whether the open chat lists the line under the tab and the lower-cased search.
  function listed(line, tab, search) {
    if (tab !== 0 && tabOf(text(line.ch)) !== tab) return false;
    return search === '' || text(line.text).toLowerCase().includes(search);
  }

  function replyPreview(quote) {
    const value = text(quote);
    return '↳ Ответ: ' + (value.length > 80 ? value.slice(0, 77) + '...' : value);
  }

  // The input after an emoticon: appended after a space, cut to the input's limit.
  function withEmoticon(input, emoticon) {
    const joined = input === '' ? emoticon : input + ' ' + emoticon;
    return joined.slice(0, INPUT_MAX);
  }

  const HudCore = {
    HISTORY, LOG_ROWS, FADE_DELAY_MS, FADE_MS, STALE_MS, PAGE_ROWS, SEND_WAIT_MS, ALIVE_EVERY_MS, INPUT_MAX, SEARCH_MAX,
    HEALTH_SEGMENTS, CLIP_SEGMENTS, TACH_BARS, TACH_RED, EMOTICONS, TABS,
    text, live, modeOf, grouped, cashText, bankText, health, clipLit, tachTop, tachLabels, tachLit, tachBarHeight, tabOf, compose, listed,
    replyPreview, withEmoticon,
  };
  if (typeof module === 'object' && module.exports) module.exports = HudCore;
  else root.HudCore = HudCore;
})(this);
