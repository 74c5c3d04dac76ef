// The test window: F7 opens it, a message goes to the game and comes back.
(function () {
  const api = window.UI.api;
  const log = document.createElement('div');
  api.on('demo:toggle', () => log.classList.toggle('open'));
  api.on('demo:echo', (data) => { log.textContent += 'игра: получено «' + data + '»\n'; });
  function submit(text) {
    if (!text) return;
    api.send('demo:message', { text });
  }
  window.demoSubmit = submit;
})();
