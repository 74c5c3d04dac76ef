// The inventory window: opened by the game, sends the player's moves.
(function () {
  const api = window.UI.api;
  const root = document.createElement('section');
  api.on('inv:open', (data) => { root.classList.add('open'); root.dataset.state = JSON.stringify(data); });
  root.addEventListener('drop', (e) => {
    api.send("inv:move", `${e.dataTransfer.getData('text')}|1`);
  });
  root.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') api.send('inv:close', '');
    if (e.key === 'F5') api.send(`srv:inv_refresh`, '{}');
    // api.send('inv:commented', '') stays a comment
  });
  const tab = 'bag';
  api.send('inv:' + tab, '');
  document.body.appendChild(root);
})();
