// The dealership: the catalog at the left (by category, or every model whose name or maker holds
// the search), the chosen model's card and the wallet at the right, and the free middle where a
// drag turns the preview car and the wheel moves it. Outside text is shown as text.
(function () {
  'use strict';
  const { element, button, field, grouped } = window.UI;
  const TURN_EVERY_MS = 40;
  const BARS = [['speed', 'Скорость', 'speedText'], ['accel', 'Ускорение', 'accelText'], ['braking', 'Торможение', ''], ['handling', 'Управление', '']];

  const text = (value) => (value === undefined || value === null ? '' : String(value));
  const number = (value) => (Number.isFinite(Number(value)) ? Number(value) : 0);
  const list = (value) => (Array.isArray(value) ? value : []);
  const money = (value) => '€$ ' + grouped(value);

  const root = element('div', 'overlay-app modal-app dealer-app');
  const stage = element('div', 'stage');
  const drag = element('div', 'dealer-drag');
  const side = element('aside', 'dealer-list');
  const caption = element('div', 'dealer-caption', 'Автосалон');
  const heading = element('h2', 'dealer-heading', 'Чартер-Хилл');
  const tabs = element('nav', 'dealer-tabs');
  const search = field('modal-field dealer-search', 40, 'Поиск по названию');
  const columns = element('div', 'dealer-columns');
  const count = element('span', 'dealer-count');
  columns.append(count, element('span', 'dealer-price-head', 'Цена'));
  const rows = element('div', 'dealer-rows');
  const leave = button('modal-button dealer-leave', 'Выйти из салона', () => window.UI.close('dealer'));
  side.append(caption, heading, tabs, search, columns, rows, leave);
  const hint = element('div', 'dealer-hint', 'Зажмите и ведите мышью, чтобы повернуть машину');
  const sheet = element('aside', 'dealer-sheet');
  const wallet = element('div', 'dealer-wallet');
  const cashLine = element('div', 'dealer-purse');
  const bankLine = element('div', 'dealer-purse');
  wallet.append(cashLine, bankLine);
  const card = element('section', 'dealer-card');
  sheet.append(wallet, card);
  stage.append(drag, side, hint, sheet);
  root.append(stage);
  document.body.append(root);

  const api = () => window.vantorel;
  let data = { cash: 0, bank: 0, cats: [], colors: [], cars: [] };
  let category = '';
  let chosen = null;
  let color = '';

  const send = (event, payload) => {
    if (window.UI.isOpen('dealer')) api().send(event, payload);
  };
  const catName = (key) => {
    const found = data.cats.find((cat) => cat[0] === key);
    return found ? found[1] : key;
  };

  // With a search, every car whose name or maker holds it; else the category's cars.
  function listed() {
    const needle = search.value.trim().toLowerCase();
    if (needle) return data.cars.filter((car) => (car.name + '\n' + car.maker).toLowerCase().includes(needle));
    return data.cars.filter((car) => car.cat === category);
  }

  function choose(car) {
    chosen = car;
    color = '';
    if (car) send('dealer:select', car.rec + '|');
    draw();
  }

  function purse(line, label, value) {
    line.replaceChildren(element('span', 'dealer-purse-label', label), element('span', 'dealer-purse-value', money(value)));
  }

  function drawTabs() {
    if (data.cats.length < 2) {
      tabs.replaceChildren();
      return;
    }
    tabs.replaceChildren(...data.cats.map(([key, name]) => {
      const tab = button('dealer-tab' + (key === category && !search.value.trim() ? ' active' : ''), name, () => {
        category = key;
        search.value = '';
        choose(listed()[0] || null);
      });
      tab.dataset.cat = key;
      return tab;
    }));
  }

  function row(car) {
    const node = button('dealer-row' + (car === chosen ? ' active' : ''), undefined, () => choose(car));
    node.classList.toggle('dim', car.price > data.cash && car.price > data.bank);
    const names = element('span', 'dealer-row-names');
    names.append(element('span', 'dealer-row-name', car.name),
      element('span', 'dealer-row-sub', [car.maker, car.speedText].filter(Boolean).join(' · ')));
    node.append(names, element('span', 'dealer-row-price', money(car.price)));
    return node;
  }

  function drawRows() {
    const shown = listed();
    count.textContent = 'Моделей: ' + shown.length;
    if (!shown.length) {
      rows.replaceChildren(element('div', 'dealer-empty', data.cars.length ? 'Ничего не найдено' : 'Каталог загружается'));
      return;
    }
    rows.replaceChildren(...shown.map(row));
  }

  function bar(rating, label, value) {
    const node = element('div', 'dealer-bar');
    const fill = element('span', 'dealer-bar-fill');
    fill.style.width = Math.max(5, Math.min(100, rating * 100)) + '%';
    const track = element('span', 'dealer-bar-track');
    track.append(fill);
    node.append(element('span', 'dealer-bar-label', label), element('span', 'dealer-bar-value', value), track);
    return node;
  }

  function paintRow(car) {
    const node = element('div', 'dealer-paint');
    node.append(element('div', 'dealer-paint-caption', 'Цвет кузова'));
    if (!car.paint) {
      node.append(element('div', 'dealer-paint-name', 'Заводская окраска, перекраска для модели недоступна'));
      return node;
    }
    const swatches = element('div', 'dealer-swatches');
    for (const [rgb, name] of data.colors) {
      const swatch = button('dealer-swatch' + (rgb === color ? ' active' : ''), undefined, () => {
        color = color === rgb ? '' : rgb;
        send('dealer:select', car.rec + '|' + color);
        draw();
      });
      swatch.title = name;
      swatch.style.background = 'rgb(' + rgb + ')';
      swatches.append(swatch);
    }
    const named = data.colors.find((entry) => entry[0] === color);
    node.append(swatches, element('div', 'dealer-paint-name', named ? named[1] : 'Заводской'));
    return node;
  }

  function afford(price) {
    if (data.cash >= price) return ['Хватает наличных', false];
    if (data.bank >= price) return ['Хватает на карте, наличных не хватает ' + money(price - data.cash), false];
    return ['Не хватает ' + money(price - Math.max(data.cash, data.bank)), true];
  }

  function drawCard() {
    const car = chosen;
    if (!car) {
      card.replaceChildren(element('div', 'dealer-none', 'Выберите машину в списке'));
      return;
    }
    const line = [car.maker, catName(car.cat), car.layout, car.years].filter(Boolean).join(' · ');
    const bars = element('div', 'dealer-bars');
    bars.append(...BARS.map(([key, label, textKey]) => bar(car[key], label, textKey ? car[textKey] : '')));
    const [affordText, short] = afford(car.price);
    const buttons = element('div', 'dealer-buttons');
    const cash = button('modal-button accent dealer-cash', 'Наличными', () => send('dealer:buy', car.rec + '|cash|' + (car.paint ? color : '')));
    cash.disabled = data.cash < car.price;
    const bank = button('modal-button dealer-bank', 'Картой', () => send('dealer:buy', car.rec + '|bank|' + (car.paint ? color : '')));
    bank.disabled = data.bank < car.price;
    const trial = button('modal-button dealer-test', 'Тест-драйв 60 с', () => send('dealer:test', car.rec));
    buttons.append(cash, bank, trial);
    const cost = element('div', 'dealer-cost');
    cost.append(element('span', 'dealer-cost-label', 'Стоимость'), element('span', 'dealer-cost-value', money(car.price)));
    card.replaceChildren(element('div', 'dealer-card-line', line), element('h3', 'dealer-card-name', car.name), bars,
      paintRow(car), cost, element('div', 'dealer-afford' + (short ? ' warn' : ''), affordText), buttons);
  }

  function draw() {
    purse(cashLine, 'Наличные', data.cash);
    purse(bankLine, 'На счёте', data.bank);
    drawTabs();
    drawRows();
    drawCard();
  }

  // The game's catalog, read once into the page's own shape.
  function take(raw) {
    const given = raw && typeof raw === 'object' ? raw : {};
    data = {
      cash: number(given.cash),
      bank: number(given.bank),
      cats: list(given.cats).filter(Array.isArray).map((cat) => [text(cat[0]), text(cat[1])]),
      colors: list(given.colors).filter(Array.isArray).map((entry) => [text(entry[0]), text(entry[1])]),
      cars: list(given.cars).filter((car) => car && typeof car === 'object').map((car) => ({
        rec: text(car.rec), name: text(car.name), price: number(car.price), cat: text(car.cat), maker: text(car.maker),
        layout: text(car.layout), years: text(car.years), paint: car.paint === true, speed: number(car.speed),
        accel: number(car.accel), handling: number(car.handling), braking: number(car.braking),
        speedText: text(car.speedText), accelText: text(car.accelText),
      })),
    };
  }

  // Dragging holds the car and turns it by the gathered horizontal moves, at most every 40 ms.
  let dragging = false;
  let gathered = 0;
  let lastX = 0;
  let lastTurn = -Infinity;
  function flush() {
    if (Math.abs(gathered) <= 0.01) return;
    send('dealer:turn', (gathered * 0.5).toFixed(2));
    gathered = 0;
    lastTurn = Date.now();
  }
  drag.addEventListener('pointerdown', (event) => {
    dragging = true;
    gathered = 0;
    lastX = event.clientX;
    if (drag.setPointerCapture) drag.setPointerCapture(event.pointerId);
    send('dealer:hold', '1');
  });
  drag.addEventListener('pointermove', (event) => {
    if (!dragging) return;
    gathered += event.clientX - lastX;
    lastX = event.clientX;
    if (Date.now() - lastTurn >= TURN_EVERY_MS) flush();
  });
  const release = () => {
    if (!dragging) return;
    dragging = false;
    flush();
    send('dealer:hold', '0');
  };
  drag.addEventListener('pointerup', release);
  drag.addEventListener('pointercancel', release);
  drag.addEventListener('wheel', (event) => {
    event.preventDefault();
    if (event.deltaY !== 0) send('dealer:zoom', event.deltaY > 0 ? '1' : '-1');
  }, { passive: false });

  search.addEventListener('input', () => {
    const shown = listed();
    if (shown.includes(chosen)) draw();
    else choose(shown[0] || null);
  });

  window.UI.register('dealer', {
    root,
    onOpen(raw) {
      take(raw);
      search.value = '';
      color = '';
      if (!data.cats.some((cat) => cat[0] === category)) category = data.cats.length ? data.cats[0][0] : '';
      if (!category && data.cars.length) category = data.cars[0].cat;
      dragging = false;
      choose(listed()[0] || null);
    },
    onClose(silent) {
      release();
      if (!silent) api().send('dealer:close', '');
    },
  });

  document.addEventListener('keydown', (event) => {
    if (!window.UI.isOpen('dealer') || event.key !== 'Escape') return;
    if (search.value) {
      search.value = '';
      search.dispatchEvent(new Event('input'));
      return;
    }
    window.UI.close('dealer');
  });
  api().on('dealer:open', (raw) => window.UI.open('dealer', raw));
  api().on('dealer:wallet', (raw) => {
    if (!window.UI.isOpen('dealer') || !raw || typeof raw !== 'object') return;
    data.cash = number(raw.cash);
    data.bank = number(raw.bank);
    draw();
  });
  api().on('dealer:close', () => window.UI.close('dealer', true));
})();
