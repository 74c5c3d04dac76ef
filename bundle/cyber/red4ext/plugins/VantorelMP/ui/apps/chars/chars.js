// The character screen: the account's characters as cards (choose, play, delete, a free slot
// opens the creation form), the dossier of the chosen one, and the first two steps of the
// creation form (name, surname, body and backstory; the origin). The game owns every rule and
// answers each press with "chars:data"; the page only mirrors a press at once so that the
// screen does not wait for the game. A drag on the free stage turns the figure ("chars:turn").
// Texts from the game are shown as text, never as markup.
(function () {
  'use strict';
  const { element, button } = window.UI;
  const TURN_EVERY_MS = 50;
  const COLUMNS = 3;
  const STEPS = ['Имя', 'Происхождение', 'Внешность'];
  const TURN_HINT = 'Зажмите левую кнопку мыши и ведите, чтобы повернуть персонажа';
  const MARKS = {
    nightcity: 'НС', nusa: 'НС', norcal: 'СК', socal: 'ЮК', texas: 'РТ', aldecaldo: 'АЛ', bakker: 'БК',
    nomads: 'КЧ', mexico: 'МХ', haiti: 'ГД', japan: 'ЯП', china: 'КТ', ussr: 'СР', eec: 'ЕС',
  };

  // Our own icon markup; no outside text goes through it.
  function withIcon(node, icon, before) {
    node.insertAdjacentHTML(before ? 'afterbegin' : 'beforeend', window.ph(icon, 'chars-icon'));
    return node;
  }

  function brand() {
    const node = element('div', 'chars-brand');
    node.append(element('span', 'chars-brand-name', 'Vantorel'), element('span', 'chars-brand-sub', 'Vovezazid ER'));
    return node;
  }

  function flagImage(code) {
    const image = element('img', 'chars-flag');
    image.alt = '';
    image.dataset.drop = '';
    image.src = 'apps/chars/origins/' + encodeURIComponent(code) + '.webp';
    return image;
  }

  function field(labelText, control) {
    const node = element('label', 'chars-field');
    node.append(element('span', 'chars-label', labelText), control);
    return node;
  }

  function textInput(className, maxLength, tag) {
    const node = element(tag || 'input', className);
    if (!tag) node.type = 'text';
    node.maxLength = maxLength;
    node.spellcheck = false;
    return node;
  }

  // --- The state from the game, read defensively ------------------------------------------

  const text = (value) => (value === undefined || value === null ? '' : String(value));
  const integer = (value, fallback) => (Number.isInteger(value) ? value : fallback);

  function readCharacter(entry) {
    const record = entry && typeof entry === 'object' ? entry : {};
    return {
      pid: text(record.pid), name: text(record.name), origin: text(record.origin),
      body: text(record.body), look: text(record.look), story: text(record.story),
    };
  }

  function readForm(entry) {
    const form = entry && typeof entry === 'object' ? entry : {};
    return {
      open: form.open === true, step: Math.max(1, integer(form.step, 1)), name: text(form.name),
      surname: text(form.surname), female: form.female === true, story: text(form.story), origin: text(form.origin),
    };
  }

  function read(data) {
    const state = data && typeof data === 'object' ? data : {};
    const origins = Array.isArray(state.origins)
      ? state.origins.filter((pair) => Array.isArray(pair) && pair.length >= 2).map(([code, title]) => [text(code), text(title)])
      : [];
    const empty = Array.isArray(state.empty) ? state.empty.map(text) : [];
    return {
      max: integer(state.max, 0), loaded: state.loaded === true, sel: integer(state.sel, 0), confirm: state.confirm === true,
      status: text(state.status), neutral: state.neutral === true,
      chars: Array.isArray(state.chars) ? state.chars.map(readCharacter) : [],
      form: readForm(state.form), origins, hint: text(state.hint), rules: text(state.rules), empty,
    };
  }

  // --- The elements -------------------------------------------------------------------------

  const root = element('div', 'overlay-app chars-app');
  const stage = element('div', 'stage');
  const turnZone = element('div', 'chars-turn');

  const list = element('section', 'chars-list');
  const head = element('header', 'chars-head chars-panel');
  const status = element('div', 'chars-status');
  head.append(brand(), element('h1', 'chars-heading', 'Выберите персонажа'), status);
  const dossier = element('aside', 'chars-dossier chars-panel');
  const dossierName = element('div', 'chars-dossier-name');
  const dossierLook = element('div', 'chars-dossier-look');
  const dossierStory = element('p', 'chars-dossier-story');
  dossier.append(element('h2', 'chars-panel-title', 'Досье'), dossierName, dossierLook, dossierStory);
  const rules = element('aside', 'chars-rules chars-panel');
  const rulesText = element('p', 'chars-rules-text');
  rules.append(element('h2', 'chars-panel-title', 'Правила города'), rulesText);
  const cards = element('div', 'chars-cards');
  const links = element('nav', 'chars-links');
  links.append(
    button('chars-link chars-rules-link', 'Правила города', () => { rules.hidden = !rules.hidden; }),
    button('chars-link chars-quit', 'Выйти', () => api().send('chars:quit', '')));
  const bottom = element('div', 'chars-bottom');
  bottom.append(element('div', 'chars-hint', TURN_HINT), cards, links);
  list.append(head, dossier, rules, bottom);

  const formView = element('section', 'chars-form-view');
  const form = element('div', 'chars-form chars-side');
  const pills = element('ol', 'chars-pills');
  const pillNodes = STEPS.map((name, index) => {
    const pill = element('li', 'chars-pill');
    pill.append(element('span', 'chars-pill-number', String(index + 1)), element('span', 'chars-pill-name', name));
    return pill;
  });
  pills.append(...pillNodes);
  const nameInput = textInput('chars-input chars-name', 20);
  const surnameInput = textInput('chars-input chars-surname', 20);
  const storyInput = textInput('chars-input chars-story', 200, 'textarea');
  storyInput.placeholder = 'Кем был ваш персонаж до этого дня';
  const maleButton = button('chars-body', 'Мужское', () => pickBody(false));
  const femaleButton = button('chars-body', 'Женское', () => pickBody(true));
  const bodies = element('div', 'chars-bodies');
  bodies.append(maleButton, femaleButton);
  const bodyField = element('div', 'chars-field');
  bodyField.append(element('span', 'chars-label', 'Тип тела'), bodies);
  const stepName = element('div', 'chars-step chars-step-name');
  stepName.append(field('Имя', nameInput), field('Фамилия', surnameInput), bodyField,
    field('Предыстория (необязательно)', storyInput));
  const originGrid = element('div', 'chars-origins');
  const stepOrigin = element('div', 'chars-step chars-step-origin');
  stepOrigin.append(element('h2', 'chars-step-title', 'Откуда вы'), originGrid);
  const formStatus = element('div', 'chars-status');
  const backButton = withIcon(button('chars-back', 'Назад', back), 'caretl', true);
  const nextLabel = element('span', 'chars-next-label');
  const nextButton = withIcon(button('chars-next', undefined, next), 'caretr');
  nextButton.prepend(nextLabel);
  const actions = element('div', 'chars-actions');
  actions.append(backButton, nextButton);
  const formRules = element('div', 'chars-form-rules');
  const formRulesText = element('p', 'chars-rules-text');
  formRules.append(element('h2', 'chars-panel-title', 'Правила города'), formRulesText);
  form.append(brand(), element('h1', 'chars-heading', 'Создание персонажа'), pills, stepName, stepOrigin, formStatus,
    actions, formRules);

  formView.append(form, element('div', 'chars-hint chars-form-hint', TURN_HINT));
  stage.append(turnZone, list, formView);
  root.append(stage);
  document.body.append(root);

  const api = () => window.vantorel;
  let state = read({});
  let viewKey = '';
  let originsShown = '';

  // --- The list view ------------------------------------------------------------------------

  function showStatus(node) {
    node.textContent = state.status;
    node.classList.toggle('error', state.status !== '' && !state.neutral);
  }

  const originCode = (title) => {
    const pair = state.origins.find(([, name]) => name === title);
    return pair ? pair[0] : '';
  };

  function cardCount() {
    return state.max > 0 ? state.max : state.chars.length;
  }

  function emptyCard(index) {
    const card = button('chars-card empty', undefined, () => api().send('chars:pick', String(index)));
    withIcon(card, 'plus', true);
    card.append(element('div', 'chars-card-name', 'Новый персонаж'), element('div', 'chars-card-line', 'Свободный слот'));
    return card;
  }

  function row(label, ...content) {
    const node = element('div', 'chars-card-row');
    node.append(element('span', 'chars-card-key', label), ...content);
    return node;
  }

  function characterCard(character, index) {
    const chosen = index === state.sel;
    const armed = chosen && state.confirm;
    const card = element('div', 'chars-card' + (chosen ? ' chosen' : ''));
    card.addEventListener('click', () => choose(index));
    const top = element('div', 'chars-card-top');
    top.append(element('span', 'chars-card-number', String(index + 1).padStart(2, '0')),
      element('span', 'chars-card-id', 'ID ' + character.pid));
    const origin = element('span', 'chars-card-value');
    const code = originCode(character.origin);
    if (code) origin.append(flagImage(code));
    origin.append(element('span', 'chars-card-origin', character.origin));
    const play = button('chars-play', 'Играть', (event) => {
      event.stopPropagation();
      api().send('chars:play', String(index));
    });
    const remove = button('chars-delete' + (armed ? ' armed' : ''), armed ? 'Точно удалить?' : undefined, (event) => {
      event.stopPropagation();
      api().send('chars:delete', String(index));
    });
    if (!armed) {
      withIcon(remove, 'trash');
      remove.setAttribute('aria-label', 'Удалить персонажа');
      remove.title = 'Удалить персонажа';
    }
    const buttons = element('div', 'chars-card-buttons');
    buttons.append(play, remove);
    card.append(top, element('div', 'chars-card-name', character.name), row('Откуда', origin),
      row('Тело', element('span', 'chars-card-value', character.body)), buttons);
    return card;
  }

  function showCards() {
    const count = cardCount();
    cards.style.setProperty('--columns', String(Math.max(1, Math.min(COLUMNS, count))));
    const nodes = [];
    for (let index = 0; index < count; index += 1) {
      const character = state.chars[index];
      nodes.push(character ? characterCard(character, index) : emptyCard(index));
    }
    cards.replaceChildren(...nodes);
  }

  function showDossier() {
    const character = state.chars[state.sel];
    const [title, line, body] = [0, 1, 2].map((index) => state.empty[index] || '');
    dossier.hidden = !character && state.chars.length > 0;
    dossierName.textContent = character ? character.name : title;
    dossierLook.textContent = character ? 'Внешность: ' + character.look : line;
    dossierStory.textContent = character ? character.story : body;
  }

  function showList() {
    showStatus(status);
    cards.hidden = !state.loaded;
    dossier.hidden = !state.loaded;
    rulesText.textContent = state.rules;
    if (!state.loaded) return;
    showCards();
    showDossier();
  }

  // A press on another character (or on the chosen one to disarm its delete) shows at once.
  function choose(index) {
    if (index === state.sel && !state.confirm) return;
    state.sel = index;
    state.confirm = false;
    showCards();
    showDossier();
    api().send('chars:pick', String(index));
  }

  // --- The form view ------------------------------------------------------------------------

  // The names on the first two lines; the backstory keeps its own line breaks after them.
  function sendDraft() {
    api().send('chars:draft', nameInput.value + '\n' + surnameInput.value + '\n' + storyInput.value);
  }

  function back() {
    sendDraft();
    api().send('chars:back', '');
  }

  function next() {
    sendDraft();
    api().send('chars:next', '');
  }

  function pickBody(female) {
    state.form.female = female;
    showBody();
    sendDraft();
    api().send('chars:body', female ? 'f' : 'm');
  }

  function pickOrigin(code) {
    state.form.origin = code;
    showOriginChoice();
    api().send('chars:origin', code);
  }

  function showBody() {
    maleButton.classList.toggle('chosen', !state.form.female);
    femaleButton.classList.toggle('chosen', state.form.female);
  }

  function originButton([code, title]) {
    const node = button('chars-origin', undefined, () => pickOrigin(code));
    node.dataset.code = code;
    node.append(element('span', 'chars-origin-mark', MARKS[code] || ''), flagImage(code),
      element('span', 'chars-origin-title', title));
    return node;
  }

  function showOrigins() {
    const shown = JSON.stringify(state.origins);
    if (shown !== originsShown) {
      originsShown = shown;
      originGrid.replaceChildren(...state.origins.map(originButton));
    }
    showOriginChoice();
  }

  function showOriginChoice() {
    for (const node of originGrid.children) node.classList.toggle('chosen', node.dataset.code === state.form.origin);
  }

  function showPills(step) {
    pillNodes.forEach((pill, index) => {
      pill.classList.toggle('done', index + 1 < step);
      pill.classList.toggle('current', index + 1 === step);
      pill.classList.toggle('ahead', index + 1 > step);
    });
  }

  function refillInputs(step) {
    nameInput.value = state.form.name;
    surnameInput.value = state.form.surname;
    storyInput.value = state.form.story;
    if (step === 1) nameInput.focus();
  }

  function showForm(keyChanged) {
    const step = state.form.step;
    showPills(step);
    if (keyChanged) refillInputs(step);
    stepName.hidden = step !== 1;
    stepOrigin.hidden = step !== 2;
    showBody();
    showOrigins();
    showStatus(formStatus);
    nextLabel.textContent = step === 1 ? 'Далее' : 'Продолжить';
    formRulesText.textContent = state.hint;
  }

  for (const input of [nameInput, surnameInput, storyInput]) {
    input.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' || event.isComposing) return;
      event.preventDefault();
      next();
    });
  }

  // --- Drawing ------------------------------------------------------------------------------

  function apply(data) {
    state = read(data);
    const formOpen = state.form.open;
    const key = formOpen ? 'form' + state.form.step : 'list';
    const keyChanged = key !== viewKey;
    viewKey = key;
    list.hidden = formOpen;
    formView.hidden = !formOpen;
    if (formOpen) showForm(keyChanged);
    else showList();
  }

  // --- Turning the figure -------------------------------------------------------------------

  const turn = { dragging: false, lastX: 0, pending: 0, sentAt: -Infinity, timer: null };

  function flushTurn() {
    turn.timer = null;
    const degrees = Math.round(turn.pending * 10) / 10;
    if (degrees === 0) return;
    turn.pending -= degrees;
    turn.sentAt = performance.now();
    api().send('chars:turn', degrees.toFixed(1));
  }

  function stopTurn() {
    turn.dragging = false;
  }

  // A closed screen turns nothing: what was collected but not yet sent is dropped.
  function endTurn() {
    stopTurn();
    clearTimeout(turn.timer);
    turn.timer = null;
    turn.pending = 0;
  }

  turnZone.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    turn.dragging = true;
    turn.lastX = event.clientX;
  });
  window.addEventListener('mousemove', (event) => {
    if (!turn.dragging) return;
    turn.pending += event.clientX - turn.lastX;
    turn.lastX = event.clientX;
    if (turn.timer !== null) return;
    const wait = turn.sentAt + TURN_EVERY_MS - performance.now();
    if (wait <= 0) flushTurn();
    else turn.timer = setTimeout(flushTurn, wait);
  });
  window.addEventListener('mouseup', (event) => {
    if (event.button === 0) stopTurn();
  });

  // --- The app ------------------------------------------------------------------------------

  const app = {
    root,
    onOpen(data) {
      viewKey = '';
      rules.hidden = true;
      apply(data);
      api().send('chars:shown', '');
    },
    onClose() {
      endTurn();
    },
  };
  window.UI.register('chars', app);
  api().on('chars:open', (data) => window.UI.open('chars', data));
  api().on('chars:data', (data) => {
    if (window.UI.isOpen('chars')) apply(data);
  });
  api().on('chars:close', () => window.UI.close('chars', true));
})();
