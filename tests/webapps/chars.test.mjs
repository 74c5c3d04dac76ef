// The character screen in the page: the cards of the list view, the dossier and the rules, the
// creation form's two steps, what each press sends to the game, typing kept across redraws and
// the drag that turns the figure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useBrowser, openPage, closePage, emit, sent, shot } from './harness.mjs';

const env = useBrowser();

const ORIGINS = [
  ['nightcity', 'Найт-Сити'], ['nusa', 'НСША'], ['norcal', 'Северная Калифорния'], ['socal', 'Южная Калифорния'],
  ['texas', 'Республика Техас'], ['aldecaldo', 'Кочевники: Альдекальдо'], ['bakker', 'Кочевники: Баккеры'],
  ['nomads', 'Кочевники: другие кланы'], ['mexico', 'Мексика'], ['haiti', 'Гаитянская диаспора'], ['japan', 'Япония'],
  ['china', 'Китай'], ['ussr', 'СССР'], ['eec', 'Европейское экономическое сообщество'],
];
const STEP1_HINT = 'Имя и фамилия: от 2 до 20 букв, без ников и цифр. Их видят другие игроки.\nДо трёх персонажей на один аккаунт Steam.';
const STEP2_HINT = 'Происхождение видно в досье персонажа.\n«Продолжить» откроет редактор внешности игры: лицо, причёска, кожа, глаза, ' +
  'татуировки, импланты. «Принять» в редакторе создаёт персонажа.';
const RULES = STEP1_HINT + '\nВнешность настраивается в редакторе игры и сохраняется на сервере.';
const EMPTY = ['Нет персонажей', 'Создайте своего первого жителя Найт-Сити',
  'Имя и фамилия видны другим игрокам. Внешность настраивается в редакторе игры и сохраняется на сервере.'];
const LONG_STORY = 'Выросла в Кабуки, чинила импланты соседям и копила на билет из города. '.repeat(12);
const CHARACTERS = [
  { pid: '#1042', name: 'Анна Ковальски', origin: 'Япония', body: 'Женское', look: 'своя', story: LONG_STORY },
  { pid: '#77', name: 'Марко Риччи', origin: 'Кочевники: Альдекальдо', body: 'Мужское', look: 'базовая',
    story: 'Прошлое этого человека пока никому не известно.' },
  { pid: '#5', name: 'Ли Вэй', origin: 'Китай', body: 'Мужское', look: 'своя', story: 'Повар из Чайна-тауна.' },
  { pid: '#-', name: 'Джо Доу', origin: 'Найт-Сити', body: 'Мужское', look: 'базовая', story: 'Таксист.' },
];
const closedForm = { open: false, step: 1, name: '', surname: '', female: false, story: '', origin: '' };

function listState(extra = {}) {
  return {
    max: 5, loaded: true, sel: 0, confirm: false, status: '', neutral: false, chars: CHARACTERS, form: closedForm,
    origins: ORIGINS, hint: STEP1_HINT, rules: RULES, empty: EMPTY, ...extra,
  };
}

function formState(form, extra = {}) {
  const step = form.step || 1;
  return listState({ form: { ...closedForm, open: true, ...form }, hint: step === 1 ? STEP1_HINT : STEP2_HINT, ...extra });
}

// The game behind the page, so that the shots show the panels as a player sees them.
const darkBackdrop = (page) => page.evaluate(() => { document.body.style.background = '#2c3038'; });

async function openScreen(page, state) {
  await emit(page, 'chars:open', state);
  await sent(page, { clear: true });
}

const cards = (page) => page.$$eval('.chars-card', (nodes) => nodes.map((node) => ({
  number: node.querySelector('.chars-card-number')?.textContent ?? '',
  name: node.querySelector('.chars-card-name').textContent,
  id: node.querySelector('.chars-card-id')?.textContent ?? '',
  origin: node.querySelector('.chars-card-origin')?.textContent ?? '',
  flag: node.querySelector('.chars-flag')?.getAttribute('src') ?? '',
  body: node.querySelectorAll('.chars-card-value')[1]?.textContent ?? '',
  line: node.querySelector('.chars-card-line')?.textContent ?? '',
  chosen: node.classList.contains('chosen'),
})));

