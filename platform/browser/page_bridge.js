// The page side of the in-game bridge: window.vantorel in every page of vantorel://ui/.
// The runtime injects this file into each page with a transport, a function (name, payload)
// that carries one message to the plug-in as "vtl_send"; the page tests inject it with a
// recorder instead. Focus, visibility and log lines travel under the reserved names "__focus",
// "__visible" and "__log".
'use strict';

// What `send` carries for a page's data: a string as it is, no data as "", any other value as
// its JSON text (JSON's own text for values it cannot write, such as a function: "").
function payloadText(data) {
  if (typeof data === 'string') return data;
  if (data === undefined) return '';
  const text = JSON.stringify(data);
  return text === undefined ? '' : text;
}

// The data of an event: the parsed JSON text, or the raw text when it does not parse.
function eventData(json) {
  try {
    return JSON.parse(json);
  } catch (e) {
    return json;
  }
}

function createBridge(transport) {
  const handlers = new Map();

  function callbacksOf(event) {
    return handlers.has(event) ? Array.from(handlers.get(event)) : [];
  }

  function report(error) {
    try {
      transport('__log', 'page handler failed: ' + String(error && error.message || error));
    } catch (e) {
      // The log line is all a broken handler is worth.
    }
  }

  return {
    send(event, data) {
      transport(String(event), payloadText(data));
    },
    on(event, callback) {
      if (typeof callback !== 'function') return callback;
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event).add(callback);
      return callback;
    },
    off(event, callback) {
      if (handlers.has(event)) handlers.get(event).delete(callback);
    },
    focus(on) {
      transport('__focus', on ? 'true' : 'false');
    },
    visible(on) {
      transport('__visible', on ? 'true' : 'false');
    },
    log(text) {
      transport('__log', String(text));
    },
    _emit(event, json) {
      const data = eventData(json);
      for (const callback of callbacksOf(event)) {
        try {
          callback(data);
        } catch (e) {
          report(e);
        }
      }
      for (const callback of callbacksOf('*')) {
        try {
          callback(event, data);
        } catch (e) {
          report(e);
        }
      }
    },
  };
}

if (typeof module === 'object' && module.exports) {
  module.exports = { createBridge, payloadText, eventData };
} else if (typeof __vantorelTransport === 'function' && !Object.prototype.hasOwnProperty.call(window, 'vantorel')) {
  Object.defineProperty(window, 'vantorel', { value: createBridge(__vantorelTransport), enumerable: true });
}
