// The faction terminal's rules without a browser: modes and start tabs, the server's texts read
// into records (short records skipped, heads without the leader field), money texts, and the
// commands built only from plain words and typed digits.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const Core = require('../../bundle/cyber/red4ext/plugins/VantorelMP/ui/apps/mdt/mdt_core.js');

test('the start tab is the one asked for when the mode has it, else the mode\'s first', () => {
  for (const [mode, tab, expected] of [
    ['police', 'fines', 'fines'], ['police', 'stash', 'wanted'], ['medic', 'faction', 'faction'], ['medic', 'wanted', 'calls'],
    ['org', 'stash', 'stash'], ['org', undefined, 'faction'], ['nobody', 'wanted', 'faction'], ['constructor', 'base', 'faction'],
  ]) {
    assert.equal(Core.startTab(mode, tab), expected, mode + '/' + tab);
  }
});

test('money is "€$ " with thousands separated by spaces', () => {
  for (const [value, expected] of [[0, '€$ 0'], [999, '€$ 999'], [1000, '€$ 1 000'], ['1234567', '€$ 1 234 567'],
    [-25000, '€$ -25 000'], ['abc', '€$ 0']]) {
    assert.equal(Core.money(value), expected, String(value));
  }
});

test('terminal texts are read by their head; short records are skipped; other texts are not read', () => {
  assert.deepEqual(Core.parse('MDT|WANTED~1|A|2|r~2|B|3~~3|C|9|~').rows.map((row) => [row.id, row.level, row.reason]),
    [['1', 2, 'r'], ['3', 9, '']]);
  const calls = Core.parse('MDT|CALLS~5|police|Ann|help|61||0|1|2|3~6|medic|Bob|hurt|0|Ли|1|1|2~');
  assert.deepEqual(calls.rows.map((call) => [call.id, call.takenBy, call.mine, call.raw]), [['5', '', false, '5|police|Ann|help|61||0|1|2|3']]);
  assert.equal(Core.callAge(calls.rows[0]), '1 мин назад · Ann');

  const roster = Core.parse('FAC|ROSTER|Мокс|2~1|A|0|R|duty|~2|B|1|R|offline|вчера~3|C|1|R|online~');
  assert.deepEqual([roster.name, roster.ownRank, roster.leader, roster.rows.length], ['Мокс', '2', false, 2]);
  assert.equal(Core.rosterHead(roster), '2 чел., в сети 1, ваш ранг 2');
  assert.equal(Core.parse('FAC|ROSTER|Мокс|2|1').leader, true);

  const stash = Core.parse('STASH|Мокс|5000~S|0|Items.A|2~P|7|Items.B|1~S|1|Items.C~X|1|2|3~');
  assert.deepEqual([stash.treasury, stash.leader, stash.stash.length, stash.own.length], [5000, false, 1, 1]);

  const person = Core.parse('MDT|PERSON~1|A|||0||0|0|1~fine|t|100|r|o~jail|t|5|r|o|0~');
  assert.equal(person.entries.length, 1, 'an entry without its paid field is skipped');
  for (const raw of ['', 'MDT|', 'MDT|OTHER~1', 'FAC|', 'CUFF|1', undefined]) assert.equal(Core.parse(raw), null, String(raw));
});

test('commands take only plain words from records and only digits from typed numbers', () => {
  assert.equal(Core.command('/fac_rank', '4F2A', 3), '/fac_rank 4F2A 3');
  for (const word of ['', '1 2', '1|2', '1~2', '1\n2', '/kick', 'ñ']) assert.equal(Core.command('/cuff', word), null, JSON.stringify(word));
  for (const [typed, expected] of [[' 1 500 ', '1500'], ['12\t0', '120'], ['', ''], ['1.5', ''], ['-3', ''], ['1e3', ''], ['٣', '']]) {
    assert.equal(Core.typedNumber(typed), expected, JSON.stringify(typed));
  }
  assert.equal(Core.textCommand('/mdt_find', '  Анна\nК  ', 40), '/mdt_find Анна К');
  assert.equal(Core.textCommand('/mdt_find', 'x'.repeat(50), 40), '/mdt_find ' + 'x'.repeat(40));
  assert.equal(Core.textCommand('/mdt_find', ' \t ', 40), null);
});
