// The pages' interface sounds: seven short clips played through the page's audio engine, each
// through its own low-pass filter and level with one fixed envelope. Defines window.SFX.
window.SFX = (function () {
  'use strict';
  // name -> [base gain, low-pass frequency in Hz]
  var SOUNDS = {
    click: [0.45, 1800],
    hover: [0.22, 1600],
    switch: [0.45, 2200],
    play: [0.5, 2600],
    success: [0.5, 2600],
    error: [0.45, 2000],
    done: [0.5, 2600]
  };
  var HOVER_GAP_MS = 140;
  var ATTACK_S = 0.025;
  var HOVER_TARGETS = 'button, .proj, .nrow, .opt, label.set-row';
  var CLICK_TARGETS = 'button, .nrow, .opt, label.set-row';

  var context = null;
  var buffers = {};
  var volume = 0.6;
  var enabled = true;
  var lastHover = -Infinity;

  try {
    var AudioEngine = window.AudioContext || window.webkitAudioContext;
    context = AudioEngine ? new AudioEngine() : null;
  } catch (error) {
    context = null;
  }

  function load(name) {
    fetch('../assets/sfx/' + name + '.wav')
      .then(function (response) {
        if (!response.ok) throw new Error('sound ' + name + ': ' + response.status);
        return response.arrayBuffer();
      })
      .then(function (data) { return context.decodeAudioData(data); })
      .then(function (buffer) { buffers[name] = buffer; })
      .catch(function () { /* the sound stays silent */ });
  }
  if (context) Object.keys(SOUNDS).forEach(load);

  function play(name) {
    var sound = Object.prototype.hasOwnProperty.call(SOUNDS, name) ? SOUNDS[name] : null;
    if (!enabled || !context || !sound || !buffers[name] || !(volume > 0)) return;
    if (name === 'hover') {
      var now = performance.now();
      if (now - lastHover < HOVER_GAP_MS) return;
      lastHover = now;
    }
    if (context.state === 'suspended') {
      Promise.resolve(context.resume()).catch(function () {});
    }
    var source = context.createBufferSource();
    source.buffer = buffers[name];
    var filter = context.createBiquadFilter();
    filter.type = 'lowpass';
    filter.frequency.value = sound[1];
    filter.Q.value = 0.5;
    var gain = context.createGain();
    var start = context.currentTime;
    var duration = source.buffer.duration;
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(volume * sound[0], start + ATTACK_S);
    gain.gain.setTargetAtTime(0, start + Math.max(0.03, 0.6 * duration), Math.max(0.02, 0.25 * duration));
    source.connect(filter);
    filter.connect(gain);
    gain.connect(context.destination);
    source.start();
  }

  function disabled(element) {
    return element.disabled === true || element.getAttribute('aria-disabled') === 'true';
  }

  // A click on a label also clicks its input; that second click is the same press.
  var labelled = null;

  function bind(root) {
    root = root || document;
    root.addEventListener('mouseover', function (event) {
      var element = event.target.closest ? event.target.closest(HOVER_TARGETS) : null;
      if (!element || disabled(element)) return;
      if (event.relatedTarget && element.contains(event.relatedTarget)) return;
      play('hover');
    });
    root.addEventListener('click', function (event) {
      var element = event.target.closest ? event.target.closest(CLICK_TARGETS) : null;
      if (!element) return;
      var repeat = labelled === element && event.target !== element && event.target.tagName === 'INPUT';
      labelled = element.tagName === 'LABEL' && event.target.tagName !== 'INPUT' ? element : null;
      if (repeat || disabled(element)) return;
      var sound = element.getAttribute('data-sfx');
      if (sound === 'none') return;
      play(sound || 'click');
    }, true);
  }

  function set(options) {
    if (!options) return;
    if (options.volume !== undefined) volume = Number(options.volume);
    if (options.enabled !== undefined) enabled = Boolean(options.enabled);
  }

  return { play: play, bind: bind, set: set };
})();
