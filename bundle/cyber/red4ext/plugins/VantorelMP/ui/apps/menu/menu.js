// The numbered menu: the page face of the small menus of the housing, the garage and the car
// lock. The owner named in "menu:open" answers the picks ("<owner>:pick" with the item's index)
// and the close ("<owner>:close"). Outside text is shown as text, never as markup.
(function () {
  'use strict';
  const { element } = window.UI;
  const CAPTIONS = { housing: 'Жильё', garage: 'Гараж', car: 'Машина' };
  // A main part ending in ": " and one of these keeps the ending apart, as a side part.
  const SIDE_ENDING = /^(.*): (включено|выключено|удаление образа|переодеться|(?:наличные|банк).*)$/s;
  const WARNING = /^(Точно|Съехать)/;
  const NUMBERED = 9;

  // An item text as its main and side parts.
  function splitItem(text) {
    const at = text.indexOf(' · ');
    let main = at < 0 ? text : text.slice(0, at);
    let side = at < 0 ? '' : text.slice(at + 3);
    const ending = side ? null : SIDE_ENDING.exec(main);
    if (ending) {
      main = ending[1];
      side = ending[2];
    }
    return { main, side, warning: WARNING.test(main) };
  }

  const texts = (list) => (Array.isArray(list) ? list.map((item) => String(item)) : []);

  const root = element('div', 'overlay-app menu-app');
  const stage = element('div', 'stage');
  const box = element('section', 'menu-box cut');
  const caption = element('div', 'menu-caption');
  const title = element('h2', 'menu-title');
  const tech = element('div', 'menu-tech');
  const lines = element('div', 'menu-lines');
  const list = element('ol', 'menu-items');
  const closeButton = element('button', 'btn red menu-close', 'Закрыть');
  closeButton.type = 'button';
  box.append(caption, title, tech, lines, list, closeButton);
  stage.append(box);
  root.append(stage);
  document.body.append(root);

  const api = () => window.vantorel;
  let owner = '';

  function showItems(items) {
    list.replaceChildren();
    texts(items).forEach((text, index) => {
      const parts = splitItem(text);
      const row = element('li', 'menu-item' + (parts.warning ? ' warning' : ''));
      row.append(element('span', 'menu-number', index < NUMBERED ? String(index + 1) : ''));
      row.append(element('span', 'menu-main', parts.main));
      if (parts.side) row.append(element('span', 'menu-side', parts.side));
      row.addEventListener('click', () => pick(index));
      list.append(row);
    });
  }

  function showHead(data) {
    const name = Object.prototype.hasOwnProperty.call(CAPTIONS, owner) ? CAPTIONS[owner] : '';
    caption.textContent = name;
    caption.hidden = !name;
    title.textContent = data.title === undefined ? '' : String(data.title);
    tech.textContent = data.tech === undefined ? '' : String(data.tech);
    tech.hidden = !tech.textContent;
    lines.replaceChildren(...texts(data.lines).map((line) => element('div', 'menu-line', line)));
    lines.hidden = lines.childElementCount === 0;
  }

  function pick(index) {
    if (!window.UI.isOpen('menu') || index >= list.childElementCount) return;
    api().send(owner + ':pick', String(index));
  }

  const app = {
    root,
    onOpen(data) {
      const menu = data && typeof data === 'object' ? data : {};
      owner = menu.owner === undefined ? '' : String(menu.owner);
      showHead(menu);
      showItems(menu.items);
    },
    onClose(silent) {
      if (!silent) api().send(owner + ':close', '');
    },
  };
  window.UI.register('menu', app);

  closeButton.addEventListener('click', () => window.UI.close('menu'));
  document.addEventListener('keydown', (event) => {
    if (!window.UI.isOpen('menu')) return;
    if (event.key === 'Escape') {
      window.UI.close('menu');
      return;
    }
    if (/^[1-9]$/.test(event.key)) pick(Number(event.key) - 1);
  });
  api().on('menu:open', (data) => window.UI.open('menu', data));
  api().on('menu:items', (data) => {
    if (!window.UI.isOpen('menu') || !data || String(data.owner) !== owner) return;
    showItems(data.items);
  });
  api().on('menu:close', (data) => {
    const from = data && typeof data === 'object' && data.owner !== undefined ? String(data.owner) : '';
    if (!from || from === owner) window.UI.close('menu', true);
  });
})();
