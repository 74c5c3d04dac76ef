// Small writers for the HUD layers that touch the page only when something changed: a text, a
// hidden flag, a class, a row of segments. The HUD redraws its blocks ten times a second from
// states that mostly repeat, and an unchanged block must cost no page work.
(function (root) {
  'use strict';
  const { element } = root.UI;

  // Outside texts go in as text, never as markup.
  function setText(node, value) {
    const next = value === undefined || value === null ? '' : String(value);
    if (node.textContent !== next) node.textContent = next;
  }

  function setShown(node, shown) {
    if (node.hidden === !shown) return;
    node.hidden = !shown;
  }

  // A text that hides its node when empty.
  function setOptional(node, value) {
    setText(node, value);
    setShown(node, node.textContent !== '');
  }

  // A row of `count` segments, the first `lit` of them on; rebuilt only for a new signature
  // (`extra` joins it). `decorate` (segment, index) styles a segment when the row is built.
  function setSegments(node, count, lit, extra, decorate) {
    const signature = count + '/' + lit + '/' + (extra || '');
    if (node.dataset.signature === signature) return;
    node.dataset.signature = signature;
    const segments = [];
    for (let index = 0; index < count; ++index) {
      const segment = element('i', index < lit ? 'seg on' : 'seg');
      if (decorate) decorate(segment, index);
      segments.push(segment);
    }
    node.replaceChildren(...segments);
  }

  root.HudView = { setText, setShown, setOptional, setSegments };
})(this);
