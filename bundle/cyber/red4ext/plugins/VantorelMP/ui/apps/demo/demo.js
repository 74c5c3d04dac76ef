// The test window: F7 (the game's "demo:toggle") opens and closes it; a message goes to the
// game and comes back as "demo:echo". Outside text is shown as text, never as markup.
(function () {
  'use strict';
  const { element } = window.UI;
  const MAX_LENGTH = 200;
  const FOCUS_DELAY_MS = 30;

  const root = element('div', 'overlay-app demo-app');
  const stage = element('div', 'stage');
  const dialog = element('section', 'demo-window cut');
  dialog.setAttribute('role', 'dialog');
  dialog.setAttribute('aria-label', 'Тестовое окно');
  const head = element('header', 'demo-head');
  head.append(element('h1', 'demo-title', 'Vantorel WebUI'), element('span', 'demo-badge', 'F7 открыть и закрыть'));
  const label = element('label', 'demo-label', 'Сообщение (проверка кириллицы и IME)');
  const field = element('input', 'demo-field');
  field.type = 'text';
  field.maxLength = MAX_LENGTH;
  field.placeholder = 'Привет, Кайзен-Сити!';
  label.htmlFor = field.id = 'demo-field';
  const log = element('div', 'demo-log');
  log.append(element('p', 'demo-line', 'Окно отрисовано через CEF поверх кадра игры.'));
  const buttons = element('footer', 'demo-buttons');
  const closeButton = element('button', 'btn red', 'Закрыть');
  const sendButton = element('button', 'btn solid', 'Отправить');
  closeButton.type = sendButton.type = 'button';
  buttons.append(closeButton, sendButton);
  dialog.append(head, label, field, log, buttons);
  stage.append(dialog);
  root.append(stage);
  document.body.append(root);

  const api = () => window.vantorel;
  let focusTimer = null;

  function addLine(who, text) {
    const line = element('p', 'demo-line');
    line.append(element('b', '', who), document.createTextNode(' ' + text));
    log.append(line);
    log.scrollTop = log.scrollHeight;
  }

  function send() {
    const text = field.value.trim();
    if (!text) return;
    api().send('demo:message', { text });
    addLine('вы:', text);
    field.value = '';
  }

  const app = {
    root,
    onOpen() {
      clearTimeout(focusTimer);
      focusTimer = setTimeout(() => field.focus(), FOCUS_DELAY_MS);
    },
    onClose() {
      clearTimeout(focusTimer);
      field.blur();
    },
  };
  window.UI.register('demo', app);

  closeButton.addEventListener('click', () => window.UI.close('demo'));
  sendButton.addEventListener('click', send);
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') send();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && window.UI.isOpen('demo')) window.UI.close('demo');
  });
  api().on('demo:toggle', () => (window.UI.isOpen('demo') ? window.UI.close('demo') : window.UI.open('demo')));
  api().on('demo:echo', (data) => {
    const text = data && typeof data === 'object' ? data.text : data;
    addLine('игра:', 'получено «' + String(text === undefined || text === null ? '' : text) + '»');
  });
})();