const boxes = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((node) => {
  const box = node.getBoundingClientRect();
  return { left: Math.round(box.left), top: Math.round(box.top), width: Math.round(box.width), height: Math.round(box.height) };
}));

test('four characters with a maximum of five give five cards in three columns, the chosen one in the dossier', async () => {
  const page = await openPage(env.browser, env.server);
  await darkBackdrop(page);
  await openScreen(page, listState({ sel: 1 }));
  assert.deepEqual(await cards(page), [
    { number: '01', name: 'Анна Ковальски', id: 'ID #1042', origin: 'Япония', flag: 'apps/chars/origins/japan.webp', body: 'Женское', line: '', chosen: false },
    { number: '02', name: 'Марко Риччи', id: 'ID #77', origin: 'Кочевники: Альдекальдо', flag: 'apps/chars/origins/aldecaldo.webp', body: 'Мужское', line: '', chosen: true },
    { number: '03', name: 'Ли Вэй', id: 'ID #5', origin: 'Китай', flag: 'apps/chars/origins/china.webp', body: 'Мужское', line: '', chosen: false },
    { number: '04', name: 'Джо Доу', id: 'ID #-', origin: 'Найт-Сити', flag: 'apps/chars/origins/nightcity.webp', body: 'Мужское', line: '', chosen: false },
    { number: '', name: 'Новый персонаж', id: '', origin: '', flag: '', body: '', line: 'Свободный слот', chosen: false },
  ]);
  assert.deepEqual(await page.$$eval('.chars-card-key', (nodes) => nodes.slice(0, 2).map((node) => node.textContent)), ['Откуда', 'Тело']);
  const placed = await boxes(page, '.chars-card');
  assert.equal(new Set(placed.slice(0, 3).map((box) => box.top)).size, 1, 'three cards on the first row');
  assert.equal(new Set(placed.map((box) => box.left)).size, 3, 'three columns');
  assert.ok(placed[3].top > placed[0].top && placed[3].left === placed[0].left, 'the fourth opens the second row');
  const [row] = await boxes(page, '.chars-cards');
  assert.equal(row.width, 1440);
  assert.equal(row.left, 240, 'centred on the stage');
  assert.equal(await page.$$eval('.chars-flag', (images) => images.every((image) => image.complete && image.naturalWidth > 0)), true,
    'every flag picture loads');
  const look = await page.evaluate(async () => {
    const faces = await document.fonts.load('16px Onest', 'Ая');
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    return {
      font: style('.chars-app').fontFamily.split(',')[0], loaded: faces.some((face) => face.status === 'loaded'),
      panel: style('.chars-dossier').backgroundColor, radius: style('.chars-card').borderRadius,
      chosen: style('.chars-card.chosen').borderColor, play: style('.chars-play').backgroundColor,
    };
  });
  assert.deepEqual(look, {
    font: 'Onest', loaded: true, panel: 'rgba(14, 16, 20, 0.78)', radius: '10px', chosen: 'rgb(239, 233, 220)', play: 'rgb(239, 233, 220)',
  });

  assert.equal(await page.textContent('.chars-dossier .chars-panel-title'), 'Досье');
  assert.equal(await page.textContent('.chars-dossier-name'), 'Марко Риччи');
  assert.equal(await page.textContent('.chars-dossier-look'), 'Внешность: базовая');
  assert.equal(await page.textContent('.chars-heading'), 'Выберите персонажа');
  assert.equal(await page.textContent('.chars-list .chars-hint'), 'Зажмите левую кнопку мыши и ведите, чтобы повернуть персонажа');
  assert.deepEqual(await page.$$eval('.chars-link', (links) => links.map((link) => link.textContent)), ['Правила города', 'Выйти']);
  await shot(page, 'chars-list');

  // A long story stops at six lines.
  await page.click('.chars-card >> nth=0');
  const story = await page.$eval('.chars-dossier-story', (node) => ({
    height: node.getBoundingClientRect().height, line: parseFloat(getComputedStyle(node).lineHeight), full: node.scrollHeight,
  }));
  assert.equal(Math.round(story.height / story.line), 6);
  assert.ok(story.full > story.height, 'the story is longer than what shows');
  assert.deepEqual(page.errors, []);
  await closePage(page);
});

