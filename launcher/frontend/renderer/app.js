// The launcher's main page: projects in the rail, the selected project's stage, news, server and
// readiness widgets, the profile with the Steam sign-in, the update bar and the settings drawer.
// Everything it knows comes from the launcher through window.api; it keeps nothing itself.
(function () {
  'use strict';
  var api = window.api;
  var DEFAULT_ACCENT = '#c8f000';
  var DEFAULT_AVATAR = '../assets/projects/avatar.png';
  var STATUS_EVERY_MS = 30000;
  var WATCH_EVERY_MS = 3000;
  var UPDATE_EVERY_MS = 20 * 60 * 1000;
  var PLAY_RESET_MS = 2500;
  var ATTENTION_MS = 2400;
  var STAGE_SWAP_MS = 260;
  var TOAST_MS = 3000;
  var SHOT_HOVER_MS = 600;
  var STEAM_PROFILES = 'https://steamcommunity.com/profiles/';

  var state = {
    cfg: { projects: [] },
    settings: { lang: 'ru' },
    current: null,
    statuses: {},
    games: {},
    stats: {},
    profile: null,
    loggingIn: false,
    pendingVersion: '',
    heroFront: 'A',
    busy: false,
    running: false,
    wasRunning: false,
    newsItems: []
  };
  // Screenshot mode: the page's address names the state to show (tests only).
  var shot = new URLSearchParams(location.search).get('shot') || '';

  function $(id) { return document.getElementById(id); }
  function has(object, key) { return Object.prototype.hasOwnProperty.call(object, key); }
  function text(value) { return value === undefined || value === null ? '' : String(value); }
  function known(value) { return value !== undefined && value !== null; }

  function lang() { return state.settings && state.settings.lang === 'en' ? 'en' : 'ru'; }

  function t(key) {
    var tables = window.I18N || {};
    var own = tables[state.settings && state.settings.lang];
    if (own && has(own, key)) return own[key];
    if (tables.ru && has(tables.ru, key)) return tables.ru[key];
    return key;
  }

  function loc(value) {
    if (value && typeof value === 'object') {
      var chosen = [state.settings.lang, 'ru', 'en'].map(function (key) { return value[key]; }).filter(known)[0];
      return text(chosen);
    }
    return text(value);
  }

  function esc(value) {
    return text(value).replace(/[&<>"']/g, function (c) {
      return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c];
    });
  }

  function asset(path) {
    var value = text(path);
    if (!value) return '';
    if (/^(http:|https:|file:|data:)/.test(value)) return value;
    return '../' + value;
  }

  // A CSS url() around an outside address: quotes, backslashes and line breaks are escaped so
  // that the address can never end the value.
  function cssUrl(address) {
    return 'url("' + address.replace(/["\\\n\r\f]/g, function (c) {
      return '\\' + c.charCodeAt(0).toString(16) + ' ';
    }) + '")';
  }

  // A configuration merge may turn a list into an object keyed "0", "1", …; read both in order.
  function listOf(value) {
    if (Array.isArray(value)) return value;
    if (!value || typeof value !== 'object') return [];
    return Object.keys(value).filter(function (key) { return /^\d+$/.test(key); })
      .sort(function (a, b) { return Number(a) - Number(b); })
      .map(function (key) { return value[key]; });
  }

  function projects() {
    return listOf(state.cfg.projects).filter(function (p) { return p && typeof p === 'object'; });
  }

  function projectById(id) {
    return projects().filter(function (p) { return p.id === id; })[0] || null;
  }

  function proj() { return projectById(state.current) || projects()[0] || null; }

  function links(object) { return object && object.links && typeof object.links === 'object' ? object.links : {}; }

  function statusOf(p) {
    if (p.comingSoon) return { key: 'srv.soon', cls: 'soon' };
    var s = state.statuses[p.id];
    if (!s) return { key: 'srv.checking', cls: '' };
    if (s.online) return { key: 'srv.online', cls: 'on' };
    if (s.hostOnly) return { key: 'srv.host', cls: 'host' };
    return { key: 'srv.offline', cls: 'off' };
  }

  var toastTimer = null;
  function toast(message) {
    var box = $('toast');
    box.textContent = message;
    box.classList.add('show');
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () { box.classList.remove('show'); }, TOAST_MS);
  }

  function icons(root) {
    var table = window.ICONS || {};
    (root || document).querySelectorAll('i[data-icon]').forEach(function (element) {
      var name = element.getAttribute('data-icon');
      if (element.innerHTML.trim() === '' && has(table, name)) element.innerHTML = table[name];
    });
  }

  function iconHtml(name, className) {
    return '<i data-icon="' + name + '"' + (className ? ' class="' + className + '"' : '') + '></i>';
  }

  function openAddress(address) {
    if (address) api.open(text(address));
  }

  // ----- rail and background

  function renderRail() {
    var box = $('projects');
    box.textContent = '';
    projects().forEach(function (p) {
      var selected = proj() === p;
      var button = document.createElement('button');
      button.className = 'proj' + (selected ? ' active' : '');
      button.style.setProperty('--pc', text(p.accent) || DEFAULT_ACCENT);
      button.setAttribute('data-sfx', selected ? 'none' : 'switch');
      var status = statusOf(p);
      button.title = text(p.name) + ' · ' + t(status.key);
      var picture = asset(p.icon);
      if (picture) {
        var image = document.createElement('img');
        image.alt = '';
        image.src = picture;
        button.appendChild(image);
      } else {
        var mono = document.createElement('span');
        mono.className = 'mono';
        mono.textContent = text(p.monogram) || Array.from(text(p.name)).slice(0, 2).join('');
        button.appendChild(mono);
      }
      var dot = document.createElement('span');
      dot.className = 'dot ' + status.cls;
      button.appendChild(dot);
      button.addEventListener('click', function () {
        if (proj() !== p) select(p.id);
      });
      box.appendChild(button);
    });
  }

  function setHero(p) {
    var front = state.heroFront === 'A' ? $('heroA') : $('heroB');
    var back = state.heroFront === 'A' ? $('heroB') : $('heroA');
    var banner = p && p.banner && typeof p.banner === 'object' ? p.banner : {};
    var picture = asset(banner.image);
    back.classList.remove('on');
    back.classList.toggle('pos-right', banner.position === 'right');
    back.classList.toggle('generated', !picture);
    back.style.setProperty('--glow', text(p && p.accent) || DEFAULT_ACCENT);
    back.style.backgroundImage = picture ? cssUrl(picture) : '';
    state.heroFront = state.heroFront === 'A' ? 'B' : 'A';
    requestAnimationFrame(function () {
      back.classList.add('on');
      front.classList.remove('on');
    });
  }

  // ----- stage

  function setPlayLabel(label) {
    $('play').querySelector('.play-label').textContent = label;
  }

  function setPlayIcon(name) {
    var holder = $('play').querySelector('.play-ic');
    holder.innerHTML = iconHtml(name);
    icons(holder);
  }

  function renderStage() {
    var p = proj();
    if (!p) return;
    document.documentElement.style.setProperty('--accent', text(p.accent) || DEFAULT_ACCENT);
    var lines = listOf(p.wordmark);
    if (!lines.length) lines = [p.name];
    $('wordmark').innerHTML = lines.map(function (line) {
      return '<span class="wm-line">' + esc(loc(line)) + '</span>';
    }).join('');
    $('tagline').textContent = loc(p.tagline);
    $('pathProject').textContent = text(p.name);
    renderChip();
    renderGame();
    renderServer();
    renderStats();
  }

  function renderChip() {
    var p = proj();
    if (!p) return;
    var status = statusOf(p);
    var s = state.statuses[p.id];
    var label = t(status.key);
    if (status.cls === 'on' && known(s.players)) {
      label += ' ' + s.players + '/' + (known(s.maxPlayers) ? s.maxPlayers : '?');
    }
    $('chip').className = 'chip ' + status.cls;
    $('chipText').textContent = label + ' · ' + text(p.engineLabel);
  }

  function renderGame() {
    var p = proj();
    if (!p) return;
    var game = state.games[p.id];
    var label = 'play.play';
    var hint = '';
    if (p.comingSoon) {
      label = 'play.soon';
    } else if (game && game.installed) {
      hint = text(p.engineLabel) + ' · ' + text(p.address);
    } else if (game) {
      label = 'play.install';
      hint = t('game.missing') + ': ' + text(p.engineLabel);
    }
    $('gameHint').textContent = hint;
    var exe = game && game.exe ? text(game.exe) : '';
    // Marks keep the path's punctuation in place inside the start-cut field.
    $('pathVal').textContent = exe ? '\u200e' + exe + '\u200e' : t('set.none');
    $('pathVal').title = exe;
    if (state.busy) return;
    var button = $('play');
    button.classList.toggle('install', !p.comingSoon && Boolean(game) && !game.installed);
    if (state.running) {
      button.disabled = true;
      setPlayLabel(t('play.running'));
      return;
    }
    button.disabled = Boolean(p.comingSoon);
    setPlayLabel(t(label));
  }

  function renderServer() {
    var p = proj();
    if (!p) return;
    var s = state.statuses[p.id] || {};
    var players = known(s.players) ? s.players : null;
    var max = known(s.maxPlayers) ? s.maxPlayers : null;
    $('tOnline').querySelector('.tile-num').textContent = players === null ? '—' : players + '/' + (max === null ? '?' : max);
    var fill = players !== null && max !== null && Number(max) !== 0 ? Math.min(100, Number(players) / Number(max) * 100) : 0;
    $('tBar').style.width = (isFinite(fill) ? fill : 0) + '%';
    $('tPing').querySelector('.tile-num').textContent = known(s.ping) ? s.ping + ' ms' : '—';
    $('tAddr').textContent = text(p.engineLabel) + ' · ' + text(p.address);
  }

  function readinessRow(key, good, note, badIcon) {
    return '<div class="rrow ' + (good ? 'good' : 'bad') + '">' + iconHtml(good ? 'check' : badIcon) +
      '<span class="rlabel">' + esc(t(key)) + '</span><span class="rnote">' + esc(note) + '</span></div>';
  }

  function renderStats() {
    var p = proj();
    if (!p) return;
    var id = p.id;
    api.readiness(id).then(function (r) {
      if (!r || typeof r !== 'object') return;
      var box = $('ready');
      box.innerHTML = [
        readinessRow('r.game', r.game, r.game ? '' : t('r.gameNo'), 'warning'),
        readinessRow('r.version', r.versionOk, r.version ? text(r.version) : '—', 'warning'),
        readinessRow('r.dlc', r.dlc, '', 'warning'),
        readinessRow('r.red4ext', r.red4ext, '', 'warning'),
        readinessRow('r.mod', r.mod, r.modVersion ? text(r.modVersion) : t('r.modAuto'), 'download')
      ].join('');
      icons(box);
    }, function () { /* the widget stays as it was */ });
  }

  // ----- news

  function newsDate(raw) {
    if (!known(raw) || raw === '') return '';
    var date = new Date(raw);
    if (isNaN(date.getTime())) return text(raw);
    var options = { day: 'numeric', month: 'short' };
    // A bare day is midnight UTC; show that day wherever the player lives.
    if (typeof raw === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(raw)) options.timeZone = 'UTC';
    return new Intl.DateTimeFormat(lang() === 'en' ? 'en-GB' : 'ru-RU', options).format(date);
  }

  var BADGES = { patch: 'lightning', news: 'news', event: 'star' };

  function renderNews() {
    var box = $('wNews');
    var items = state.newsItems.slice(0, 2);
    if (!items.length) {
      box.innerHTML = '<div class="news-empty">' + esc(t('news.empty')) + '</div>';
      return;
    }
    box.textContent = '';
    items.forEach(function (item) {
      var type = text(item.type) || 'news';
      var row = document.createElement('div');
      row.className = 'nrow' + (item.url ? ' link' : '');
      row.innerHTML = '<span class="nbadge">' + iconHtml(has(BADGES, type) ? BADGES[type] : 'news') + '</span>' +
        '<span class="ntext"><b class="ntitle">' + esc(loc(item.title)) + '</b>' +
        '<span class="nmeta">' + esc(t('type.' + type)) + ' · ' + esc(newsDate(item.date)) + '</span></span>';
      row.addEventListener('click', function () { openAddress(item.url); });
      box.appendChild(row);
    });
    icons(box);
  }

  function loadNews() {
    var p = proj();
    if (!p) return;
    var id = p.id;
    api.news(id).then(function (answer) {
      if (!proj() || proj().id !== id) return;
      state.newsItems = listOf(answer && answer.items).filter(function (item) { return item && typeof item === 'object'; });
      renderNews();
    });
  }

  function openAllNews() {
    var first = state.newsItems[0];
    var p = proj();
    openAddress((first && first.url) || links(p).site || links(state.cfg).site);
  }

  // ----- statuses, switching and texts

  function refreshAll() {
    api.statusAll().then(function (list) {
      listOf(list).forEach(function (s) {
        if (s && typeof s === 'object' && known(s.id)) state.statuses[s.id] = s;
      });
      renderRail();
      renderChip();
      renderServer();
    });
  }

  function detect(id) {
    return api.detectGame(id).then(function (game) {
      state.games[id] = game;
      renderGame();
    });
  }

  function select(id) {
    state.current = id;
    api.setSettings({ project: id }).then(function (settings) {
      if (settings && typeof settings === 'object') state.settings = settings;
      var stage = $('stage');
      stage.classList.add('swap');
      setHero(proj());
      renderRail();
      setTimeout(function () {
        renderStage();
        stage.classList.remove('swap');
      }, STAGE_SWAP_MS);
      loadNews();
      if (!has(state.games, id)) detect(id);
      if (!has(state.stats, id)) {
        api.stats(id).then(function (stats) {
          state.stats[id] = stats;
          renderStats();
        });
      }
    });
  }

  function translate() {
    document.documentElement.lang = text(state.settings.lang) || 'ru';
    document.querySelectorAll('[data-i18n]').forEach(function (element) {
      element.textContent = t(element.getAttribute('data-i18n'));
    });
    document.querySelectorAll('#langSeg [data-lang]').forEach(function (button) {
      button.classList.toggle('active', button.getAttribute('data-lang') === state.settings.lang);
    });
    if (state.pendingVersion) showUpdate(state.pendingVersion);
    renderRail();
    renderStage();
    renderProfile();
    loadNews();
  }

  // ----- Play and the game watch

  var LAUNCH_TOASTS = {
    already_running: 'game.running',
    not_installed: 'game.store',
    need_login: 'game.needLogin',
    mod_missing: 'game.modMissing',
    mod_install_failed: 'game.modFail',
    mod_quarantine_failed: 'game.modFail'
  };

  function launchToast(answer) {
    if (answer.ok) return answer.passwordCopied ? 'game.launchedPw' : 'game.launched';
    var reason = text(answer.reason);
    return has(LAUNCH_TOASTS, reason) ? LAUNCH_TOASTS[reason] : 'game.fail';
  }

  var attentionTimer = null;
  function attention() {
    var button = $('profile');
    button.classList.remove('attn');
    void button.offsetWidth; // restart the pulse
    button.classList.add('attn');
    clearTimeout(attentionTimer);
    attentionTimer = setTimeout(function () { button.classList.remove('attn'); }, ATTENTION_MS);
  }

  function endLaunch(id) {
    setTimeout(function () {
      state.busy = false;
      $('play').classList.remove('busy');
      setPlayIcon('play');
      renderGame();
      detect(id);
    }, PLAY_RESET_MS);
  }

  function doLaunch() {
    var p = proj();
    if (!p || p.comingSoon || state.busy) return;
    var id = p.id;
    var button = $('play');
    state.busy = true;
    button.disabled = true;
    button.classList.add('busy');
    setPlayIcon('spinner');
    setPlayLabel(t('play.launching'));
    api.launch(id).then(function (answer) {
      answer = answer && typeof answer === 'object' ? answer : {};
      SFX.play(answer.ok ? 'success' : 'error');
      if (answer.reason === 'need_login') {
        closeMenu();
        attention();
      }
      toast(t(launchToast(answer)));
      endLaunch(id);
    }, function (error) {
      // A launch that never answered must not leave Play busy for good.
      SFX.play('error');
      toast(t('game.fail'));
      endLaunch(id);
      throw error;
    });
  }

  function runWatch() {
    if (state.busy) return;
    var p = proj();
    if (!p) return;
    api.running(p.id).then(Boolean, function () { return false; }).then(function (running) {
      if (state.busy) return;
      var button = $('play');
      state.running = running;
      button.disabled = running || Boolean(proj().comingSoon);
      button.classList.toggle('running', running);
      if (running) setPlayLabel(t('play.running'));
      else if (state.wasRunning) renderGame();
      state.wasRunning = running;
    });
  }

  // ----- profile

  function renderProfile() {
    var profile = state.profile;
    if (!profile || typeof profile !== 'object') return;
    var button = $('profile');
    var name = $('pfName');
    var sub = $('pfSub');
    var signedIn = Boolean(profile.loggedIn);
    button.classList.toggle('waiting', state.loggingIn);
    button.classList.toggle('signed-in', signedIn);
    button.classList.toggle('present', signedIn && !state.loggingIn);
    if (!signedIn) {
      name.textContent = t(state.loggingIn ? 'pf.waiting' : 'pf.login');
      name.classList.add('accent');
      sub.innerHTML = iconHtml('steam', 'i11') + '<span>' + esc(t(state.loggingIn ? 'pf.waitingSub' : 'pf.viaSteam')) + '</span>';
      $('avatar').src = DEFAULT_AVATAR;
    } else {
      name.textContent = text(profile.name) || t('pf.guest');
      name.classList.remove('accent');
      sub.innerHTML = profile.vplus === true
        ? iconHtml('star', 'i10') + '<span class="vplus">Vantorel+</span>'
        : iconHtml('steam', 'i11') + '<span>Steam</span>';
      $('avatar').src = text(profile.avatar) || DEFAULT_AVATAR;
    }
    icons(sub);
    var playing = profile.playing && typeof profile.playing === 'object' ? profile.playing : null;
    $('now').classList.toggle('playing', Boolean(playing));
    $('nowTitle').textContent = playing ? text(playing.project) + ' · ' + t('pf.ingame') : t('pf.idle');
    $('nowSub').textContent = playing ? text(playing.time) : t('pf.ready');
    renderStats();
  }

  function fetchProfile() {
    return api.profile().then(function (profile) {
      state.profile = profile;
      return profile;
    });
  }

  function menuOpen() { return $('pfMenu').classList.contains('open'); }
  function closeMenu() { $('pfMenu').classList.remove('open'); }

  function openMenu() {
    var menu = $('pfMenu');
    var box = $('profile').getBoundingClientRect();
    menu.style.top = Math.round(box.bottom + 8) + 'px';
    menu.style.right = Math.round(window.innerWidth - box.right) + 'px';
    menu.style.minWidth = Math.round(box.width) + 'px';
    menu.classList.add('open');
  }

  function signIn() {
    state.loggingIn = true;
    renderProfile();
    api.login().then(function (answer) {
      state.loggingIn = false;
      answer = answer && typeof answer === 'object' ? answer : {};
      if (answer.ok) {
        fetchProfile().then(function (profile) {
          SFX.play('success');
          toast(t('pf.welcome').replace('{name}', text(profile && profile.name)));
          renderProfile();
        });
      } else if (answer.reason === 'timeout') {
        toast(t('pf.loginTimeout'));
      } else if (answer.reason !== 'cancelled') {
        toast(t('pf.loginFail'));
      }
      renderProfile();
    }, function (error) {
      state.loggingIn = false;
      renderProfile();
      throw error;
    });
  }

  function onProfileClick() {
    var profile = state.profile;
    if (profile && profile.loggedIn) {
      if (menuOpen()) closeMenu();
      else openMenu();
      return;
    }
    if (state.loggingIn) {
      api.cancelLogin();
      return;
    }
    signIn();
  }

  function logout() {
    closeMenu();
    api.logout().then(fetchProfile).then(function () {
      renderProfile();
      toast(t('pf.loggedOut'));
    });
  }

  function openSteamProfile() {
    closeMenu();
    var id = state.profile && state.profile.steamid;
    if (id) api.open(STEAM_PROFILES + encodeURIComponent(text(id)));
  }

  // ----- launcher update

  function showUpdate(version) {
    state.pendingVersion = text(version);
    var bar = $('updateBar');
    bar.querySelector('.ub-text').textContent = t('update.avail') + ' v' + state.pendingVersion;
    $('updateBtn').textContent = t('update.install');
    bar.classList.add('show');
  }

  function checkUpdate(byHand) {
    api.checkUpdate().then(function (answer) {
      answer = answer && typeof answer === 'object' ? answer : {};
      if (answer.available) {
        showUpdate(answer.version);
        return;
      }
      if (!byHand) return;
      toast(answer.error ? t('update.err') + ': ' + text(answer.error) : t('update.none'));
    });
  }

  function installUpdate() {
    $('updateBtn').textContent = t('update.loading');
    api.installUpdate().then(function (answer) {
      if (answer && answer.ok === false) toast(t('update.err'));
    });
  }

  function showProgress(fraction) {
    $('updateBtn').textContent = t('update.loading') + ' ' + Math.round(Number(fraction) * 100) + '%';
  }

  // ----- settings drawer

  function openDrawer() {
    $('drawer').classList.add('open');
    $('scrim').classList.add('open');
  }

  function closeDrawer() {
    $('drawer').classList.remove('open');
    $('scrim').classList.remove('open');
  }

  function save(patch) {
    return api.setSettings(patch).then(function (settings) {
      if (settings && typeof settings === 'object') state.settings = settings;
      return state.settings;
    });
  }

  function volumeSetting() {
    var volume = Number(state.settings.volume);
    if (!known(state.settings.volume) || !isFinite(volume)) return 60;
    return Math.max(0, Math.min(100, volume));
  }

  function setUpSounds() {
    var volume = volumeSetting();
    SFX.set({ enabled: state.settings.sound !== false, volume: volume / 100 });
    SFX.bind(document);
    var sound = $('optSound');
    var slider = $('optVolume');
    sound.checked = state.settings.sound !== false;
    slider.value = String(volume);
    sound.addEventListener('change', function () {
      SFX.set({ enabled: sound.checked });
      save({ sound: sound.checked });
    });
    slider.addEventListener('input', function () {
      SFX.set({ volume: Number(slider.value) / 100 });
    });
    slider.addEventListener('change', function () {
      SFX.set({ volume: Number(slider.value) / 100 });
      save({ volume: Number(slider.value) });
      SFX.play('click');
    });
  }

  function hookUp() {
    $('play').addEventListener('click', doLaunch);
    $('siteBtn').addEventListener('click', function () {
      openAddress(links(proj()).site || links(state.cfg).site);
    });
    $('allNews').addEventListener('click', openAllNews);
    $('profile').addEventListener('click', onProfileClick);
    $('pfLogout').addEventListener('click', logout);
    $('pfSteam').addEventListener('click', openSteamProfile);
    document.addEventListener('click', function (event) {
      if (!menuOpen()) return;
      if ($('pfMenu').contains(event.target) || $('profile').contains(event.target)) return;
      closeMenu();
    });
    $('updateBtn').addEventListener('click', installUpdate);
    $('openSettings').addEventListener('click', openDrawer);
    $('closeSettings').addEventListener('click', closeDrawer);
    $('scrim').addEventListener('click', closeDrawer);
    document.addEventListener('keydown', function (event) {
      if (event.key === 'Escape') closeDrawer();
    });
    document.querySelectorAll('#langSeg [data-lang]').forEach(function (button) {
      button.addEventListener('click', function () {
        save({ lang: button.getAttribute('data-lang') }).then(translate);
      });
    });
    $('browse').addEventListener('click', function () {
      var id = proj() && proj().id;
      api.browseGame(id).then(function (picked) { if (picked) detect(id); });
    });
    $('resetPath').addEventListener('click', function () {
      var id = proj() && proj().id;
      api.resetGamePath(id).then(function () { return detect(id); });
    });
    [['optAutostart', 'autostart'], ['optClose', 'closeOnLaunch']].forEach(function (pair) {
      var box = $(pair[0]);
      box.addEventListener('change', function () {
        var patch = {};
        patch[pair[1]] = box.checked;
        save(patch);
      });
    });
    $('checkUpd').addEventListener('click', function () { checkUpdate(true); });
    document.querySelectorAll('[data-win]').forEach(function (button) {
      button.addEventListener('click', function () { api.win(button.getAttribute('data-win')); });
    });
    document.querySelectorAll('[data-link]').forEach(function (button) {
      button.addEventListener('click', function () {
        var name = button.getAttribute('data-link');
        openAddress(links(state.cfg)[name] || links(proj())[name]);
      });
    });
    api.onUpdateProgress(showProgress);
    api.onLaunchStatus(function (label) { setPlayLabel(text(label)); });
    api.onVersionOutdated(showUpdate);
  }

  // ----- screenshot mode

  var SAMPLE_PLAYER = { loggedIn: true, name: 'Nomad_Vee', vplus: false, avatar: '', steamid: '76561198000000001', playing: null };
  var SAMPLE_GUEST = { loggedIn: false, name: '', vplus: false, avatar: '', steamid: '', playing: null };
  var SAMPLE_STATS = { hours: 128, level: 17, rank: 42 };

  function shotProject() {
    var prefix = shot.split('_')[0];
    return shot && projectById(prefix) ? prefix : null;
  }

  function showShotState() {
    if (shot.indexOf('settings') >= 0) openDrawer();
    if (shot.indexOf('pfmenu') >= 0) openMenu();
    if (shot.indexOf('hover') < 0) return;
    setTimeout(function () {
      $('play').classList.add('hover');
      var other = document.querySelector('#projects .proj:not(.active)');
      if (other) other.classList.add('hover');
    }, SHOT_HOVER_MS);
  }

  // ----- start

  function chooseProject() {
    var fromShot = shotProject();
    if (fromShot) return fromShot;
    if (projectById(state.settings.project)) return state.settings.project;
    return state.cfg.defaultProject;
  }

  function init() {
    icons();
    Promise.all([api.config(), api.getSettings()]).then(function (answers) {
      if (answers[0] && typeof answers[0] === 'object') state.cfg = answers[0];
      if (answers[1] && typeof answers[1] === 'object') state.settings = answers[1];
      if (shot && /_en$/.test(shot)) state.settings.lang = 'en';
      state.current = chooseProject();
      $('aboutVer').textContent = 'v' + text(state.cfg.version);
      $('optAutostart').checked = Boolean(state.settings.autostart);
      $('optClose').checked = Boolean(state.settings.closeOnLaunch);
      document.querySelector('.rail-logo').title = text(links(state.cfg).site);
      setUpSounds();
      hookUp();
      setHero(proj());
      translate();
      var id = proj() ? proj().id : state.current;
      var profile = shot ? Promise.resolve(shot.indexOf('guest') >= 0 ? SAMPLE_GUEST : SAMPLE_PLAYER) : api.profile();
      var stats = shot ? Promise.resolve(SAMPLE_STATS) : api.stats(id);
      Promise.all([api.detectGame(id), profile, stats]).then(function (found) {
        state.games[id] = found[0];
        state.profile = found[1];
        state.stats[id] = found[2];
        renderGame();
        renderProfile();
        if (shot) showShotState();
      });
      refreshAll();
      setInterval(refreshAll, STATUS_EVERY_MS);
      runWatch();
      setInterval(runWatch, WATCH_EVERY_MS);
      checkUpdate(false);
      setInterval(function () { checkUpdate(false); }, UPDATE_EVERY_MS);
    });
  }

  init();
})();
