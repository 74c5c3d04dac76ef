// The launcher's own UI test, run in a window's page in test mode when LAUNCHER_UITEST names a
// report file. After the page has settled it reads what the page shows, calls the page's
// commands through the shell's interface and hands one report to `uitest_report`, which writes
// it and ends the launcher. Given steps instead, it walks them as a player would (see `road`).
(() => {
  const shell = window.__vantorelShell;
  if (!shell) return;
  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const wizard = location.pathname.indexOf('/installer/') >= 0;

  const shown = (element) => {
    if (!element) return null;
    if (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement) return element.value;
    return element.textContent.replace(/\s+/g, ' ').trim().slice(0, 200);
  };
  const visiblePage = () => Array.from(document.querySelectorAll('[data-page]'))
    .find((page) => page.offsetParent !== null || getComputedStyle(page).display !== 'none');
  const texts = () => {
    const found = {};
    for (const selector of ['#wordmark', '#tagline', '.play-label', '#chipText', '#pfName', '#aboutVer',
      '#ready', '#wNews', '#ver', '#dir', '#need', '#free']) {
      found[selector] = shown(document.querySelector(selector));
    }
    const address = document.querySelector('#tAddr');
    found['#tAddr'] = address ? shown(address) !== '' : null;
    const page = visiblePage();
    found.heading = page ? shown(page.querySelector('h1, h2')) : null;
    return found;
  };
  const drag = () => {
    const region = {};
    for (const selector of ['.topbar', '.art', '.bar']) {
      const element = document.querySelector(selector);
      const style = element && getComputedStyle(element);
      region[selector] = style ? (style.getPropertyValue('-webkit-app-region') ||
        style.getPropertyValue('app-region') || null) : null;
    }
    const dragAt = window.__vantorelDragAt;
    const probe = (element) => (element && typeof dragAt === 'function' ? Boolean(dragAt(element)) : null);
    const close = document.querySelector('[data-win="close"], [data-w="close"]');
    const test = {
      topbar: probe(document.querySelector('.topbar')),
      close: probe(close),
      art: probe(document.querySelector('.art')),
      stage: probe(document.querySelector('#stage')),
    };
    return { region, test };
  };

  const report = {};
  const calls = {};
  const call = async (name, args, keep) => {
    const value = await shell.invoke(name, args || {});
    calls[name] = keep ? keep(value) : value;
    return value;
  };

  const mainPage = async () => {
    const config = await call('config');
    const first = config && Array.isArray(config.projects) && config.projects[0] ? config.projects[0].id : null;
    await call('settings_get');
    await call('game_detect', { id: first });
    await call('game_readiness', { id: first });
    await call('game_running', { id: first });
    await call('news', { id: first }, (news) => (news && Array.isArray(news.items) ? news.items.length : 0));
    await call('profile');
    const progress = [];
    const listening = await shell.listen('update-progress', (event) => progress.push(event.payload));
    await wait(200);
    await shell.stopListening('update-progress', listening);
    calls['update-progress'] = progress;
    const update = await call('update_check');
    if (update && update.available) await call('update_install');
    await call('game_launch', { id: first });
    await wait(300);
  };

  const wizardPage = async () => {
    const info = await call('inst_info');
    const folder = info ? info.defaultDir : null;
    await call('inst_normalize', { p: folder });
    await call('inst_running', { d: folder });
  };

  // The page's start writes its version once the launcher has answered its first calls, which a
  // busy machine can take longer than the settling time to do.
  const started = async () => {
    const version = document.querySelector(wizard ? '#ver' : '#aboutVer');
    for (let waited = 0; version && shown(version) === '' && waited < 60000; waited += 100) await wait(100);
  };

  // A player's road (LAUNCHER_UITEST_STEPS): the page's own controls clicked in order, each step
  // waiting until the page shows what it needs; every step's time goes into the report, and the
  // first step that fails ends the road.
  const STEP_LIMIT_MS = 120000;
  const findShown = (selector) => {
    const element = document.querySelector(selector);
    return element && element.getClientRects().length > 0 ? element : null;
  };
  // The launcher's own word on the first project's game ("gameRunning"): running from the launch
  // until its clean-up has restored the folder.
  let projectId;
  const gameRunning = async () => {
    if (projectId === undefined) {
      const config = await shell.invoke('config', {});
      projectId = config && Array.isArray(config.projects) && config.projects[0] ? config.projects[0].id : null;
    }
    return Boolean(await shell.invoke('game_running', { id: projectId }));
  };
  const conditionHolds = async (step) => {
    const element = findShown(step.until);
    if (!element) return null;
    const seen = shown(element) || '';
    if (step.text !== undefined && seen.indexOf(step.text) < 0) return null;
    if (step.without !== undefined && seen.indexOf(step.without) >= 0) return null;
    if (step.enabled !== undefined && Boolean(!element.disabled) !== step.enabled) return null;
    if (step.hasClass !== undefined && !element.classList.contains(step.hasClass)) return null;
    if (step.lacksClass !== undefined && element.classList.contains(step.lacksClass)) return null;
    if (step.gameRunning !== undefined && (await gameRunning()) !== step.gameRunning) return null;
    return element;
  };
  // A step holds by its own conditions, or else by the first of its alternatives ("or") that
  // holds; the report names that alternative by its index.
  const stepHolds = async (step, entry) => {
    if (step.click) {
      const element = findShown(step.click);
      return element && !element.disabled ? element : null;
    }
    const element = await conditionHolds(step);
    if (element || !Array.isArray(step.or)) return element;
    for (let index = 0; index < step.or.length; index += 1) {
      const alternative = await conditionHolds(step.or[index]);
      if (alternative) {
        entry.alternative = index;
        return alternative;
      }
    }
    return null;
  };
  const road = async (steps) => {
    const done = [];
    report.steps = done;
    for (const step of steps) {
      const began = Date.now();
      const entry = { step: step.name || step.click || step.until || 'pause' };
      done.push(entry);
      if (step.pause) {
        await wait(step.pause);
      } else {
        const limit = step.within || STEP_LIMIT_MS;
        let element = await stepHolds(step, entry);
        while (!element && Date.now() - began < limit) {
          await wait(50);
          element = await stepHolds(step, entry);
        }
        if (!element) {
          const target = findShown(step.click || step.until);
          entry.ms = Date.now() - began;
          entry.failed = target ? 'the page shows "' + shown(target) + '"' : 'not on the page';
          return;
        }
        entry.seen = shown(element);
        if (step.click) element.click();
      }
      entry.ms = Date.now() - began;
    }
  };

  (async () => {
    const steps = window.__vantorelUiSteps;
    if (Array.isArray(steps)) {
      try {
        await road(steps);
      } catch (error) {
        report.callError = String(error);
      }
      report.texts = texts();
      report.errors = (window.__vantorelErrors || []).slice();
      shell.invoke('uitest_report', { data: report });
      return;
    }
    await wait(2500);
    await started();
    report.title = document.title;
    report.href = location.href;
    report.api = window.api ? Object.keys(window.api) : null;
    report.inst = window.inst ? Object.keys(window.inst) : null;
    report.icons = Array.from(document.querySelectorAll('i[data-icon]'))
      .filter((icon) => icon.innerHTML.trim() !== '').length;
    report.errors = (window.__vantorelErrors || []).slice();
    report.inner = { w: window.innerWidth, h: window.innerHeight };
    report.background = getComputedStyle(document.body).backgroundColor;
    report.fonts = Array.from(document.fonts || []).filter((face) => face.status === 'loaded')
      .map((face) => face.family.replace(/["']/g, '') + ' ' + face.weight);
    report.drag = drag();
    report.texts = texts();
    try {
      await (wizard ? wizardPage() : mainPage());
    } catch (error) {
      report.callError = String(error);
    }
    report.calls = calls;
    report.errors = (window.__vantorelErrors || []).slice();
    shell.invoke('uitest_report', { data: report });
  })();
})();
