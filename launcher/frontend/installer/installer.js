// The setup wizard: installs the launcher (welcome, folder, progress, done) or removes it
// (confirmation, progress, done), with one error page for both. The work itself is the
// launcher's, reached through window.inst; the page sequences it and shows the answers.

// The wizard's texts; a key missing from the page language's table shows as the key.
window.L = {
  ru: {
    sub: 'Ролевой сервер · Cyberpunk 2077',
    kicker: 'Установка',
    welcomeTitle: 'Добро пожаловать в Найт-Сити',
    welcomeText: 'Лаунчер Vantorel Vovezazid ER сам проверит игру, поставит файлы мультиплеера и подключит к серверу в один клик.',
    f1: 'Запуск с подключением к серверу',
    f2: 'Онлайн сервера и новости проекта',
    f3: 'Автоматические обновления',
    next: 'Далее',
    back: 'Назад',
    kickerPath: 'Шаг 2 из 4',
    pathTitle: 'Куда установить?',
    browse: 'Обзор',
    need: 'Нужно',
    free: 'Свободно',
    desktop: 'Ярлык на рабочем столе',
    desktopD: 'Быстрый запуск лаунчера',
    auto: 'Запускать вместе с Windows',
    autoD: 'Лаунчер стартует свёрнутым',
    install: 'Установить',
    progKicker: 'Шаг 3 из 4',
    progTitle: 'Устанавливаем лаунчер',
    unProgTitle: 'Удаляем лаунчер',
    unProgKicker: 'Удаление',
    doneTitle: 'Всё готово',
    doneText: 'Vantorel Vovezazid ER установлен в',
    launch: 'Запустить',
    close: 'Закрыть',
    unDoneTitle: 'Лаунчер удалён',
    unDoneText: 'Файлы и ярлыки удалены. Спасибо, что играли с нами.',
    kickerUn: 'Удаление',
    unTitle: 'Удалить Vantorel Vovezazid ER?',
    unText: 'Будут удалены лаунчер, ярлыки и настройки. Игры и ваши персонажи на серверах не затрагиваются.',
    cancel: 'Отмена',
    unBtn: 'Удалить',
    errTitle: 'Не удалось установить',
    admin: 'Установить как админ',
    adminUn: 'Удалить как админ',
    needAdmin: 'В эту папку нельзя записывать без прав администратора. Установите с правами администратора или вернитесь и выберите другую папку, например в своём профиле.',
    needAdminUn: 'Лаунчер установлен в папку, удаление из которой требует прав администратора.',
    uacCancelled: 'Запрос прав администратора отклонён.',
    waitAdmin: 'Ожидаем подтверждения прав администратора',
    errUnTitle: 'Не удалось удалить',
    runTitle: 'Лаунчер сейчас открыт',
    runText: 'Чтобы обновить файлы, Vantorel Vovezazid ER нужно закрыть. Мы закроем его сами и продолжим установку.',
    runBtn: 'Закрыть лаунчер и продолжить',
    badPath: 'Некорректный путь',
    lowSpace: 'Недостаточно места',
    retry: 'Повторить'
  },
  en: {
    sub: 'Roleplay server · Cyberpunk 2077',
    kicker: 'Setup',
    welcomeTitle: 'Welcome to Night City',
    welcomeText: 'Vantorel Vovezazid ER checks your game, installs the multiplayer files and joins the server in one click.',
    f1: 'Launch straight into the server',
    f2: 'Server status and project news',
    f3: 'Automatic updates',
    next: 'Next',
    back: 'Back',
    kickerPath: 'Step 2 of 4',
    pathTitle: 'Where to install?',
    browse: 'Browse',
    need: 'Required',
    free: 'Free',
    desktop: 'Desktop shortcut',
    desktopD: 'Quick access to the launcher',
    auto: 'Start with Windows',
    autoD: 'Launcher starts minimized',
    install: 'Install',
    progKicker: 'Step 3 of 4',
    progTitle: 'Installing the launcher',
    unProgTitle: 'Removing the launcher',
    unProgKicker: 'Uninstall',
    doneTitle: 'All set',
    doneText: 'Vantorel Vovezazid ER was installed to',
    launch: 'Launch',
    close: 'Close',
    unDoneTitle: 'Launcher removed',
    unDoneText: 'Files and shortcuts were removed. Thanks for playing with us.',
    kickerUn: 'Uninstall',
    unTitle: 'Remove Vantorel Vovezazid ER?',
    unText: 'The launcher, shortcuts and settings will be removed. Your games and characters on servers are not affected.',
    cancel: 'Cancel',
    unBtn: 'Uninstall',
    errTitle: 'Installation failed',
    admin: 'Install as admin',
    adminUn: 'Uninstall as admin',
    needAdmin: 'This folder is not writable without administrator rights. Install as administrator or go back and choose another folder, e.g. inside your profile.',
    needAdminUn: 'The launcher is installed in a folder that requires administrator rights to remove.',
    uacCancelled: 'Administrator request was declined.',
    waitAdmin: 'Waiting for administrator confirmation',
    errUnTitle: 'Uninstall failed',
    runTitle: 'Launcher is running',
    runText: 'Vantorel Vovezazid ER must be closed to update its files. We will close it and continue.',
    runBtn: 'Close launcher and continue',
    badPath: 'Invalid path',
    lowSpace: 'Not enough space',
    retry: 'Retry'
  }
};

