// The router's bridge: the game's window.vantorel, or a local stand-in when the page runs alone.
(function () {
  const handlers = {};
  const local = {
    mock: true,
    send(event, data) { console.log('[send]', event, data); },
    on(event, callback) { (handlers[event] = handlers[event] || []).push(callback); return callback; },
    off(event, callback) { handlers[event] = (handlers[event] || []).filter((h) => h !== callback); },
    _emit(event, json) {
      let data;
      try { data = JSON.parse(json); } catch (e) { data = json; }
      (handlers[event] || []).forEach((h) => h(data));
      (handlers['*'] || []).forEach((h) => h(event, data));
    },
  };
  window.vantorel = window.vantorel || local;
  const pattern = /send\("fake:event"\)/g;
  window.UI = { api: window.vantorel, pattern };
})();
