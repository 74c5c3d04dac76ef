// What the launcher answers the main page in its tests: three projects (a full one, a bare one
// and one that is coming soon), a signed-out profile, an online server and two news items.
import { openPage, settle, until } from './harness.mjs';

export const SITE = 'https://vantorel.invalid/';

export function config() {
  return {
    version: '1.0.74',
    defaultProject: 'cyber',
    links: { site: SITE, discord: 'https://discord.vantorel.invalid/' },
    projects: [
      {
        id: 'cyber', name: 'Vantorel Vovezazid ER', accent: '#ffe600', monogram: 'RP',
        tagline: { ru: 'Ролевой сервер в Найт-Сити', en: 'Roleplay server in Night City' },
        banner: { image: 'assets/projects/cyber_hero.jpg', position: 'right' },
        links: { site: 'https://cyber.vantorel.invalid/' }, address: 'game.vantorel.invalid:1337',
        icon: '', wordmark: ['CYBERPUNK', 'RP'], engineLabel: 'Cyberpunk 2077',
      },
      { id: 'dusk', name: 'Duskmere', tagline: 'Тихий город', address: '10.0.0.2:7777', engineLabel: 'Cyberpunk 2077' },
      {
        id: 'soon', name: 'Soonland', accent: '#3da5ff', icon: 'https://cdn.vantorel.invalid/soon.png', monogram: 'SL',
        comingSoon: true, engineLabel: 'Cyberpunk 2077', address: '',
      },
    ],
  };
}

export const EXE = 'C:\\Games\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe';

export function answers(overrides = {}) {
  return {
    config: config(),
    settings_get: { lang: 'ru', project: 'cyber', autostart: false, closeOnLaunch: true, sound: true, volume: 60 },
    settings_set: { lang: 'ru', project: 'cyber', autostart: false, closeOnLaunch: true, sound: true, volume: 60 },
    game_detect: { installed: true, exe: EXE },
    profile: { loggedIn: false, name: '', vplus: false, avatar: '', steamid: '', playing: null },
    stats: { hours: 12 },
    server_all: [
      { id: 'cyber', online: true, hostOnly: false, players: 12, maxPlayers: 64, ping: 38 },
      { id: 'dusk', online: false, hostOnly: true, players: null, maxPlayers: null, ping: 90 },
    ],
    news: {
      items: [
        { title: { ru: 'Обновление 1.2', en: 'Update 1.2' }, type: 'patch', date: '2026-03-02', url: 'https://vantorel.invalid/n/1' },
        { title: 'Большой сбор', type: 'event', date: '2026-02-20', url: '' },
      ],
    },
    game_readiness: { game: true, versionOk: true, version: '2.5', dlc: true, red4ext: false, mod: false, modVersion: '' },
    game_running: false,
    update_check: { available: false, version: '', error: '' },
    ...overrides,
  };
}

// Opens the main page on the fixture's answers (with `overrides`) and lets its start run through.
export async function openMain(browser, overrides = {}, options = {}) {
  const page = await openPage(browser, { path: 'renderer/index.html', answers: answers(overrides), ...options });
  await until(page, () => document.getElementById('aboutVer').textContent !== '');
  await settle(page);
  // The stage's first render waits for no timer; let the hero's frame and the answers through.
  await page.clock.runFor(20);
  await settle(page);
  return page;
}

// The page's recorded script errors, at the end of a case.
export function done(page) {
  return page.evaluate(() => window.__vantorelErrors);
}

export const textOf = (page, selector) => page.evaluate((s) => document.querySelector(s).textContent, selector);
export const toastText = (page) => page.evaluate(() => {
  const toast = document.getElementById('toast');
  return toast.classList.contains('show') ? toast.textContent : null;
});
export const played = (page) => page.evaluate(() => window.__played.map((p) => p.file.replace('.wav', '')));