(function () {
  'use strict';
  var inst = window.inst;
  var STEPS = ['welcome', 'path', 'progress', 'done'];
  var TYPING_MS = 250;
  var LEAVE_MS = 500;
  var INSTALL_DONE_MS = 400;
  var UNINSTALL_DONE_MS = 500;
  var GB = 1073741824;
  var MB = 1048576;

  var state = { info: {}, lang: 'ru', disk: {}, errMode: 'install', lastOpts: null };

  function $(id) { return document.getElementById(id); }
  function text(value) { return value === undefined || value === null ? '' : String(value); }

  function t(key) {
    var table = window.L[state.lang] || {};
    return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : key;
  }

  function esc(value) {
    return text(value).replace(/[&<>"']/g, function (c) {
      return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c];
    });
  }

  function gb(bytes) {
    if (typeof bytes !== 'number' || !isFinite(bytes)) return '—';
    if (bytes >= GB) return (bytes / GB).toFixed(1) + ' GB';
    return Math.round(bytes / MB) + ' MB';
  }

  // Low when the free space is known and under 1.1 × the size, compared in whole numbers so
  // that exactly 1.1 × the size is enough.
  function lowSpace(free, size) {
    if (typeof free !== 'number' || typeof size !== 'number') return false;
    if (Number.isInteger(free) && Number.isInteger(size)) return BigInt(free) * 10n < BigInt(size) * 11n;
    return free * 10 < size * 11;
  }

  function icons() {
    var table = window.ICONS || {};
    document.querySelectorAll('i[data-icon]').forEach(function (element) {
      var name = element.getAttribute('data-icon');
      if (element.innerHTML.trim() === '' && Object.prototype.hasOwnProperty.call(table, name)) {
        element.innerHTML = table[name];
      }
    });
  }

  function translate() {
    document.documentElement.lang = state.lang;
    document.querySelectorAll('[data-t]').forEach(function (element) {
      var span = element.tagName === 'BUTTON' ? element.querySelector('span') : null;
      (span || element).textContent = t(element.getAttribute('data-t'));
    });
    $('artSub').textContent = t('sub');
  }

  // ----- pages

  function go(name) {
    var next = document.querySelector('section[data-page="' + name + '"]');
    var current = document.querySelector('section[data-page].on');
    if (!next || next === current) return;
    if (current) {
      current.classList.remove('on');
      current.classList.add('leaving');
      setTimeout(function () { current.classList.remove('leaving'); }, LEAVE_MS);
    }
    next.classList.remove('leaving');
    next.classList.add('on');
    if (name === 'path') showFolderEnd();
    var at = STEPS.indexOf(name);
    Array.prototype.forEach.call($('steps').children, function (bar, index) {
      bar.className = at < 0 ? '' : index < at ? 'done' : index === at ? 'on' : '';
    });
  }

  // ----- folder

  function options() {
    return {
      dir: text(state.disk.dir),
      desktop: $('optDesktop').classList.contains('on'),
      autostart: $('optAuto').classList.contains('on'),
      lang: state.lang
    };
  }

  // A long folder shows its end, where the folder's name is. A field on a page that is not shown
  // has no width to scroll, so the page's coming does this again.
  function showFolderEnd() {
    var field = $('dir');
    field.scrollLeft = field.scrollWidth;
  }

  function renderDisk(keepTyped) {
    var disk = state.disk;
    var valid = Boolean(disk.valid);
    var low = lowSpace(disk.free, state.info.size);
    if (!keepTyped) {
      $('dir').value = text(disk.dir);
      showFolderEnd();
    }
    $('field').classList.toggle('bad', !valid);
    $('need').innerHTML = esc(t('need')) + ': <b>' + esc(gb(state.info.size)) + '</b>';
    $('free').innerHTML = !valid ? '<span class="warn">' + esc(t('badPath')) + '</span>'
      : esc(t('free')) + ': <b' + (low ? ' class="warn"' : '') + '>' + esc(gb(disk.free)) + '</b>' +
        (low ? ' · <span class="warn">' + esc(t('lowSpace')) + '</span>' : '');
    $('installBtn').disabled = !valid || low;
  }

  function take(record) {
    state.disk = record && typeof record === 'object' ? record : {};
  }

  function setDir(folder) {
    return inst.normalize(folder).then(function (record) {
      take(record);
      renderDisk(false);
    });
  }

  var typingTimer = null;
  function onTyping() {
    clearTimeout(typingTimer);
    typingTimer = setTimeout(function () {
      inst.normalize($('dir').value).then(function (record) {
        take(record);
        // What the player types stays in the field until the field is left.
        renderDisk(true);
      });
    }, TYPING_MS);
  }

  function browse() {
    inst.browse(text(state.disk.dir) || $('dir').value).then(function (record) {
      if (!record || typeof record !== 'object') return;
      take(record);
      renderDisk(false);
    });
  }

  function toggleOption(card) {
    var on = !card.classList.contains('on');
    card.classList.toggle('on', on);
    card.setAttribute('aria-checked', String(on));
  }

  // ----- install and removal

  function setProgress(fraction, label) {
    var share = Number(fraction);
    var percent = isFinite(share) ? Math.max(0, Math.min(100, Math.round(share * 100))) : 0;
    $('pct').textContent = String(percent);
    $('pbar').style.width = percent + '%';
    $('pfile').textContent = text(label);
  }

  function showProgress(kickerKey, titleKey) {
    $('progKicker').textContent = t(kickerKey);
    $('progTitle').textContent = t(titleKey);
    setProgress(0, '');
    go('progress');
  }

  function showErrorPage(title, message, action) {
    $('errTitle').textContent = title;
    $('errText').textContent = message;
    $('adminBtn').hidden = !action;
    $('adminLabel').textContent = action || '';
    go('error');
  }

  function showError(answer, removal) {
    SFX.play('error');
    state.errMode = removal ? 'uninstall' : 'install';
    var message = answer.cancelled ? t('uacCancelled')
      : answer.needAdmin ? t(removal ? 'needAdminUn' : 'needAdmin') : text(answer.error);
    var action = answer.needAdmin || answer.cancelled ? t(removal ? 'adminUn' : 'admin') : '';
    showErrorPage(t(removal ? 'errUnTitle' : 'errTitle'), message, action);
  }

  function showDone(titleKey, message, launchable) {
    SFX.play('done');
    $('doneTitle').textContent = t(titleKey);
    $('doneText').textContent = message;
    $('launchBtn').hidden = !launchable;
    go('done');
  }

  function answerOf(value) { return value && typeof value === 'object' ? value : {}; }

  function finishInstall(value, opts) {
    var answer = answerOf(value);
    if (!answer.ok) {
      state.lastOpts = opts;
      showError(answer, false);
      return;
    }
    setTimeout(function () { showDone('doneTitle', t('doneText') + ' ' + text(answer.dir), true); }, INSTALL_DONE_MS);
  }

  function finishUninstall(value) {
    var answer = answerOf(value);
    if (!answer.ok) {
      showError(answer, true);
      return;
    }
    setTimeout(function () { showDone('unDoneTitle', t('unDoneText'), false); }, UNINSTALL_DONE_MS);
  }

  function startInstall() {
    showProgress('progKicker', 'progTitle');
    var opts = options();
    return inst.install(opts).then(function (answer) { finishInstall(answer, opts); });
  }

  function doInstall(skipCheck) {
    if (skipCheck) return startInstall();
    return inst.running(text(state.disk.dir)).then(function (count) {
      if (!(Number(count) > 0)) return startInstall();
      SFX.play('error');
      state.errMode = 'running';
      showErrorPage(t('runTitle'), t('runText'), t('runBtn'));
    });
  }

  function doUninstall() {
    showProgress('unProgKicker', 'unProgTitle');
    inst.uninstall().then(finishUninstall);
  }

  function doAdmin() {
    if (state.errMode === 'running') {
      inst.killRunning(text(state.disk.dir)).then(function () { return doInstall(true); });
      return;
    }
    var removal = state.errMode === 'uninstall';
    showProgress(removal ? 'unProgKicker' : 'progKicker', 'waitAdmin');
    if (removal) {
      inst.uninstallAdmin().then(finishUninstall);
      return;
    }
    var opts = state.lastOpts || options();
    inst.installAdmin(opts).then(function (answer) { finishInstall(answer, opts); });
  }

  // ----- start

  function hookUp() {
    document.querySelectorAll('[data-go]').forEach(function (button) {
      button.addEventListener('click', function () { go(button.getAttribute('data-go')); });
    });
    document.querySelectorAll('[data-w]').forEach(function (button) {
      button.addEventListener('click', function () { inst.win(button.getAttribute('data-w')); });
    });
    $('browse').addEventListener('click', browse);
    $('dir').addEventListener('input', onTyping);
    $('dir').addEventListener('change', function () {
      clearTimeout(typingTimer);
      setDir($('dir').value);
    });
    ['optDesktop', 'optAuto'].forEach(function (id) {
      $(id).addEventListener('click', function () { toggleOption($(id)); });
    });
    $('installBtn').addEventListener('click', function () {
      SFX.play('play');
      doInstall(false);
    });
    $('unBtn').addEventListener('click', doUninstall);
    $('launchBtn').addEventListener('click', function () { inst.launch(); });
    $('adminBtn').addEventListener('click', doAdmin);
    $('errBack').addEventListener('click', function () {
      go(state.errMode === 'uninstall' ? 'uninstall' : 'path');
    });
  }

  // Screenshot pages (tests only): inst_info's `shot` names the page to show with sample data.
  function showShot(shot) {
    var folder = text(state.disk.dir) || text(state.info.defaultDir);
    var pages = {
      progress: function () {
        showProgress('progKicker', 'progTitle');
        setProgress(0.64, folder + '\\resources\\bundle\\red4ext\\plugins\\VantorelMP\\Vantorel.Red4Ext.dll');
      },
      done: function () { showDone('doneTitle', t('doneText') + ' ' + folder, true); },
      un_progress: function () {
        showProgress('unProgKicker', 'unProgTitle');
        setProgress(0.38, folder + '\\resources');
      },
      un_done: function () { showDone('unDoneTitle', t('unDoneText'), false); },
      error_running: function () {
        state.errMode = 'running';
        showErrorPage(t('runTitle'), t('runText'), t('runBtn'));
      },
      error_admin: function () { showError({ ok: false, needAdmin: true }, false); },
      path_hover: function () {
        go('path');
        $('optAuto').classList.add('hover');
        $('installBtn').classList.add('hover');
      }
    };
    if (Object.prototype.hasOwnProperty.call(pages, shot)) pages[shot]();
    else go('welcome');
  }

  function init() {
    icons();
    inst.info().then(function (info) {
      state.info = answerOf(info);
      state.lang = Object.prototype.hasOwnProperty.call(window.L, state.info.lang) ? state.info.lang : 'ru';
      translate();
      $('ver').textContent = 'v' + text(state.info.version);
      hookUp();
      SFX.bind(document);
      inst.onProgress(setProgress);
      var uninstalling = state.info.mode === 'uninstall';
      $('steps').classList.toggle('hidden', uninstalling);
      // The first page shows even when the folder check fails, so the wizard never stays blank.
      var first = function () {
        if (state.info.shot) showShot(text(state.info.shot));
        else go(uninstalling ? 'uninstall' : 'welcome');
      };
      setDir(state.info.defaultDir).then(first, function (error) {
        first();
        throw error;
      });
    });
  }

  init();
})();
