// The page's icon functions: inline icons from the table above, item pictures by record id with
// a spare icon when the picture is missing.
(function () {
  'use strict';
  const own = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
  // Only class-name characters may reach the markup.
  const className = (text) => String(text === undefined ? '' : text).replace(/[^A-Za-z0-9_ -]/g, '');
  const attribute = (text) => String(text).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');

  window.ph = function (name, cls) {
    const path = own(window.PH, name) ? window.PH[name] : window.PH.misc;
    const classes = ('ph ' + className(cls)).trim();
    return '<svg class="' + classes + '" viewBox="0 0 256 256" fill="currentColor" aria-hidden="true"><path d="' + path + '"/></svg>';
  };

  window.iconUrl = function (id) {
    return (window.UI_BASE || '') + 'icons/' + encodeURIComponent(id) + '.webp';
  };

  // Item pictures that failed to load, by id, until the page reloads.
  window.ICON_MISS = window.ICON_MISS || Object.create(null);

  window.iconImg = function (id, spare) {
    if (window.ICON_MISS[id]) return spare ? window.ph(spare) : '';
    return '<img class="item-icon" src="' + attribute(window.iconUrl(id)) + '" data-icon="' + attribute(id) + '" data-spare="' +
      attribute(spare || '') + '" alt="">';
  };

  // One listener in the capture phase: the page's policy runs no handlers written into markup.
  document.addEventListener('error', (event) => {
    const image = event.target;
    if (!(image instanceof HTMLImageElement)) return;
    if (image.dataset.icon !== undefined) {
      window.ICON_MISS[image.dataset.icon] = true;
      const spare = image.dataset.spare;
      if (spare) {
        image.insertAdjacentHTML('beforebegin', window.ph(spare));
      }
      image.remove();
      return;
    }
    if (image.dataset.drop !== undefined) image.remove();
  }, true);
})();