test('the number of cards follows the maximum, or the characters when there is no maximum', async () => {
  const page = await openPage(env.browser, env.server);
  const cases = [
    { max: 5, chars: CHARACTERS, cards: 5, columns: 3 },
    { max: 3, chars: [], cards: 3, columns: 3 },
    { max: 0, chars: CHARACTERS.slice(0, 2), cards: 2, columns: 2 },
    { max: -1, chars: CHARACTERS.slice(0, 1), cards: 1, columns: 1 },
    { max: 0, chars: [], cards: 0, columns: 0 },
  ];
  for (const c of cases) {
    await openScreen(page, listState({ max: c.max, chars: c.chars }));
    const placed = await boxes(page, '.chars-card');
    assert.equal(placed.length, c.cards, JSON.stringify(c));
    assert.equal(new Set(placed.map((box) => box.left)).size, c.columns, JSON.stringify(c));
  }
  await closePage(page);
});

test('before the list is loaded there are no cards and no dossier; without characters the dossier says so', async () => {
  const page = await openPage(env.browser, env.server);
  await openScreen(page, listState({ loaded: false, chars: [] }));
  assert.equal(await page.isVisible('.chars-card'), false);
  assert.equal(await page.isVisible('.chars-dossier'), false);
  assert.equal(await page.isVisible('.chars-head'), true);

  await emit(page, 'chars:data', listState({ chars: [] }));
  assert.equal((await cards(page)).length, 5);
  assert.equal(await page.isVisible('.chars-dossier'), true);
  assert.deepEqual(await page.$$eval('.chars-dossier-name, .chars-dossier-look, .chars-dossier-story', (nodes) => nodes.map((node) => node.textContent)), EMPTY);
  await closePage(page);
});

test('a card is chosen at once and "chars:pick" sent; play, delete, a free slot and quit send their events', async () => {
  const page = await openPage(env.browser, env.server);
  await openScreen(page, listState({ sel: 0 }));
  await page.click('.chars-card >> nth=0');
  assert.deepEqual(await sent(page), [], 'the chosen card, not armed, sends nothing');

  await page.click('.chars-card >> nth=2');
  assert.deepEqual(await sent(page, { clear: true }), ['chars:pick|2']);
  assert.deepEqual((await cards(page)).map((card) => card.chosen), [false, false, true, false, false], 'chosen before the game answers');
  assert.equal(await page.textContent('.chars-dossier-name'), 'Ли Вэй');

  await page.click('.chars-card >> nth=1 >> .chars-play');
  assert.deepEqual(await sent(page, { clear: true }), ['chars:play|1'], 'Play does not choose the card as well');
  await page.click('.chars-card >> nth=3 >> .chars-delete');
  assert.deepEqual(await sent(page, { clear: true }), ['chars:delete|3']);
  await page.click('.chars-card >> nth=4');
  assert.deepEqual(await sent(page, { clear: true }), ['chars:pick|4'], 'a free slot asks the game for the form');
  await page.click('.chars-quit');
  assert.deepEqual(await sent(page, { clear: true }), ['chars:quit|']);
  await closePage(page);
});

test('the armed card reads "Точно удалить?", the others show the bin; pressing the armed card disarms it', async () => {
  const page = await openPage(env.browser, env.server);
  await openScreen(page, listState({ sel: 1, confirm: true, status: 'Удаление нельзя отменить' }));
  const deletes = () => page.$$eval('.chars-delete', (nodes) => nodes.map((node) => ({
    text: node.textContent, label: node.getAttribute('aria-label'), bin: node.querySelector('svg.ph') !== null,
  })));
  const bin = { text: '', label: 'Удалить персонажа', bin: true };
  assert.deepEqual(await deletes(page), [bin, { text: 'Точно удалить?', label: null, bin: false }, bin, bin]);
  assert.equal(await page.textContent('.chars-head .chars-status'), 'Удаление нельзя отменить');
  assert.equal(await page.$eval('.chars-head .chars-status', (node) => getComputedStyle(node).color), 'rgb(255, 157, 138)');

  await page.click('.chars-card >> nth=1 >> .chars-card-name');
  assert.deepEqual(await sent(page, { clear: true }), ['chars:pick|1']);
  assert.deepEqual(await deletes(page), [bin, bin, bin, bin]);

  await emit(page, 'chars:data', listState({ status: 'Вход в город…', neutral: true }));
  assert.equal(await page.$eval('.chars-head .chars-status', (node) => node.classList.contains('error')), false);
  await closePage(page);
});

