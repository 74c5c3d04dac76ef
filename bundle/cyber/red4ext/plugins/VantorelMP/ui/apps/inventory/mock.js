// The inventory's preview without the game: a demo data set opened as the game would open it.
// Query parameters: tab (the container tab), empty=1 (no container and no backpack), card and
// zone (open the card of the stack with that uid in that zone, "pockets" unless given).
(function () {
  'use strict';
  const query = new URLSearchParams(window.location.search);
  const tab = ['ground', 'trunk', 'stash', 'player'].includes(query.get('tab')) ? query.get('tab') : 'trunk';
  const empty = query.get('empty') === '1';
  const TITLES = { ground: 'Земля', trunk: 'Багажник · Mizutani Shion', stash: 'Шкаф', player: 'Игрок' };

  const stack = (uid, id, name, extra) => ({
    uid, id, name, qty: 1, kg: 0.5, q: 'Common', type: '', cat: 'junk', area: '', backpack: false,
    section: 'pockets', pos: -1, slot: '', desc: '', ...extra,
  });

  const items = [
    stack(1, 'Items.Preset_Unity_Default', 'Юнити', { kg: 1.5, q: 'Rare', type: 'Пистолет', cat: 'weapon', section: 'pockets', pos: 0, desc: 'Надёжный пистолет Militech.' }),
    stack(2, 'Items.Preset_Copperhead_Default', 'Копперхед', { kg: 3.2, q: 'Uncommon', type: 'Штурмовая винтовка', cat: 'weapon', section: 'backpack', pos: 0 }),
    stack(3, 'Items.Preset_Katana_Default', 'Катана', { kg: 2, q: 'Epic', type: 'Клинок', cat: 'melee', section: 'pockets', pos: 1 }),
    stack(4, 'Items.FirstAidWhiffV0', 'Ингалятор МаксДок', { qty: 3, kg: 0.3, type: 'Ингалятор', cat: 'med', section: 'pockets', pos: 2 }),
    stack(5, 'Items.NomadsCanned', 'Консервы', { qty: 4, kg: 1.2, type: 'Еда', cat: 'food', section: 'pockets', pos: 3, desc: 'Тушёнка кочевников.' }),
    stack(6, 'Items.Soda', 'Газировка', { qty: 2, kg: 0.6, type: 'Напиток', cat: 'drink', section: 'pockets', pos: 4 }),
    stack(7, 'Items.Ammo_Handgun', 'Патроны для пистолетов', { qty: 120, kg: 1.2, type: 'Боеприпасы', cat: 'ammo', section: 'pockets', pos: 5 }),
    stack(8, 'Items.Jacket_01_basic_01', 'Куртка', { kg: 1.1, q: 'Legendary', type: 'Верх', cat: 'clothing', area: 'OuterChest', section: 'equip', slot: 'OuterChest:0' }),
    stack(9, 'Items.Shirt_01_basic_01', 'Футболка', { kg: 0.3, type: 'Футболка', cat: 'clothing', area: 'InnerChest', section: 'equip', slot: 'InnerChest:0' }),
    stack(10, 'Items.Pants_01_basic_01', 'Брюки', { kg: 0.7, type: 'Низ', cat: 'clothing', area: 'Legs', section: 'equip', slot: 'Legs:0' }),
    stack(11, 'Items.Boots_01_basic_01', 'Ботинки', { kg: 0.9, q: 'Iconic', type: 'Обувь', cat: 'clothing', area: 'Feet', section: 'equip', slot: 'Feet:0' }),
    stack(12, 'Items.Backpack_Tactical', 'Тактический рюкзак', { kg: 1.4, type: 'Рюкзак', cat: 'clothing', backpack: true, section: 'equip', slot: 'Backpack:0' }),
    stack(13, 'Items.BonesMcCoy70V0', 'Инъектор', { qty: 2, kg: 0.2, type: 'Инъектор', cat: 'inject', section: 'backpack', pos: 1 }),
    stack(14, 'Items.Cap_01_basic_01', 'Кепка', { kg: 0.2, type: 'Голова', cat: 'clothing', area: 'Head', section: 'backpack', pos: 2 }),
    stack(15, 'Items.CyberdeckProgram', 'Чип', { kg: 0.1, type: 'Киберимплант', cat: 'cyber', section: 'backpack', pos: 3 }),
  ];
  const contItems = [
    stack(101, 'Items.Preset_Lexington_Default', 'Лексингтон', { kg: 1.4, q: 'Common', type: 'Пистолет', cat: 'weapon', pos: 0 }),
    stack(102, 'Items.Ammo_Rifle', 'Патроны для винтовок', { qty: 60, kg: 1.8, type: 'Боеприпасы', cat: 'ammo', pos: 1 }),
    stack(103, 'Items.Junk_Watch', 'Часы', { kg: 0.1, q: 'Rare', type: 'Хлам', pos: 4 }),
    stack(104, 'Items.Beer', 'Пиво', { qty: 6, kg: 3, type: 'Напиток', cat: 'drink', pos: 5 }),
  ];

  const state = {
    tab, cash: 12500, preview: false,
    who: ['Vantorel RP', 'Night City', 'Кайто Мацуда', 'ID 4F2A-91'],
    pockets: { kg: 4.8, max: 10 }, backpack: empty ? { kg: 0, max: 0 } : { kg: 3.5, max: 25 },
    totalKg: empty ? 8.5 : 12.4, carryKg: 40, quick: [1, 3, 0, 4, 5],
    items: empty ? items.filter((item) => item.section === 'pockets' || (item.section === 'equip' && item.slot !== 'Backpack:0')) : items,
    cont: empty
      ? { kind: 'none', title: 'Рядом нет машины', kg: 0, max: 0, ro: true, items: [] }
      : { kind: tab === 'player' ? 'player:near' : tab, title: TITLES[tab], kg: 6.3, max: 60, ro: tab === 'player', items: contItems },
  };

  window.vantorel._emit('inv:open', JSON.stringify(state));
  const uid = query.get('card');
  if (uid === null) return;
  const zone = query.get('zone') || 'pockets';
  const cell = Array.from(document.querySelectorAll('.inv-board .inv-cell.filled'))
    .find((node) => node.dataset.uid === uid && node.dataset.zone === zone);
  if (cell) cell.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
})();
