// The page HUD (`hud`): the chat log and its input, notifications, the voice mark and, in the
// full set, the blocks of hud_full.js, drawn from the game's "hud:state" and shown only while
// that state is live and no other app is open. Every outside text is written as text.
(function () {
  'use strict';
  const Core = window.HudCore;
  const { element, button } = window.UI;
  const { setText, setShown, setOptional } = window.HudView;
  const MODE_KEY = 'vantorel.hud.mode';
  const SYNC_MS = 250;
  const STICK_PX = 8;
  const UNSENT = 'Сообщение не отправлено: игра не ответила. Текст сохранён в поле ввода';

  const api = () => window.vantorel;
  const text = Core.text;

  // The layers.
  const root = element('div', 'overlay-app hud-app');
  const stage = element('div', 'stage');
  root.append(stage);
  const full = window.HudFull.create(stage, (line) => api().log(line));

  const chat = element('section', 'hud-block hud-chat');
  const chatHead = element('div', 'hud-chat-head');
  const tabButtons = Core.TABS.map((label, index) => button('hud-tab', label, () => pickTab(index)));
  const search = element('input', 'hud-search');
  search.type = 'text';
  search.maxLength = Core.SEARCH_MAX;
  search.placeholder = 'Поиск по истории';
  search.spellcheck = false;
  chatHead.append(...tabButtons, search);
  const log = element('div', 'hud-log');
  const replyRow = element('div', 'hud-reply');
  const replyText = element('div', 'hud-reply-text');
  replyRow.append(replyText, button('hud-reply-cancel', 'Отмена', () => setReply(null)));
  const inputRow = element('div', 'hud-input-row');
  const input = element('input', 'hud-input');
  input.type = 'text';
  input.maxLength = Core.INPUT_MAX;
  input.placeholder = 'Сообщение или /команда, /help';
  input.spellcheck = false;
  const emoToggle = button('hud-emo-toggle', ':)', () => showEmoticons(!emoticonsShown));
  inputRow.append(input, emoToggle, button('hud-send', 'Отправить', () => sendTyped()));
  const emoticons = element('div', 'hud-emoticons');
  emoticons.append(...Core.EMOTICONS.map((emoticon) => button('hud-emoticon', emoticon, () => {
    input.value = Core.withEmoticon(input.value, emoticon);
  })));
  chat.append(chatHead, log, replyRow, inputRow, emoticons);

  const voice = element('section', 'hud-block hud-voice');
  const talkPill = element('div', 'hud-talk');
  const nearText = element('div', 'hud-near');
  voice.append(talkPill, nearText);
  const toast = element('section', 'hud-block hud-toast');
  stage.append(chat, voice, toast);
  document.body.append(root);

  // The state.
  let last = null;
  let lastAt = -Infinity;
  let sentAt = -Infinity;
  let lines = [];
  let activity = -Infinity;
  let chatOpen = false;
  let staff = false;
  let tab = 0;
  let query = '';
  let reply = null;
  let emoticonsShown = false;
  let stick = true;
  let toastText = '';
  let toastEnd = -Infinity;
  let pending = null;
  let draft = '';
  let logDirty = true;
  let firstKeySeen = false;
  let enterHeld = false;
  const drawn = new WeakSet();

  function send(event, data) {
    sentAt = Date.now();
    api().send(event, data);
  }

  function storedMode() {
    try {
      return Core.modeOf(window.localStorage.getItem(MODE_KEY));
    } catch (e) {
      return 'full';
    }
  }

  function storeMode(mode) {
    try {
      window.localStorage.setItem(MODE_KEY, mode);
    } catch (e) {
      // The mode is only remembered; the game keeps its own for this session.
    }
  }

  // Chat lines.
  function lineRow(line) {
    const id = Number(line.id) || 0;
    const channel = text(line.ch).replace(/[^a-z]/g, '');
    const row = element('div', 'hud-line ch-' + channel);
    if (line.ping === true) row.classList.add('ping');
    if (id > 0) row.classList.add('answerable');
    if (!drawn.has(line)) {
      drawn.add(line);
      row.classList.add('fresh');
    }
    if (text(line.reply) !== '') row.append(element('div', 'hud-line-reply', '↳ ' + text(line.reply)));
    const main = element('div', 'hud-line-main');
    if (text(line.t) !== '') main.append(element('span', 'hud-line-time', text(line.t)));
    if (text(line.badge) !== '') main.append(element('span', 'hud-line-badge', text(line.badge)));
    for (const part of Core.compose(line)) main.append(element(part.kind === 'name' ? 'b' : 'span', 'hud-line-' + part.kind, part.text));
    row.append(main);
    if (id > 0) row.addEventListener('click', () => {
      if (chatOpen) setReply({ id, quote: text(line.quote) });
    });
    return row;
  }

  function drawLog() {
    if (!logDirty) return;
    logDirty = false;
    const shown = chatOpen ? lines.filter((line) => Core.listed(line, tab, query)) : lines.slice(-Core.LOG_ROWS);
    log.replaceChildren(...shown.map(lineRow));
    if (!chatOpen || stick) log.scrollTop = log.scrollHeight;
  }

  function addLines(added) {
    const fresh = added.filter((line) => line && typeof line === 'object');
    if (fresh.length === 0) return;
    lines = lines.concat(fresh).slice(-Core.HISTORY);
    activity = Date.now();
    logDirty = true;
  }

  // The log moves by whole rows: from the first row in view, `rows` rows on or back.
  function scrollRows(rows) {
    const children = Array.from(log.children);
    if (children.length === 0) return;
    const top = log.scrollTop;
    let first = children.findIndex((row) => row.offsetTop + row.offsetHeight > top + 1);
    if (first < 0) first = children.length - 1;
    const target = Math.min(children.length - 1, Math.max(0, first + rows));
    log.scrollTop = children[target].offsetTop;
    stick = log.scrollHeight - log.scrollTop - log.clientHeight <= STICK_PX;
  }

  // The open chat.
  function drawChatControls() {
    tabButtons.forEach((node, index) => {
      node.classList.toggle('active', index === tab);
      setShown(node, index < 3 || staff);
    });
    setShown(replyRow, reply !== null);
    setText(replyText, reply ? Core.replyPreview(reply.quote) : '');
    setShown(emoticons, emoticonsShown);
    chat.classList.toggle('typing', chatOpen);
  }

  function pickTab(index) {
    tab = index;
    stick = true;
    logDirty = true;
    redraw();
  }

  function setReply(next) {
    reply = next;
    redraw();
  }

  function showEmoticons(on) {
    emoticonsShown = on;
    redraw();
  }

  function openChat(data) {
    staff = Boolean(data && data.staff === true);
    tab = 0;
    query = '';
    search.value = '';
    reply = null;
    emoticonsShown = false;
    stick = true;
    firstKeySeen = false;
    enterHeld = false;
    input.value = draft;
    draft = '';
    chatOpen = true;
    logDirty = true;
    api().focus(true);
    redraw();
    input.focus();
    api().log('hud chat open, input focused ' + (document.activeElement === input));
  }

  // `reason`: told to the game when not null.
  function closeChat(reason) {
    if (!chatOpen) return;
    chatOpen = false;
    activity = Date.now();
    input.value = '';
    input.blur();
    search.blur();
    emoticonsShown = false;
    reply = null;
    // The death screen keeps no focus of its own; any other open app does.
    if (!window.UI.focusApps().some((name) => name !== 'death')) api().focus(false);
    if (reason !== null) send('hud:chatClose', reason || 'closed');
    logDirty = true;
    redraw();
  }

  function sendTyped() {
    if (!chatOpen) return;
    const typed = input.value.trim();
    if (typed === '') {
      closeChat('empty');
      return;
    }
    const replyId = reply ? reply.id : 0;
    closeChat(null);
    pending = { text: typed, time: Date.now() };
    send('hud:chatSend', replyId + '|' + typed);
  }

  function onKey(event) {
    if (!chatOpen) return;
    if (!firstKeySeen) {
      firstKeySeen = true;
      api().log('hud chat first key ' + event.type + ' ' + event.key);
    }
    if (event.key === 'Enter') {
      event.preventDefault();
      // One send per physical press: the key press after its own key down, and repeats, send nothing.
      if (event.repeat) return;
      if (event.type === 'keydown') {
        enterHeld = true;
        sendTyped();
      } else if (!enterHeld) {
        sendTyped();
      }
      return;
    }
    if (event.type !== 'keydown') return;
    if (event.key === 'Escape') {
      event.preventDefault();
      closeChat('esc');
    } else if (event.key === 'PageUp' || event.key === 'PageDown') {
      event.preventDefault();
      scrollRows(event.key === 'PageUp' ? -Core.PAGE_ROWS : Core.PAGE_ROWS);
    } else if (event.key === 'Tab') {
      event.preventDefault();
    }
  }

  // Visibility, every 250 ms and after every event.
  function sync() {
    const now = Date.now();
    const live = Core.live(last, lastAt, now);
    if (chatOpen && !live) closeChat('stale');
    if (pending && now - pending.time > Core.SEND_WAIT_MS) {
      draft = pending.text;
      pending = null;
      addLines([{ id: 0, ch: 'server', text: UNSENT }]);
    }
    const other = window.UI.focusApps().length > 0;
    const base = live && !other;
    const idle = now - activity;
    const showChat = base && (chatOpen || (lines.length > 0 && idle < Core.FADE_DELAY_MS + Core.FADE_MS));
    const talk = base ? Number(last.talk) || 0 : 0;
    const near = base ? Number(last.near) || 0 : 0;
    const showFull = base && last.full === true;
    const inVehicle = showFull && Boolean(last.veh && typeof last.veh === 'object');
    const shown = {
      toast: base && toastText !== '' && now < toastEnd,
      chat: showChat,
      voice: base && (talk > 0 || near > 0),
      topLeft: showFull,
      topRight: showFull,
      weapon: showFull && !inVehicle,
      speed: inVehicle,
    };
    setShown(toast, shown.toast);
    setShown(chat, shown.chat);
    if (chat.classList.contains('dim') !== (!chatOpen && idle >= Core.FADE_DELAY_MS)) chat.classList.toggle('dim');
    setShown(voice, shown.voice);
    setOptional(talkPill, talk === 2 ? 'Вы говорите по рации' : talk > 0 ? 'Вы говорите' : '');
    setOptional(nearText, near > 0 ? 'Говорят рядом: ' + near : '');
    for (const [name, block] of Object.entries(full.blocks)) setShown(block.node, shown[name]);
    if (shown.chat) drawLog();
    const any = Object.values(shown).some(Boolean);
    if (any && !window.UI.isOpen('hud')) window.UI.open('hud');
    else if (!any && !other && window.UI.isOpen('hud')) window.UI.close('hud', true);
  }

  function redraw() {
    drawChatControls();
    sync();
  }

  window.UI.register('hud', {
    root,
    hud: true,
    onClose() {
      closeChat('closed');
    },
  });

  const on = (event, handler) => api().on(event, (data) => {
    handler(data);
    redraw();
  });
  on('hud:hello', () => send('hud:ready', storedMode()));
  on('hud:mode', (data) => storeMode(data === 'full' ? 'full' : 'lite'));
  on('hud:state', (state) => {
    if (!state || typeof state !== 'object') return;
    last = state;
    lastAt = Date.now();
    if (lastAt - sentAt > Core.ALIVE_EVERY_MS) send('hud:alive', '');
    if (state.on === true && state.full === true) full.draw(state);
  });
  on('hud:chat', (line) => addLines([line]));
  on('hud:chatAll', (all) => {
    lines = [];
    addLines(Array.isArray(all) ? all : []);
  });
  on('hud:chatOpen', (data) => openChat(data));
  on('hud:chatClose', () => closeChat(null));
  on('hud:chatSent', () => {
    pending = null;
  });
  on('hud:toast', (data) => {
    if (!data || typeof data !== 'object') return;
    toastText = text(data.text);
    setText(toast, toastText);
    toastEnd = Date.now() + (Number(data.time) || 0) * 1000;
  });

  search.addEventListener('input', () => {
    query = search.value.toLowerCase();
    stick = true;
    logDirty = true;
    sync();
  });
  log.addEventListener('scroll', () => {
    if (chatOpen) stick = log.scrollHeight - log.scrollTop - log.clientHeight <= STICK_PX;
  });
  // Any click in the open chat but one in the search field gives the input its focus back.
  chat.addEventListener('click', (event) => {
    if (chatOpen && event.target !== search) input.focus();
  });
  document.addEventListener('keydown', onKey);
  document.addEventListener('keypress', onKey);
  document.addEventListener('keyup', (event) => {
    if (event.key === 'Enter') enterHeld = false;
  });

  window.HudApp = { chatOpen: () => chatOpen };
  send('hud:ready', storedMode());
  setInterval(sync, SYNC_MS);
})();