test('on open the screen says it is shown and hides the rules, which their link toggles', async () => {
  const page = await openPage(env.browser, env.server);
  await sent(page, { clear: true });
  await emit(page, 'chars:open', listState());
  assert.deepEqual(await sent(page, { clear: true }), ['__focus|true', 'chars:shown|']);
  assert.equal(await page.isVisible('.chars-rules'), false);
  await page.click('.chars-rules-link');
  assert.equal(await page.isVisible('.chars-rules'), true);
  assert.equal(await page.textContent('.chars-rules .chars-rules-text'), RULES);
  await emit(page, 'chars:data', listState());
  assert.equal(await page.isVisible('.chars-rules'), true, 'a redraw keeps the rules open');

  await emit(page, 'chars:open', listState());
  assert.equal(await page.isVisible('.chars-rules'), false, 'a new open hides them');
  assert.deepEqual(await sent(page, { clear: true }), ['__focus|true', 'chars:shown|']);
  await page.click('.chars-rules-link');
  await page.click('.chars-rules-link');
  assert.equal(await page.isVisible('.chars-rules'), false);

  await emit(page, 'chars:close', {});
  assert.equal(await page.evaluate(() => window.UI.isOpen('chars')), false);
  await emit(page, 'chars:data', formState({ step: 1 }));
  assert.equal(await page.evaluate(() => window.UI.isOpen('chars')), false, 'data does not open a closed screen');
  assert.deepEqual(await sent(page), ['__focus|false'], 'the game\'s close sends nothing back');
  await closePage(page);
});

test('the form keeps what is typed across a redraw and refills its fields when the step changes', async () => {
  const page = await openPage(env.browser, env.server);
  await darkBackdrop(page);
  await openScreen(page, formState({ step: 1, name: 'Анна', surname: '', story: '' }));
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('chars-name')), true, 'the name field has focus');
  assert.equal(await page.inputValue('.chars-name'), 'Анна');
  assert.deepEqual(await page.$$eval('.chars-label', (nodes) => nodes.map((node) => node.textContent)),
    ['Имя', 'Фамилия', 'Тип тела', 'Предыстория (необязательно)']);
  assert.equal(await page.getAttribute('.chars-story', 'placeholder'), 'Кем был ваш персонаж до этого дня');
  for (const [selector, limit] of [['.chars-name', 20], ['.chars-surname', 20], ['.chars-story', 200]]) {
    await page.fill(selector, 'я'.repeat(limit + 30));
    assert.equal((await page.inputValue(selector)).length, limit, selector);
  }

  await page.fill('.chars-name', 'Анна-Мария');
  await page.fill('.chars-surname', 'Ковальски');
  await page.fill('.chars-story', 'Бывший медик');
  await emit(page, 'chars:data', formState({ step: 1, name: 'Анна', surname: '', story: '' }, { status: 'Имя и фамилия: от 2 до 20 букв, без цифр и символов' }));
  assert.deepEqual([await page.inputValue('.chars-name'), await page.inputValue('.chars-surname'), await page.inputValue('.chars-story')],
    ['Анна-Мария', 'Ковальски', 'Бывший медик']);
  assert.equal(await page.textContent('.chars-form .chars-status'), 'Имя и фамилия: от 2 до 20 букв, без цифр и символов');
  assert.equal(await page.textContent('.chars-next'), 'Далее');
  const [side] = await boxes(page, '.chars-side');
  assert.deepEqual([side.left, side.width, side.height], [0, 820, 1080], 'the side panel on the left of the stage');
  assert.equal(await page.$eval('.chars-form .chars-status', (node) => getComputedStyle(node).color), 'rgb(255, 157, 138)');
  await shot(page, 'chars-form-name');

  await emit(page, 'chars:data', formState({ step: 2, name: 'Анна', surname: 'Ковальски', story: 'Медик', origin: 'japan' }));
  assert.equal(await page.textContent('.chars-next'), 'Продолжить');
  assert.equal(await page.textContent('.chars-form-rules .chars-rules-text'), STEP2_HINT);
  await emit(page, 'chars:data', formState({ step: 1, name: 'Анна', surname: 'Ковальски', story: 'Медик' }));
  assert.deepEqual([await page.inputValue('.chars-name'), await page.inputValue('.chars-surname'), await page.inputValue('.chars-story')],
    ['Анна', 'Ковальски', 'Медик'], 'back on step 1 the fields come from the game');
  await closePage(page);
});

