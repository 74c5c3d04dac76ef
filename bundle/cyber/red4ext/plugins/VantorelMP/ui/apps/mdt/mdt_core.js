// The faction terminal's records and texts, free of the page: the terminal's modes and tabs,
// the server's MDT, FAC and STASH texts read into plain objects, the texts the views show and
// the commands the buttons send. The page loads it as a plain script (window.MdtCore); node
// loads it as a module for its tests.
(function (root) {
  'use strict';

  const TAB_NAMES = {
    wanted: 'В розыске', calls: 'Вызовы', base: 'База данных', fines: 'Штрафы', faction: 'Состав', stash: 'Общак',
  };
  const MODES = {
    police: { tabs: ['wanted', 'calls', 'base', 'fines', 'faction'], caption: 'Полиция Найт-Сити', title: 'Служебный планшет' },
    medic: { tabs: ['calls', 'faction'], caption: 'Trauma Team', title: 'Диспетчер Trauma Team' },
    org: { tabs: ['faction', 'stash'], caption: 'Организация', title: '' },
  };
  // What showing a tab asks the server for; the database asks nothing.
  const LIST_COMMANDS = {
    wanted: '/mdt_wanted', calls: '/mdt_calls', fines: '/mdt_fines', faction: '/fac_roster', stash: '/stash',
  };
  const FINES_SHOWN = 30;
  const WANTED_LEVEL_MAX = 5;

  const text = (value) => (value === undefined || value === null ? '' : String(value));
  const int = (value) => {
    const parsed = parseInt(text(value), 10);
    return Number.isFinite(parsed) ? parsed : 0;
  };
  const own = (object, key) => Object.prototype.hasOwnProperty.call(object, key);

  // An unknown mode gets the organisation's terminal, the one with the fewest rights.
  const modeOf = (mode) => (own(MODES, text(mode)) ? text(mode) : 'org');

  // The tab asked for when the mode has it, else the mode's first tab.
  function startTab(mode, tab) {
    const tabs = MODES[modeOf(mode)].tabs;
    return tabs.includes(text(tab)) ? text(tab) : tabs[0];
  }

  function money(value) {
    const whole = int(value);
    const digits = String(Math.abs(whole)).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
    return '€$ ' + (whole < 0 ? '-' : '') + digits;
  }

  // --- Reading the server's texts ----------------------------------------------------------

  const wantedRecord = (f, raw) => ({ id: f[0], name: f[1], level: int(f[2]), reason: f[3], raw });
  const callRecord = (f, raw) => ({
    id: f[0], kind: f[1], caller: f[2], text: f[3], age: int(f[4]), takenBy: f[5], mine: f[6] === '1', raw,
  });
  const fineRecord = (f) => ({ time: f[0], id: f[1], name: f[2], amount: int(f[3]), reason: f[4], officer: f[5], paid: f[6] === '1' });
  const memberRecord = (f) => ({ id: f[0], name: f[1], rank: int(f[2]), rankName: f[3], state: f[4], lastSeen: f[5] });
  const rankRecord = (f) => ({ rank: int(f[0]), name: f[1], salary: int(f[2]) });
  const personRecord = (f) => ({
    id: f[0], name: f[1], faction: f[2], rank: f[3], level: int(f[4]), reason: f[5], online: f[6] === '1',
    inCell: f[7] === '1', matches: int(f[8]),
  });
  const entryRecord = (f) => ({ kind: f[0], time: f[1], amount: int(f[2]), reason: f[3], officer: f[4], paid: f[5] === '1' });

  // Records (split at "~" already, empty ones dropped) read field by field (fields at "|", empty
  // ones kept); records shorter than `size` are skipped.
  function readList(list, size, read) {
    return list.filter((record) => record.split('|').length >= size).map((record) => read(record.split('|'), record));
  }

  // A terminal text as { kind, ... } where kind names what it holds ("wanted", "calls",
  // "person", "fines", "roster", "ranks", "stash"); null for anything else.
  function parse(raw) {
    const parts = text(raw).split('~');
    const head = parts[0].split('|');
    const list = parts.slice(1).filter((record) => record !== '');
    const key = head[0] + '|' + (head[1] || '');
    switch (key) {
      case 'MDT|WANTED': return { kind: 'wanted', rows: readList(list, 4, wantedRecord) };
      case 'MDT|CALLS': return { kind: 'calls', rows: readList(list, 10, callRecord) };
      case 'MDT|FINES': return { kind: 'fines', rows: readList(list, 7, fineRecord) };
      case 'MDT|PERSON': {
        const person = list.length > 0 && list[0].split('|').length >= 9 ? personRecord(list[0].split('|')) : null;
        return { kind: 'person', person, entries: person ? readList(list.slice(1), 6, entryRecord) : [] };
      }
      case 'FAC|ROSTER':
        return { kind: 'roster', name: text(head[2]), ownRank: text(head[3]), leader: head[4] === '1', rows: readList(list, 6, memberRecord) };
      case 'FAC|RANKS': return { kind: 'ranks', rows: readList(list, 3, rankRecord) };
      default: break;
    }
    if (head[0] !== 'STASH') return null;
    const split = list.map((record) => record.split('|'));
    return {
      kind: 'stash', name: text(head[1]), treasury: int(head[2]), leader: head[3] === '1',
      stash: split.filter((f) => f[0] === 'S' && f.length >= 4).map((f) => ({ index: f[1], item: f[2], qty: int(f[3]) })),
      own: split.filter((f) => f[0] === 'P' && f.length >= 4).map((f) => ({ uid: f[1], item: f[2], qty: int(f[3]) })),
    };
  }

  // --- Texts of the views ------------------------------------------------------------------

  const wantedLevel = (level) => 'Розыск ' + Math.min(level, WANTED_LEVEL_MAX);
  const fineLine = (fine) => fine.reason + ', выписал ' + fine.officer + ' · ' + fine.time;
  const paidText = (paid) => (paid ? 'Оплачен' : 'Не оплачен');
  const callAge = (call) => Math.floor(call.age / 60) + ' мин назад · ' + call.caller;

  function callTaken(call) {
    if (call.mine) return 'Вы приняли вызов';
    return call.takenBy ? 'Принял ' + call.takenBy : 'Никто не принял';
  }

  // The call's button: "Принять" while nobody took it, "Метка" when it is mine, none otherwise.
  function callButton(call) {
    if (call.mine) return 'Метка';
    return call.takenBy ? '' : 'Принять';
  }

  const isOnline = (member) => member.state === 'duty' || member.state === 'online';

  function memberState(member) {
    if (member.state === 'duty') return 'На смене';
    if (member.state === 'online') return 'В сети';
    return member.lastSeen;
  }

  function rosterHead(roster) {
    const online = roster.rows.filter(isOnline).length;
    return roster.rows.length + ' чел., в сети ' + online + ', ваш ранг ' + roster.ownRank;
  }

  // The person card's facts as [label, value] pairs, then its notes.
  function personFacts(person, entries) {
    const fines = entries.filter((entry) => entry.kind === 'fine');
    const unpaid = fines.filter((fine) => !fine.paid);
    const unpaidSum = unpaid.reduce((sum, fine) => sum + fine.amount, 0);
    const faction = person.faction ? person.faction + (person.rank ? ', ' + person.rank : '') : 'нет';
    return [
      ['Фракция', faction],
      ['Розыск', person.level > 0 ? person.reason || 'без причины' : 'нет'],
      ['Аресты', String(entries.filter((entry) => entry.kind === 'jail').length)],
      ['Штрафы, не оплачено', fines.length + ', ' + (unpaid.length > 0 ? unpaid.length + ' на ' + money(unpaidSum) : 'долгов нет')],
    ];
  }

  const personPresence = (person) => (person.online ? 'в сети' : 'не в сети') + (person.inCell ? ', сейчас в камере' : '');
  const personMatches = (person) => (person.matches > 1 ? 'Совпадений ' + person.matches + ', показан первый' : '');

  function entryTitle(entry) {
    if (entry.kind === 'fine') return 'Штраф ' + money(entry.amount);
    if (entry.kind === 'jail') return 'Арест, ' + entry.amount + ' мин';
    return entry.kind + ', уровень ' + entry.amount;
  }

  const entryLine = (entry) => entry.reason + ', ' + entry.officer + ' · ' + entry.time;

  // --- Commands ----------------------------------------------------------------------------

  // A typed number with every blank removed; '' unless only digits remain.
  function typedNumber(value) {
    const compact = text(value).replace(/\s+/g, '');
    return /^\d+$/.test(compact) ? compact : '';
  }

  // A command of words that came from the server (ids, indexes, numbers): null when a word is
  // empty or could carry anything but one plain word, so that no record adds arguments.
  function command(verb, ...words) {
    const plain = words.map(text);
    if (plain.some((word) => !/^[0-9A-Za-z_.-]+$/.test(word))) return null;
    return [verb, ...plain].join(' ');
  }

  // A command ending in a typed text (a search), trimmed, control characters as blanks; null
  // when nothing is left.
  function textCommand(verb, typed, limit) {
    const clean = text(typed).replace(/[\u0000-\u001f\u007f]/g, ' ').trim().slice(0, limit);
    return clean ? verb + ' ' + clean : null;
  }

  const MdtCore = {
    TAB_NAMES, MODES, LIST_COMMANDS, FINES_SHOWN,
    modeOf, startTab, money, parse, wantedLevel, fineLine, paidText, callAge, callTaken, callButton, isOnline,
    memberState, rosterHead, personFacts, personPresence, personMatches, entryTitle, entryLine, typedNumber, command,
    textCommand,
  };
  if (typeof module === 'object' && module.exports) module.exports = MdtCore;
  else root.MdtCore = MdtCore;
})(this);
