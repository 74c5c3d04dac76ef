// The fuel station: the car's tank, the fuel kinds the station sells, the amount and the price.
// "Заправить" asks the game ("fuel:buy" litres|purse|kind); the server checks it all again and
// answers with "fuel:done" or "fuel:msg". Outside text is shown as text.
(function () {
  'use strict';
  const { element, button, grouped } = window.UI;
  const LOCK_MS = 1500;

  const text = (value) => (value === undefined || value === null ? '' : String(value));
  const number = (value) => (Number.isFinite(Number(value)) ? Number(value) : 0);
  const tenths = (value) => Math.round(value * 10) / 10;
  // "12,5 л": one decimal with a comma.
  const litres = (value) => tenths(value).toFixed(1).replace('.', ',') + ' л';
  const money = (value) => grouped(Math.round(value));

  const root = element('div', 'overlay-app fuel-app');
  const stage = element('div', 'stage');
  const board = element('section', 'fuel-board');

  const head = element('header', 'fuel-head');
  const titles = element('div', 'fuel-titles');
  titles.append(element('h2', 'fuel-title', 'Заправка'));
  const station = element('div', 'fuel-station');
  titles.append(station);
  const wallet = element('div', 'fuel-wallet');
  const cashText = element('span', 'fuel-cash');
  const bankText = element('span', 'fuel-bank');
  wallet.append(cashText, bankText);
  const closeButton = button('fuel-close', 'Закрыть', () => window.UI.close('fuel'));
  head.append(titles, wallet, closeButton);

  const left = element('div', 'fuel-left');
  const carName = element('div', 'fuel-car');
  const plate = element('div', 'fuel-plate');
  const gauge = element('div', 'fuel-gauge');
  const gaugeAfter = element('div', 'fuel-gauge-after');
  const gaugeNow = element('div', 'fuel-gauge-now');
  gauge.append(gaugeAfter, gaugeNow);
  const rows = element('dl', 'fuel-rows');
  const nowValue = element('dd', 'fuel-now');
  const afterValue = element('dd', 'fuel-after');
  const tankValue = element('dd', 'fuel-tank');
  rows.append(element('dt', '', 'Сейчас'), nowValue, element('dt', '', 'После заправки'), afterValue, element('dt', '', 'Объём бака'), tankValue);
  left.append(carName, plate, gauge, rows);

  const right = element('div', 'fuel-right');
  const kindList = element('div', 'fuel-kinds');
  const amountRow = element('div', 'fuel-amount-row');
  const minus = button('fuel-step fuel-minus', '−', () => setAmount(Math.ceil(amount) - 1));
  const amountText = element('div', 'fuel-amount');
  const plus = button('fuel-step fuel-plus', '+', () => setAmount(Math.floor(amount) + 1));
  amountRow.append(minus, amountText, plus);
  const slider = element('input', 'fuel-slider');
  slider.type = 'range';
  slider.min = '0';
  slider.step = '1';
  slider.addEventListener('input', () => {
    const position = Number(slider.value);
    setAmount(position >= Number(slider.max) ? missing() : position);
  });
  const quick = element('div', 'fuel-quick');
  const ten = button('fuel-q10', '10 л', () => setAmount(10));
  const twenty = button('fuel-q20', '20 л', () => setAmount(20));
  const full = button('fuel-full', 'Полный бак', () => setAmount(missing()));
  quick.append(ten, twenty, full);
  right.append(element('div', 'fuel-caption', 'Вид топлива'), kindList, element('div', 'fuel-caption', 'Сколько залить'), amountRow, slider, quick);

  const foot = element('footer', 'fuel-foot');
  const costBox = element('div', 'fuel-cost-box');
  const cost = element('div', 'fuel-cost');
  const perLitre = element('div', 'fuel-per-litre');
  costBox.append(element('div', 'fuel-caption', 'К оплате'), cost, perLitre);
  const purses = element('div', 'fuel-purses');
  const cashButton = button('fuel-purse', 'Наличные', () => choosePurse('cash'));
  cashButton.dataset.purse = 'cash';
  const bankButton = button('fuel-purse', 'Карта', () => choosePurse('bank'));
  bankButton.dataset.purse = 'bank';
  purses.append(cashButton, bankButton);
  const buy = button('fuel-buy', 'Заправить', () => request());
  foot.append(costBox, purses, buy);

  const message = element('div', 'fuel-msg');
  const body = element('div', 'fuel-body');
  body.append(left, right);
  board.append(head, body, foot, message);
  stage.append(board);
  root.append(stage);
  document.body.append(root);

  const api = () => window.vantorel;
  let data = { kinds: [] };
  let kind = '';
  let purse = 'bank';
  let amount = 0;
  let lockedUntil = 0;
  let unlockTimer = null;

  const current = () => (data.tank * data.percent) / 100;
  // What the tank still takes, to a tenth of a litre.
  const missing = () => Math.max(0, tenths(data.tank - current()));
  const chosenKind = () => data.kinds.find((entry) => entry.id === kind);
  const price = () => (chosenKind() ? chosenKind().price : 0);
  const costOf = (value) => Math.ceil(value * price() - 1e-9);

  function setAmount(value) {
    amount = Math.min(missing(), Math.max(0, tenths(value)));
    draw();
  }

  function choosePurse(value) {
    purse = value;
    draw();
  }

  function request() {
    if (buy.disabled) return;
    lockedUntil = Date.now() + LOCK_MS;
    clearTimeout(unlockTimer);
    unlockTimer = setTimeout(draw, LOCK_MS);
    api().send('fuel:buy', tenths(amount).toFixed(1) + '|' + purse + '|' + kind);
    draw();
  }

  function drawKinds() {
    kindList.replaceChildren(...data.kinds.map((entry) => {
      const node = button('fuel-kind' + (entry.id === kind ? ' active' : ''), undefined, () => {
        kind = entry.id;
        draw();
      });
      node.dataset.kind = entry.id;
      node.disabled = entry.id !== data.need;
      node.append(element('span', 'fuel-kind-name', entry.name), element('span', 'fuel-kind-price', '€$ ' + entry.price + ' за литр'));
      if (entry.note) node.append(element('span', 'fuel-kind-note', entry.note));
      if (node.disabled) node.append(element('span', 'fuel-kind-off', 'Не подходит для этой машины'));
      return node;
    }));
  }

  function buyLabel(short) {
    if (missing() <= 0) return 'Бак полон';
    if (short) return 'Недостаточно денег';
    return 'Заправить';
  }

  function draw() {
    station.textContent = data.station;
    cashText.textContent = 'Наличные: €$ ' + money(data.cash);
    bankText.textContent = 'На счёте: €$ ' + money(data.bank);
    wallet.hidden = !data.hasMoney;
    carName.textContent = data.car || 'Машина';
    plate.textContent = data.plate;
    plate.hidden = !data.plate;
    const tank = data.tank > 0 ? data.tank : 1;
    gaugeNow.style.width = Math.min(100, (current() / tank) * 100) + '%';
    gaugeAfter.style.width = Math.min(100, ((current() + amount) / tank) * 100) + '%';
    nowValue.textContent = litres(current()) + ', ' + tenths(data.percent).toString().replace('.', ',') + '%';
    afterValue.textContent = litres(current() + amount);
    tankValue.textContent = litres(data.tank);
    drawKinds();
    const top = Math.ceil(missing());
    slider.max = String(top);
    slider.value = String(amount >= missing() ? top : Math.floor(amount));
    slider.disabled = top === 0;
    amountText.textContent = litres(amount);
    minus.disabled = amount <= 0;
    plus.disabled = amount >= missing();
    ten.disabled = 10 > missing();
    twenty.disabled = 20 > missing();
    full.disabled = missing() <= 0;
    const due = costOf(amount);
    cost.textContent = '€$ ' + money(due);
    perLitre.textContent = chosenKind() ? '€$ ' + price() + ' за литр' : '';
    for (const node of [cashButton, bankButton]) node.classList.toggle('active', node.dataset.purse === purse);
    const short = data.hasMoney && due > (purse === 'cash' ? data.cash : data.bank);
    buy.textContent = buyLabel(short);
    buy.disabled = missing() <= 0 || short || amount <= 0 || !chosenKind() || Date.now() < lockedUntil;
  }

  function say(textValue, ok) {
    message.textContent = textValue;
    message.hidden = !textValue;
    message.classList.toggle('ok', ok);
  }

  function takeMoney(given) {
    if (given.cash === undefined || given.bank === undefined) return;
    data.hasMoney = true;
    data.cash = number(given.cash);
    data.bank = number(given.bank);
  }

  // The game's window, read once into the page's own shape.
  function take(raw) {
    const given = raw && typeof raw === 'object' ? raw : {};
    data = {
      station: text(given.station), car: text(given.car), plate: text(given.plate),
      percent: Math.min(100, Math.max(0, number(given.percent))), tank: Math.max(0, number(given.tank)), need: text(given.need),
      kinds: (Array.isArray(given.kinds) ? given.kinds : []).filter((entry) => entry && typeof entry === 'object')
        .map((entry) => ({ id: text(entry.id), name: text(entry.name), price: number(entry.price), note: text(entry.note) })),
      hasMoney: false, cash: 0, bank: 0,
    };
    takeMoney(given);
    kind = data.kinds.some((entry) => entry.id === data.need) ? data.need : '';
    purse = 'bank';
    amount = 0;
    lockedUntil = 0;
    say('', false);
    draw();
  }

  window.UI.register('fuel', {
    root,
    onOpen: take,
    onClose(silent) {
      clearTimeout(unlockTimer);
      if (!silent) api().send('fuel:close', '');
    },
  });

  document.addEventListener('keydown', (event) => {
    if (window.UI.isOpen('fuel') && event.key === 'Escape') window.UI.close('fuel');
  });
  api().on('fuel:open', (raw) => window.UI.open('fuel', raw));
  api().on('fuel:done', (raw) => {
    if (!window.UI.isOpen('fuel') || !raw || typeof raw !== 'object') return;
    data.percent = Math.min(100, Math.max(0, number(raw.percent)));
    takeMoney(raw);
    amount = 0;
    draw();
    say('Заправлено ' + litres(number(raw.liters)) + ' за €$ ' + money(number(raw.cost)), true);
  });
  api().on('fuel:msg', (raw) => {
    if (window.UI.isOpen('fuel')) say(text(raw && typeof raw === 'object' ? raw.text : raw), false);
  });
  api().on('fuel:close', () => window.UI.close('fuel', true));
})();