test('the pills mark the steps done, current and ahead', async () => {
  const page = await openPage(env.browser, env.server);
  const pills = () => page.$$eval('.chars-pill', (nodes) => nodes.map((node) =>
    node.querySelector('.chars-pill-name').textContent + ':' + ['done', 'current', 'ahead'].filter((name) => node.classList.contains(name)).join()));
  for (const [step, expected] of [
    [1, ['Имя:current', 'Происхождение:ahead', 'Внешность:ahead']],
    [2, ['Имя:done', 'Происхождение:current', 'Внешность:ahead']],
    [3, ['Имя:done', 'Происхождение:done', 'Внешность:current']],
    [0, ['Имя:current', 'Происхождение:ahead', 'Внешность:ahead']],
  ]) {
    await openScreen(page, formState({ step }));
    assert.deepEqual(await pills(), expected, 'step ' + step);
  }
  await closePage(page);
});

test('Enter, Back and Next send the draft first; the body button sends the draft, then the body, shown at once', async () => {
  const page = await openPage(env.browser, env.server);
  await openScreen(page, formState({ step: 1 }));
  await page.fill('.chars-name', 'Анна');
  await page.fill('.chars-surname', 'Ковальски');
  await page.fill('.chars-story', 'Бывший медик.\nВыросла в Кабуки.');
  await page.press('.chars-surname', 'Enter');
  const draft = 'chars:draft|Анна\nКовальски\nБывший медик.\nВыросла в Кабуки.';
  assert.deepEqual(await sent(page, { clear: true }), [draft, 'chars:next|'], 'the names, then the backstory with its line break');
  await page.press('.chars-story', 'Enter');
  assert.deepEqual(await sent(page, { clear: true }), [draft, 'chars:next|']);

  await page.click('.chars-body >> text=Женское');
  assert.deepEqual(await sent(page, { clear: true }), [draft, 'chars:body|f']);
  assert.deepEqual(await page.$$eval('.chars-body', (nodes) => nodes.map((node) => node.classList.contains('chosen'))), [false, true]);
  await page.click('.chars-body >> text=Мужское');
  assert.deepEqual(await sent(page, { clear: true }), [draft, 'chars:body|m']);

  await page.click('.chars-back');
  assert.deepEqual(await sent(page, { clear: true }), [draft, 'chars:back|']);
  await page.click('.chars-next');
  assert.deepEqual(await sent(page, { clear: true }), [draft, 'chars:next|']);
  await closePage(page);
});

test('the origins stand in four columns with marks and flags; a press marks one at once and sends its code', async () => {
  const page = await openPage(env.browser, env.server);
  await darkBackdrop(page);
  await openScreen(page, formState({ step: 2, origin: '' }));
  assert.equal(await page.textContent('.chars-step-origin .chars-step-title'), 'Откуда вы');
  const origins = await page.$$eval('.chars-origin', (nodes) => nodes.map((node) => [
    node.querySelector('.chars-origin-mark').textContent, node.querySelector('.chars-origin-title').textContent,
    node.querySelector('.chars-flag').getAttribute('src')]));
  assert.equal(origins.length, 14);
  assert.deepEqual(origins[0], ['НС', 'Найт-Сити', 'apps/chars/origins/nightcity.webp']);
  assert.deepEqual(origins.map(([mark]) => mark).join(' '), 'НС НС СК ЮК РТ АЛ БК КЧ МХ ГД ЯП КТ СР ЕС');
  const placed = await boxes(page, '.chars-origin');
  assert.equal(new Set(placed.map((box) => box.left)).size, 4, 'four columns');
  assert.equal(new Set(placed.slice(0, 4).map((box) => box.top)).size, 1);
  assert.notEqual(placed[4].top, placed[0].top);

  await page.click('.chars-origin >> text=Япония');
  assert.deepEqual(await sent(page, { clear: true }), ['chars:origin|japan']);
  assert.deepEqual(await page.$$eval('.chars-origin.chosen', (nodes) => nodes.map((node) => node.dataset.code)), ['japan']);
  await shot(page, 'chars-form-origin');

  // The same list keeps its buttons; another list rebuilds them.
  await page.$eval('.chars-origin', (node) => { node.dataset.kept = 'yes'; });
  await emit(page, 'chars:data', formState({ step: 2, origin: 'eec' }));
  assert.equal(await page.$eval('.chars-origin', (node) => node.dataset.kept), 'yes');
  assert.deepEqual(await page.$$eval('.chars-origin.chosen', (nodes) => nodes.map((node) => node.dataset.code)), ['eec']);
  await emit(page, 'chars:data', formState({ step: 2 }, { origins: ORIGINS.slice(0, 5) }));
  assert.equal(await page.$$eval('.chars-origin', (nodes) => nodes.length), 5);
  assert.equal(await page.$eval('.chars-origin', (node) => node.dataset.kept), undefined);
  await closePage(page);
});

