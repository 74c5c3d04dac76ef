// The shell's interface in every page: commands with a promise for their answer, and the events
// that the program and the pages send. It runs before any script of the page.
(() => {
  if (window.__vantorelShell !== undefined) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.vantorelShell;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);

  const send = (message) => post(message).then((text) => {
    const answer = JSON.parse(text);
    if (answer.ok) return answer.value;
    throw answer.error;
  });
  const json = (value) => JSON.stringify(value === undefined ? null : value);
  const base64 = (view) => {
    const bytes = new Uint8Array(view.buffer || view, view.byteOffset || 0, view.byteLength);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };

  const listeners = new Map();
  let nextId = 1;
  const deliver = (event, payload) => {
    const forEvent = listeners.get(event);
    if (!forEvent) return;
    for (const handler of Array.from(forEvent.values())) {
      try {
        handler({ event, payload });
      } catch (error) {
        setTimeout(() => { throw error; });
      }
    }
  };

  const shell = {
    invoke(name, args) {
      const cmd = String(name);
      if (ArrayBuffer.isView(args) || args instanceof ArrayBuffer) {
        return send({ kind: 'invoke', cmd, bytes: base64(args) });
      }
      return send({ kind: 'invoke', cmd, json: json(args === undefined ? {} : args) });
    },
    listen(event, handler) {
      const name = String(event);
      if (typeof handler !== 'function') return Promise.reject('listen needs a function');
      return send({ kind: 'listen', event: name }).then(() => {
        const id = nextId++;
        if (!listeners.has(name)) listeners.set(name, new Map());
        listeners.get(name).set(id, handler);
        return id;
      });
    },
    stopListening(event, id) {
      const forEvent = listeners.get(String(event));
      if (forEvent) forEvent.delete(id);
      return Promise.resolve();
    },
    emit(event, payload) {
      return send({ kind: 'emit', event: String(event), json: json(payload) }).then(() => undefined);
    },
    emitToWindow(window, event, payload) {
      return send({ kind: 'emit', target: String(window), event: String(event), json: json(payload) })
        .then(() => undefined);
    },
  };
  // The second frame after the load comes once the first is on the window: only then has the
  // window more to show than an empty frame.
  addEventListener('load', () => {
    requestAnimationFrame(() => requestAnimationFrame(() => { post({ kind: 'painted' }).catch(() => {}); }));
  });

  Object.defineProperty(shell, Symbol.for('vantorel.shell.deliver'), { value: deliver });
  Object.freeze(shell);
  Object.defineProperty(window, '__vantorelShell', { value: shell, enumerable: false });
})();
