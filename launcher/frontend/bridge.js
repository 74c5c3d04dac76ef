// The pages' only road to the launcher. The shell runs this at the start of every document of
// the top frame, before the page's scripts: it publishes window.api (main page) and window.inst
// (setup wizard) over the shell's window.__vantorelShell, turns presses on drag regions into
// window dragging, switches off browser behaviour that has no place in an application window
// and keeps the page's script errors for the UI test.
(function () {
  'use strict';
  if (window.__vantorelBridge === true) return;
  window.__vantorelBridge = true;
  var errors = [];
  window.__vantorelErrors = errors;

  window.addEventListener('error', function (event) {
    errors.push(String(event.message || event.type));
  });
  window.addEventListener('unhandledrejection', function (event) {
    var reason = event.reason;
    errors.push('rejection: ' + String(reason && reason.message ? reason.message : reason));
  });

  var DRAG = '.topbar, .art, .bar';
  var NODRAG = 'button, input, a, select, textarea, .rail-logo, .update-bar, .pf-menu';
  var RETRY_MS = 30;

  function inv(command, args) {
    var shell = window.__vantorelShell;
    if (!shell || typeof shell.invoke !== 'function') {
      return Promise.reject(new Error('the launcher shell is not available'));
    }
    return shell.invoke(command, args || {});
  }

  // The shell's event interface may come after this script; wait for it without a limit.
  function on(event, callback) {
    var shell = window.__vantorelShell;
    if (!shell || typeof shell.listen !== 'function') {
      setTimeout(function () { on(event, callback); }, RETRY_MS);
      return;
    }
    shell.listen(event, function (message) { callback(message.payload); });
  }

  // One argument key; an undefined value leaves the key out, as the commands read it as absent.
  function arg(key, value) {
    var args = {};
    if (value !== undefined) args[key] = value;
    return args;
  }

  function bytes(result) {
    var converted = {};
    if (result === undefined || result === null) return converted;
    Object.keys(result).forEach(function (key) {
      var value = result[key];
      converted[key] = Array.isArray(value) ? new Uint8Array(value) : value;
    });
    return converted;
  }

  window.api = {
    win: function (a) { return inv('win_ctl', arg('a', a)); },
    config: function () { return inv('config'); },
    getSettings: function () { return inv('settings_get'); },
    setSettings: function (p) { return inv('settings_set', arg('patch', p)); },
    detectGame: function (id) { return inv('game_detect', arg('id', id)); },
    launch: function (id) { return inv('game_launch', arg('id', id)); },
    browseGame: function (id) { return inv('game_browse', arg('id', id)); },
    resetGamePath: function (id) { return inv('game_reset_path', arg('id', id)); },
    status: function (id) { return inv('server_status', arg('id', id)); },
    statusAll: function () { return inv('server_all'); },
    news: function (id) { return inv('news', arg('id', id)); },
    open: function (u) { return inv('open_url', arg('url', u)); },
    profile: function () { return inv('profile'); },
    login: function () { return inv('auth_login'); },
    cancelLogin: function () { return inv('auth_cancel'); },
    logout: function () { return inv('auth_logout'); },
    stats: function (id) { return inv('stats', arg('id', id)); },
    checkUpdate: function () { return inv('update_check'); },
    readiness: function (id) { return inv('game_readiness', arg('id', id)); },
    running: function (id) { return inv('game_running', arg('id', id)); },
    gameSfx: function () { return inv('sfx_game').then(bytes); },
    installUpdate: function () { return inv('update_install'); },
    onUpdateProgress: function (cb) { on('update-progress', cb); },
    onLaunchStatus: function (cb) { on('launch-status', cb); },
    onVersionOutdated: function (cb) { on('game-version-outdated', cb); }
  };

  window.inst = {
    info: function () { return inv('inst_info'); },
    normalize: function (p) { return inv('inst_normalize', arg('p', p)); },
    browse: function (cur) { return inv('inst_browse', arg('cur', cur)); },
    running: function (d) { return inv('inst_running', arg('d', d)); },
    killRunning: function (d) { return inv('inst_kill_running', arg('d', d)); },
    install: function (o) { return inv('inst_install', arg('opts', o)); },
    uninstall: function () { return inv('inst_uninstall'); },
    installAdmin: function (o) { return inv('inst_install_admin', arg('opts', o)); },
    uninstallAdmin: function () { return inv('inst_uninstall_admin'); },
    launch: function () { return inv('inst_launch'); },
    win: function (a) { return inv('inst_win', arg('a', a)); },
    onProgress: function (cb) {
      on('inst:progress', function (payload) {
        var pair = Array.isArray(payload) ? payload : [];
        cb(pair[0], pair[1]);
      });
    }
  };

  function appRegion(element) {
    var style = getComputedStyle(element);
    return String(style.getPropertyValue('-webkit-app-region') ||
      style.getPropertyValue('app-region') || style.webkitAppRegion || '').trim();
  }

  // A style rule on the element or an ancestor decides first; the fixed selectors cover
  // elements without one (WebKitGTK drops the app-region property).
  function dragAt(element) {
    if (!element || element.nodeType !== 1) return false;
    for (var node = element; node && node.nodeType === 1; node = node.parentNode) {
      var region = appRegion(node);
      if (region === 'drag') return true;
      if (region === 'no-drag') return false;
    }
    return element.closest(DRAG) !== null && element.closest(NODRAG) === null;
  }
  window.__vantorelDragAt = dragAt;

  window.addEventListener('mousedown', function (event) {
    if (event.button !== 0 || !dragAt(event.target)) return;
    event.preventDefault();
    inv(event.detail === 2 ? 'win_toggle_max' : 'win_drag');
  }, true);

  window.addEventListener('contextmenu', function (event) {
    event.preventDefault();
  }, true);

  var CTRL_KEYS = ['p', 'f', 'g', 'u', 's'];
  window.addEventListener('keydown', function (event) {
    var key = String(event.key || '').toLowerCase();
    if (key === 'f3' || key === 'f7' || (event.ctrlKey && CTRL_KEYS.indexOf(key) >= 0)) {
      event.preventDefault();
    }
  }, true);

  window.open = function (address) {
    if (address) inv('open_url', { url: String(address) });
    return null;
  };
})();