test('a left-button drag on the stage sends the collected turn at most every 50 ms', async () => {
  const page = await openPage(env.browser, env.server);
  await openScreen(page, listState());
  const turns = async () => (await sent(page, { clear: true })).filter((line) => line.startsWith('chars:turn|'));
  await page.mouse.move(960, 500);
  await page.mouse.down();
  await page.mouse.move(970, 500);
  assert.deepEqual(await turns(), ['chars:turn|10.0'], 'the first move goes at once');
  await page.clock.runFor(20);
  await page.mouse.move(975, 510);
  await page.mouse.move(982, 505);
  assert.deepEqual(await turns(), [], 'nothing within 50 ms');
  await page.clock.runFor(29);
  assert.deepEqual(await turns(), []);
  await page.clock.runFor(1);
  assert.deepEqual(await turns(), ['chars:turn|12.0'], 'the sum of the moves 50 ms after the last send');
  await page.mouse.move(930, 505);
  await page.clock.runFor(50);
  assert.deepEqual(await turns(), ['chars:turn|-52.0']);
  await page.mouse.up();
  await page.mouse.move(1200, 505);
  await page.clock.runFor(100);
  assert.deepEqual(await turns(), [], 'the release ends the drag');

  await page.mouse.down({ button: 'right' });
  await page.mouse.move(1300, 505);
  await page.mouse.up({ button: 'right' });
  await page.clock.runFor(100);
  assert.deepEqual(await turns(), [], 'the right button turns nothing');

  // A press on a panel is no drag.
  const [card] = await boxes(page, '.chars-card');
  await page.mouse.move(card.left + 20, card.top + 20);
  await page.mouse.down();
  await page.mouse.move(card.left + 120, card.top + 20);
  await page.mouse.up();
  await page.clock.runFor(100);
  assert.deepEqual(await turns(), []);
  await closePage(page);
});

test('names, stories, origins and statuses with markup are shown as text', async () => {
  const page = await openPage(env.browser, env.server);
  const markup = '<img src=x onerror=alert(1)><b>Анна</b>';
  await openScreen(page, listState({
    status: '<i>ошибка</i>', sel: 0,
    chars: [{ pid: '<u>1</u>', name: markup, origin: '<s>Япония</s>', body: '<em>Ж</em>', look: '<q>своя</q>', story: '<script>x()</script>' }],
  }));
  assert.deepEqual((await cards(page))[0].name, markup);
  assert.equal(await page.textContent('.chars-dossier-name'), markup);
  assert.equal(await page.textContent('.chars-dossier-story'), '<script>x()</script>');
  assert.equal(await page.textContent('.chars-card-origin'), '<s>Япония</s>');
  assert.equal(await page.textContent('.chars-head .chars-status'), '<i>ошибка</i>');
  await emit(page, 'chars:data', formState({ step: 2 }, { origins: [['japan', '<b>Япония</b>']], status: '<i>нет</i>' }));
  assert.equal(await page.textContent('.chars-origin-title'), '<b>Япония</b>');
  assert.equal(await page.$$eval('.chars-app b, .chars-app i, .chars-app u, .chars-app s, .chars-app em, .chars-app q, .chars-app script, .chars-app img:not(.chars-flag)',
    (found) => found.length), 0);
  assert.deepEqual(page.errors, []);
  await closePage(page);
});
